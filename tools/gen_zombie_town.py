#!/usr/bin/env python3
"""Writes the zombie mode's content: the town at dusk (content/prefabs/zombie_town/town.json: streets,
a gas station, houses with roofs reached by ladders (the player) and climb links (the zombies),
back-yard fences with vault links, street lamps, spawn points along the streets and the player's
start points) and the director with its 50-level table (content/prefabs/zombie_town/levels.json: the
LevelManager, one level object per level with its WaveSpawner, cut scenes on the camera rig,
dialogue and heading panels). The zombie scene holds one entry for each.

Run from anywhere: python3 tools/gen_zombie_town.py [--out DIR]. Deterministic; re-running overwrites
the files (the test generator.gen_zombie_town checks that the checked-in files match the output).
"""
import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from maplib import casts_shadow, surface  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def hexcolor(h, a=1.0):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255.0, 3) for i in (0, 2, 4)] + [a]


ASPHALT = hexcolor("3C3D40")
CONCRETE = hexcolor("8C8A84")
CONCRETE_DARK = hexcolor("5E5C58")
BRICK = hexcolor("8A4B36")
GRASS = hexcolor("5C7A38")
WOOD = hexcolor("8A6238")
METAL = hexcolor("7C8288")
GREEN = hexcolor("4E6A58")
OCHRE = hexcolor("A8722C")
BLUE = hexcolor("3E5878")
RUST = hexcolor("7A3F1E")
LAMP = hexcolor("FFC870")
YELLOW = hexcolor("F2C230")

HALF = 45
OBSTACLE_LAYER = 1
GROUND_LAYER = 8

# ---- the town, compactly ---------------------------------------------------------------------------
# Two streets cross at the origin: Main Street runs north-south (x = 0), Station Road east-west (z = 0),
# each 10 m wide. The four blocks between them hold houses; the gas station stands on the north-east
# corner lot.
STREET_W = 10
# name, centre x, z, width (x), depth (z), height, wall colour, roof colour
HOUSES = [
    ("HouseNW1", -14, 14, 10, 8, 4.5, BRICK, CONCRETE_DARK),
    ("HouseNW2", -30, 16, 9, 9, 6, CONCRETE, RUST),
    ("HouseSW1", -14, -15, 10, 9, 4.5, CONCRETE, BLUE),
    ("HouseSW2", -30, -30, 10, 8, 5, BRICK, GREEN),
    ("HouseSE1", 15, -14, 9, 9, 4.5, BRICK, CONCRETE_DARK),
    ("HouseSE2", 31, -28, 10, 9, 6, CONCRETE, RUST),
    ("HouseNE2", 32, 32, 9, 9, 5, BRICK, BLUE),
    ("HouseNW3", -14, 34, 10, 8, 5, CONCRETE, GREEN),
]
GAS_STATION = {"shop": (26, 14, 10, 6, 4), "canopy": (14, 14, 10, 8, 4.6), "pumps": [(12, 14), (16, 14)]}
# Back-yard fences: centre x, z, length, along x; each has a vault link across its middle.
FENCES = [(-22, 26, 12, True), (-22, -22, 12, False), (22, -22, 12, True), (22, 24, 10, False)]
LAMPS = [(-6, 8), (6, -8), (-6, -24), (6, 24), (-24, 6), (24, -6), (-40, -6), (40, 6)]
# Spawn points along the streets and alleys (name "SP n"; "SP 4" is the dustbin by the gas station).
SPAWNS = [
    ("SP 1", 0, 0, 38), ("SP 2", 0, 0, -38), ("SP 3", 38, 0, 0), ("SP 4", 9, 0, 20),
    ("SP 5", -38, 0, 0), ("SP 6", 3, 0, 16), ("SP 7", -3, 0, -16), ("SP 8", 16, 0, 3),
    ("SP 9", -16, 0, -3), ("SP 10", 3, 0, 28), ("SP 11", -3, 0, -28), ("SP 12", 28, 0, -3),
    ("SP 13", -28, 0, 3), ("SP 14", -8, 0, 24), ("SP 15", 22, 0, 6), ("SP 16", -22, 0, -6),
    ("SP 17", 0, 0, 13), ("SP 18", 13, 0, 0), ("SP 19", 0, 0, -13), ("SP 20", -13, 0, 0),
    ("SP 21", 4, 0, -12), ("SP 22", -4, 0, 12), ("SP 23", 12, 0, 4), ("SP 24", -12, 0, -4),
]
# Custom points for the final groups (new-variation zombies).
CUSTOM = [("CSP 1", 2, 0, 12), ("CSP 2", -12, 0, 2), ("CSP 3", 12, 0, -2), ("CSP 4", -2, 0, -12)]
# Player start points: name, x, z, yaw.
STARTS = [("PS 1", 0, 4, 0), ("PS 2", 4, 0, 90), ("PS 3", 0, -4, 180), ("PS 4", -4, 0, 270)]

TEMPLATES = {k: "asset:prefabs/zombies/zombie_%s.json" % k for k in "abcde"}
# Walkers first, then runners, crawlers and the rest mixed in.
POOLS = [(5, "a"), (12, "ab"), (20, "abc"), (30, "abcd"), (50, "abcde")]
LEVELS = 50


def r3(v):
    return [round(float(x), 4) for x in v]


def box(name, centre, size, colour, layer=OBSTACLE_LAYER, collider=True, shader="Standard"):
    material, tag = surface(colour) if shader == "Standard" else ({"shader": shader, "color": colour}, None)
    o = {"name": name, "static": True, "layer": layer, "transform": {"position": r3(centre), "scale": r3(size)}}
    if tag:
        o["tag"] = tag
    comps = [{"type": "MeshRenderer", "fields": {"mesh": "cube", "material": material}}]
    if not casts_shadow(centre[1], size[1]):
        comps[0]["fields"]["castShadows"] = False
    if collider:
        comps.append({"type": "BoxCollider", "fields": {"size": [1, 1, 1]}})
    o["components"] = comps
    return o


def group(name, children, **extra):
    o = {"name": name, "children": children}
    o.update(extra)
    return o


def point(name, x, y, z, yaw=0):
    return {"name": name, "transform": {"position": r3((x, y, z)), "rotation": [0, yaw, 0]}}


def ladder(name, x, z, height, yaw):
    rungs = [{"name": "Rung%d" % (i + 1), "transform": {"position": r3((0, -height / 2 + 0.3 + i * 0.6, 0.2)), "scale": [1.0, 0.06, 0.06]},
              "components": [{"type": "MeshRenderer", "fields": {"mesh": "cube", "material": {"shader": "Standard", "color": YELLOW}}}]}
             for i in range(int(height / 0.6))]
    return {"name": name, "transform": {"position": r3((x, height / 2, z)), "rotation": [0, yaw, 0]},
            "components": [{"type": "BoxCollider", "fields": {"size": r3((1.2, height + 0.4, 0.8)), "isTrigger": True}},
                           {"type": "LadderVolume"}], "children": rungs}


def house(name, cx, cz, w, d, h, wall, roof):
    body = box("Body", (cx, h / 2, cz), (w, h, d), wall)
    body["components"].append({"type": "MaterialType", "fields": {"TypeOfMaterial": "Brick" if wall == BRICK else "Concrete"}})
    parts = [body,
             box("Roof", (cx, h + 0.15, cz), (w + 0.6, 0.3, d + 0.6), roof)]
    # Lit windows on the street sides.
    for i in range(2):
        parts.append(box("Window%d" % (i + 1), (cx - w / 4 + i * w / 2, h * 0.55, cz - d / 2 - 0.05), (1.2, 1.0, 0.1), LAMP,
                         collider=False, shader="Unlit"))
    # The ladder up to the roof on the west wall, and beside it the zombies' way up: a climb link
    # from the ground to the roof (climbed up, jumped down).
    parts.append(ladder("Ladder", cx - w / 2 - 0.45, cz, h + 0.3, 90))
    parts.append(climb_link(name, (cx - w / 2 - 1.0, 0, cz + 1.5), (cx - w / 2 + 1.0, h + 0.3, cz + 1.5)))
    return group(name, parts)


def climb_link(house_name, ground, roof):
    return {"name": "Climb", "components": [
        {"type": "OffMeshLink", "fields": {"startTransform": "/ZombieTown/Houses/%s/Climb/Start" % house_name,
                                           "endTransform": "/ZombieTown/Houses/%s/Climb/End" % house_name, "biDirectional": True}},
        {"type": "OffMeshLinkIdentifier", "fields": {"startBoolName": "Climb", "endBoolName": "Jump"}}],
        "children": [point("Start", *ground), point("End", *roof)]}


def gas_station():
    sx, sz, sw, sd, sh = GAS_STATION["shop"]
    cx, cz, cw, cd, ch = GAS_STATION["canopy"]
    parts = [box("Shop", (sx, sh / 2, sz), (sw, sh, sd), CONCRETE),
             box("ShopRoof", (sx, sh + 0.15, sz), (sw + 0.4, 0.3, sd + 0.4), RUST),
             box("ShopSign", (sx, sh + 0.8, sz - sd / 2), (6, 1.0, 0.2), LAMP, collider=False, shader="Unlit"),
             box("Canopy", (cx, ch, cz), (cw, 0.4, cd), OCHRE)]
    for i, (dx, dz) in enumerate([(-1, -1), (1, -1), (-1, 1), (1, 1)]):
        parts.append(box("Pillar%d" % (i + 1), (cx + dx * (cw / 2 - 0.5), ch / 2, cz + dz * (cd / 2 - 0.5)), (0.4, ch, 0.4), CONCRETE))
    for i, (px, pz) in enumerate(GAS_STATION["pumps"]):
        parts.append(box("Pump%d" % (i + 1), (px, 0.8, pz), (0.8, 1.6, 0.5), GREEN))
    parts.append(box("Dustbin", (10.2, 0.5, 21.2), (1.0, 1.0, 1.0), BLUE))
    # The turning price sign on its pole, and the burning spill by the pumps that hurts zombies in it.
    parts.append(box("SignPole", (20, 2.5, 8.5), (0.2, 5, 0.2), METAL))
    sign = box("PriceSign", (20, 5.3, 8.5), (1.8, 1.0, 0.2), LAMP, collider=False, shader="Unlit")
    sign["static"] = False
    sign["components"].append({"type": "SimpleRotation", "fields": {"rotationSpeed": 1}})
    parts.append(sign)
    parts.append({"name": "BurningSpill", "transform": {"position": [14, 0, 18.6]}, "components": [
        {"type": "BoxCollider", "fields": {"size": [3, 2, 1.2], "center": [0, 1, 0], "isTrigger": True}},
        {"type": "AIDamageRegion", "fields": {"DamagePerSecond": 2}},
        {"type": "ParticleSystem", "fields": {"looping": True, "playOnAwake": True, "duration": 1, "emissionRate": 12}},
        {"type": "FPSParticleSystemScaler", "fields": {"particlesScale": 1}}]})
    return group("GasStation", parts)


def snowman():
    """The yard snowman: wanders the north-west lawn, falls when shot and stands up 20 s later."""
    white = hexcolor("E8ECF0")
    kids = [{"name": n, "transform": {"position": r3(p), "scale": r3((d, d, d))}, "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "sphere", "material": {"shader": "Standard", "color": white}}}]}
        for n, p, d in [("Base", (0, 0.45, 0), 0.9), ("Body", (0, 1.1, 0), 0.65), ("Head", (0, 1.6, 0), 0.45)]]
    kids.append({"name": "Nose", "transform": {"position": [0, 1.6, 0.25], "scale": [0.06, 0.06, 0.2]}, "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "cube", "material": {"shader": "Standard", "color": OCHRE}}}]})
    way = [(-40, 0, 40), (-34, 0, 40), (-40, 0, 30)]
    return {"name": "Snowman", "transform": {"position": r3(way[0])}, "children": kids + [
        group("Waypoints", [point("W%d" % i, *w) for i, w in enumerate(way)])], "components": [
        {"type": "NavMeshAgent", "fields": {"speed": 0.8, "radius": 0.4, "height": 1.8}},
        {"type": "CapsuleCollider", "fields": {"height": 1.8, "radius": 0.45, "center": [0, 0.9, 0]}},
        {"type": "SnowManAI", "fields": {"wayPoints": ["/ZombieTown/Snowman/Waypoints/W%d" % i for i in range(len(way))]}}]}


def fence(i, x, z, length, along_x):
    size = (length, 1.2, 0.15) if along_x else (0.15, 1.2, length)
    link_a = (x, 0, z - 0.8) if along_x else (x - 0.8, 0, z)
    link_b = (x, 0, z + 0.8) if along_x else (x + 0.8, 0, z)
    name = "Fence%d" % (i + 1)
    return group(name, [
        dict(box("Boards", (x, 0.6, z), size, WOOD), components=box("Boards", (x, 0.6, z), size, WOOD)["components"] + [
            {"type": "MaterialType", "fields": {"TypeOfMaterial": "Wood"}}]),
        {"name": "Vault", "components": [
            {"type": "OffMeshLink", "fields": {"startTransform": "/ZombieTown/Fences/%s/Vault/Start" % name,
                                               "endTransform": "/ZombieTown/Fences/%s/Vault/End" % name, "biDirectional": True}},
            {"type": "OffMeshLinkIdentifier", "fields": {"startBoolName": "Vault", "endBoolName": "Vault"}}],
         "children": [point("Start", *link_a), point("End", *link_b)]}])


def town():
    objs = [
        {"name": "RenderSettings", "components": [{"type": "SceneRenderSettings", "fields": {
            "skybox": {"shader": "Skybox", "colors": {"_SkyColor": hexcolor("241E3C"), "_HorizonColor": hexcolor("D9774A"),
                                                      "_GroundColor": hexcolor("2A2428")},
                       "floats": {"_CloudAmount": 0.6, "_SunIntensity": 0.6}},
            "fog": True, "fogMode": "Exponential", "fogColor": hexcolor("524752"), "fogDensity": 0.035,
            "ambientLight": hexcolor("40385A"), "ambientIntensity": 0.9}}, {"type": "MobileSpec"}]},
        {"name": "Sun", "transform": {"rotation": [12, 60, 0]},
         "components": [{"type": "Light", "fields": {"type": "Directional", "color": hexcolor("FF8C4D"), "intensity": 0.75}}]},
        box("Ground", (0, -0.5, 0), (2 * HALF + 4, 1, 2 * HALF + 4), GRASS, layer=GROUND_LAYER),
        box("MainStreet", (0, 0.01, 0), (STREET_W, 0.02, 2 * HALF), ASPHALT, layer=GROUND_LAYER, collider=False),
        box("StationRoad", (0, 0.012, 0), (2 * HALF, 0.02, STREET_W), ASPHALT, layer=GROUND_LAYER, collider=False),
    ]
    walls = []
    for name, c, s in [("EdgeN", (0, 1.5, HALF), (2 * HALF, 3, 0.6)), ("EdgeS", (0, 1.5, -HALF), (2 * HALF, 3, 0.6)),
                       ("EdgeE", (HALF, 1.5, 0), (0.6, 3, 2 * HALF)), ("EdgeW", (-HALF, 1.5, 0), (0.6, 3, 2 * HALF))]:
        walls.append(box(name, c, s, BRICK))
    objs.append(group("Edges", walls))
    objs.append(group("Houses", [house(*h) for h in HOUSES]))
    objs.append(gas_station())
    objs.append(snowman())
    objs.append(group("Fences", [fence(i, *f) for i, f in enumerate(FENCES)]))
    lamps = []
    for i, (x, z) in enumerate(LAMPS):
        lamps.append(group("Lamp%d" % (i + 1), [box("Post", (x, 2, z), (0.15, 4, 0.15), METAL),
                                                box("Light", (x, 4.1, z), (0.5, 0.25, 0.5), LAMP, collider=False, shader="Unlit")]))
    objs.append(group("Lamps", lamps))
    sp = []
    for name, x, y, z in SPAWNS:
        o = point(name, x, y, z)
        if name == "SP 4":
            o["children"] = [{"name": "Dust", "components": [{"type": "ParticleSystem", "fields": {
                "looping": False, "playOnAwake": False, "duration": 1}}]}]
        sp.append(o)
    objs.append(group("SpawnPoints", sp))
    objs.append(group("CustomSpawnPoints", [point(*c) for c in CUSTOM]))
    objs.append(group("PlayerStarts", [point(n, x, 0, z, yaw) for n, x, z, yaw in STARTS]))
    return {"name": "ZombieTown", "children": objs}


# ---- the level table ---------------------------------------------------------------------------------
def lcg(seed):
    state = seed * 2654435761 % 4294967296
    while True:
        state = (state * 1103515245 + 12345) % 2147483648
        yield state


def waves_of(n):
    """(zombies per wave, templates) for each wave: a handful of walkers at first, large mixed waves last."""
    count = 1 + (n - 1) // 8                     # 1 .. 7 waves
    size = 2 + (n - 1) * 10 // (LEVELS - 1)       # 2 .. 12 zombies per wave
    pool = next(p for lim, p in POOLS if n <= lim)
    rnd = lcg(n)
    waves = []
    for w in range(count):
        kinds = min(len(pool), size, 1 + w % len(pool) + n // 15)
        start = next(rnd) % len(pool)
        templates = [pool[(start + k) % len(pool)] for k in range(kinds)]
        waves.append((size, templates))
    return waves


def start_of(n):
    return STARTS[0] if n <= 4 else STARTS[n % len(STARTS)]


def spawns_near(start, reach=14.5):
    _, sx, sz, _ = start
    return [s for s in SPAWNS if math.hypot(s[1] - sx, s[3] - sz) <= reach]


def level_object(n):
    start = start_of(n)
    waves = waves_of(n)
    near = spawns_near(start)
    final = [] if n % 10 else ["e", "c", "b"][:1 + n // 20]
    fields = {
        "Target": "/Player",
        "_Waves": [{"NoOfZombies": size, "_ZombieTypes": [TEMPLATES[k] for k in kinds]} for size, kinds in waves],
        "_SpawnPoints": [{"SpawnPoint": "/ZombieTown/SpawnPoints/" + s[0], "maxAllowed": 2 if n < 20 else 3} for s in near],
        "NewVariationList": [TEMPLATES[k] for k in final],
        "NewVariationSpawnPointList": [{"CustomSpawnPoint": "/ZombieTown/CustomSpawnPoints/" + c[0]} for c in CUSTOM] if final else [],
        "WavesHUD": "/ZombieHud/WavesHUD#CanvasGroup",
        "_soundProperties": {"WaveStartClip": "synth:alarm", "WaveEndClip": "synth:star",
                             "WaveFinishClip": "synth:level_complete"},
    }
    return {"name": "Level%d" % n, "active": False, "components": [{"type": "WaveSpawner", "fields": fields}]}


def zombies_in(n):
    return sum(max(size, len(kinds)) for size, kinds in waves_of(n)) + (0 if n % 10 else 1 + n // 20)


def cash_of(n):
    return 300 + 50 * ((n - 1) // 5) * 2


DIALOGUES = {
    1: "They came out of the fog at sundown. Hold the crossing.",
    2: "One left. Then the road to the station is ours.",
    3: "Listen... more of them behind the gas station. Take the flamethrower.",
    5: "The fences will not stop them. Watch the yards.",
    7: "The pumps are dry. We make our stand here.",
    9: "Behind you! Turn around!",
}


def rect(amin, amax, pos, size):
    return {"type": "RectTransform", "fields": {"anchorMin": amin, "anchorMax": amax, "anchoredPosition": pos, "sizeDelta": size}}


def ui(name, comps, children=None, active=True):
    o = {"name": name, "components": comps}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def text(s, size=40, colour=(1, 1, 1, 1)):
    return {"type": "Text", "fields": {"text": s, "fontSize": size, "alignment": "MiddleCenter", "color": list(colour), "raycastTarget": False}}


def image(c):
    return {"type": "Image", "fields": {"color": list(c)}}


def hud():
    mid = [0.5, 0.5]
    kids = [
        ui("StartHeading", [rect(mid, mid, [0, 220], [900, 110]), text("SURVIVE THE NIGHT", 64, LAMP)], active=False),
        ui("KillHeading", [rect(mid, mid, [0, 300], [700, 80])], [ui("Label", [rect(mid, mid, [0, 0], [700, 80]), text("", 48, YELLOW)])], active=False),
        ui("Dialogue", [rect([0, 0], [1, 0], [0, 130], [-200, 180]), image((0.05, 0.04, 0.08, 0.8))],
           [ui("Text", [rect([0, 0], [1, 1], [0, 0], [-60, -30]), text("", 34)])], active=False),
        ui("GrenadePointer", [rect(mid, mid, [600, -140], [220, 90]), image((0.95, 0.76, 0.19, 0.9))],
           [ui("Label", [rect(mid, mid, [0, 0], [220, 90]), text("THROW!", 36, (0.1, 0.1, 0.1, 1))]),
            ui("ThrowButton", [rect(mid, mid, [0, -80], [200, 60]), image((0.2, 0.2, 0.2, 0.9)),
                               {"type": "Button", "fields": {"onClick": {"calls": [{"target": "/ZombieLevels", "component": "LevelManager", "method": "GrenadeThrower"}]}}}])],
           active=False),
        ui("GrenadeButton", [rect(mid, mid, [780, -160], [140, 140]), image((0.3, 0.35, 0.3, 0.9))],
           [ui("Label", [rect(mid, mid, [0, 0], [140, 60]), text("GRENADE", 24)])], active=False),
        ui("ChangeWeapon", [rect(mid, mid, [0, -200], [640, 120]), image((0.1, 0.1, 0.12, 0.85))],
           [ui("Label", [rect(mid, mid, [0, 0], [640, 120]), text("FLAMETHROWER READY", 40, LAMP)])], active=False),
        ui("PlayerDialogue0", [rect(mid, mid, [-300, 120], [520, 90]), text("That was the last of them.", 32)], active=False),
        ui("PlayerDialogue1", [rect(mid, mid, [-300, 120], [520, 90]), text("Now we are talking.", 32)], active=False),
        ui("PlayerDialogue2", [rect(mid, mid, [-300, 120], [520, 90]), text("Quiet again. For now.", 32)], active=False),
        ui("WavesHUD", [rect(mid, mid, [0, 160], [800, 120]), {"type": "CanvasGroup", "fields": {"alpha": 0}}],
           [ui("Text", [rect(mid, mid, [0, 0], [800, 100]), text("", 56, LAMP)]), ui("Back", [rect(mid, mid, [0, 0], [10, 10])])],
           active=False),
        ui("ScreenFade", [rect([0, 0], [1, 1], [0, 0], [0, 0]), image((0, 0, 0, 1))], active=False),
    ]
    return ui("ZombieHud", [rect(mid, mid, [0, 0], [100, 100]), {"type": "Canvas", "fields": {"sortingOrder": 5}}], kids)


def cut_scene(i, focus):
    """A cut scene: a high-priority virtual camera riding a dolly around a focus point, with its talker."""
    fx, fz = focus
    name = "CutScene%d" % i
    path = [{"position": r3((fx + 8 * math.cos(a), 3.5, fz + 8 * math.sin(a)))} for a in (0.0, 1.0, 2.0)]
    return {"name": name, "active": False, "children": [
        {"name": "Shot", "components": [
            {"type": "VirtualCamera", "fields": {"Priority": 100, "LookAt": "/ZombieLevels/CutScenes/%s/Focus" % name}},
            {"type": "DollyCart", "fields": {"path": "/ZombieLevels/CutScenes/%s/Track#SmoothPath" % name, "speed": 1.2}},
            {"type": "AudioSource", "fields": {"playOnAwake": True, "clip": "synth:zombie_scream", "spatialBlend": 0}}]},
        {"name": "Track", "components": [{"type": "SmoothPath", "fields": {"waypoints": path}}]},
        {"name": "Focus", "transform": {"position": r3((fx, 1.2, fz))}, "children": [point("Face", fx, 1.6, fz)]},
    ]}


def levels():
    heading = ["NICE KILL!", "GOOD SHOT!", "ONE LESS!", "KEEP GOING!", "BRUTAL!"]
    focus = [(0, 20), (0, 38), (9, 20), (0, 0), (-22, 26), (0, 0), (14, 14), (0, 0), (0, -20)]
    fields = {
        "levelsList": ["/ZombieLevels/Levels/Level%d" % n for n in range(1, LEVELS + 1)],
        "totalZombie": [zombies_in(n) for n in range(1, LEVELS + 1)],
        "grenades": [0 if n < 4 else 2 + n // 10 for n in range(1, LEVELS + 1)],
        "levelsCash": [cash_of(n) for n in range(1, LEVELS + 1)],
        "playerSpwanPosition": ["/ZombieTown/PlayerStarts/" + start_of(n)[0] for n in range(1, LEVELS + 1)],
        "dialogues": [DIALOGUES.get(n, "") for n in range(1, LEVELS + 1)],
        "killHeadingStrings": heading,
        "CutScenes": ["/ZombieLevels/CutScenes/CutScene%d" % i for i in range(9)],
        "hotTargetCam": ["/ZombieLevels/CutScenes/CutScene1/Shot#VirtualCamera", "/ZombieLevels/CutScenes/CutScene2/Shot#VirtualCamera"],
        "StarterCutscene": "/ZombieLevels/CutScenes/Starter",
        "ZombieModeStartAnim": "/ZombieHud/StartHeading",
        "zombiekillIndicator": "/ZombieHud/KillHeading",
        "dialoguePanel": "/ZombieHud/Dialogue",
        "dialoguePanelText": "/ZombieHud/Dialogue/Text#Text",
        "grenadePointer": "/ZombieHud/GrenadePointer",
        "grenadeBtn": "/ZombieHud/GrenadeButton",
        "changeWeaponPanel": ["/ZombieHud/ChangeWeapon"],
        "playerDialogues": ["/ZombieHud/PlayerDialogue%d" % i for i in range(3)],
        "screenFadeImg": "/ZombieHud/ScreenFade",
        "grenadethrower": "/ZombieLevels/GrenadeRig",
        "TypingAudioSource": "/ZombieLevels#AudioSource",
        "typingSound": "synth:typing",
        "gameManager": "/GameManager#GameManager",
        "levelRewardText": "/Canvas/Victory/RewardLines/LevelReward#Text",
        "levelbonusText": "/Canvas/Victory/RewardLines/LevelBonus#Text",
        "totalRewardText": "/Canvas/Victory/RewardLines/TotalReward#Text",
    }
    cuts = [cut_scene(i, focus[i]) for i in range(9)]
    cuts.append({"name": "Starter", "active": False, "children": [
        {"name": "Shot", "components": [{"type": "VirtualCamera", "fields": {"Priority": 100, "LookAt": "/ZombieLevels/CutScenes/Starter/Focus"}},
                                        {"type": "DollyCart", "fields": {"path": "/ZombieLevels/CutScenes/Starter/Track#SmoothPath", "speed": 2}}]},
        {"name": "Track", "components": [{"type": "SmoothPath", "fields": {"waypoints": [
            {"position": [0, 6, 40]}, {"position": [0, 4, 20]}, {"position": [0, 2.5, 8]}]}}]},
        {"name": "Focus", "transform": {"position": [0, 1.5, 0]}}]})
    return {"name": "ZombieLevels", "components": [
        {"type": "AudioSource", "fields": {"playOnAwake": False, "spatialBlend": 0}},
        {"type": "LevelManager", "fields": fields}],
        "children": [group("CutScenes", cuts),
                     {"name": "GrenadeRig", "active": False},
                     group("Levels", [level_object(n) for n in range(1, LEVELS + 1)])]}


def write(out, rel, data):
    path = os.path.join(out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=ROOT, help="content folder to write into (default: content/)")
    args = ap.parse_args()
    write(args.out, "prefabs/zombie_town/town.json", town())
    write(args.out, "prefabs/zombie_town/levels.json", levels())
    write(args.out, "prefabs/zombie_town/hud.json", hud())


if __name__ == "__main__":
    main()
