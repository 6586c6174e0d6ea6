#!/usr/bin/env python3
"""Writes the campaign content: the industrial yard map (content/prefabs/campaign/yard.json: ground,
fence, three warehouses with doors, containers, a catwalk with its ramp and ladder, cover, the
soldiers' posts and the player's spawn points, sun and sky) and the roster with its 60-level table
(content/prefabs/campaign/levels.json). The campaign scene holds one entry for each.

Run from anywhere: python3 tools/gen_campaign.py [--out DIR]. Deterministic; re-running overwrites
the files (the test generator.gen_campaign checks that the checked-in files match the output).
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


# Palette (docs/art-direction.md).
ASPHALT = hexcolor("3C3D40")
CONCRETE = hexcolor("8C8A84")
CONCRETE_DARK = hexcolor("5E5C58")
METAL = hexcolor("7C8288")
GREEN = hexcolor("4E6A58")
OCHRE = hexcolor("A8722C")
BLUE = hexcolor("3E5878")
RUST = hexcolor("7A3F1E")
WOOD = hexcolor("8A6238")
YELLOW = hexcolor("F2C230")
DIRT = hexcolor("6E5A40")

# ---- the map, compactly --------------------------------------------------------------------------
HALF = 50            # the yard spans -50..50 on x and z
FENCE_H = 3.2
WALL_T = 0.4
DOOR_H = 4.0

# name, centre x, centre z, width (x), depth (z), height, doors [(side, offset along the side, width)]
WAREHOUSES = [
    ("WarehouseA", -27, 20, 26, 18, 7, [("S", 0, 5), ("E", -3, 4)], CONCRETE, RUST),
    ("WarehouseB", 26, 28, 22, 16, 7, [("S", -4, 5), ("W", 2, 4)], CONCRETE_DARK, BLUE),
    ("PumpHouse", 32, -14, 12, 10, 5, [("W", 0, 3.5)], CONCRETE, GREEN),
]
# Crates inside the buildings: x, z, size.
CRATES = [(-36, 14, 1.5), (-20, 14, 1.5), (-36, 27, 1.2), (31, 23, 1.5), (16.5, 22, 1.2), (35.5, -17.5, 1.2),
          (-12, -8, 1.2), (-10.6, -8.2, 1.0), (26, 14, 1.2), (-40, -4, 1.2), (40, -22, 1.2)]
CONTAINER = (6.1, 2.6, 2.44)
# x, z, turned a quarter (long side along z), stacked on a lower one, colour.
CONTAINERS = [
    (-10, -20, False, False, GREEN), (-10, -17.56, False, False, OCHRE), (-10, -20, False, True, BLUE),
    (8, -24, True, False, BLUE), (14, -6, False, False, OCHRE), (-30, -10, True, False, GREEN),
    (-32.44, -10, True, False, RUST), (-30, -10, True, True, OCHRE), (-38, -30, False, False, BLUE),
    (36, 6, True, False, GREEN), (40, 6, True, False, OCHRE), (0, 22, False, False, RUST),
    (6, 32, True, False, GREEN), (-4, 42, False, False, BLUE), (20, 44, False, False, OCHRE),
    (-42, 42, True, False, GREEN), (42, -36, False, False, RUST), (26, -38, True, False, BLUE),
]
# Concrete barriers (3 x 1.1 x 0.6): x, z, turned a quarter.
BARRIERS = [(-4, -30, False), (6, -32, False), (-20, -26, True), (20, -22, False), (-18, -2, False),
            (4, -8, True), (24, 10, False), (-26, 2, False), (30, -28, False), (-2, 12, False)]
# The catwalk: deck from x0 to x1 at depth z0..z1, deck top at height h; a ramp down to the east,
# a ladder at the west end.
CATWALK = {"x0": -8, "x1": 14, "z0": 4, "z1": 6.5, "h": 4.0, "ramp": 10}

# Posts: name, x, y, z, yaw (0 faces north, 180 faces the spawn side).
FRONT = [("P0", 0, 0, -18, 180), ("P1", 6, 0, -14, 180), ("P2", -6, 0, -10, 180), ("P3", 12, 0, -16, 200),
         ("P4", -16, 0, -13, 160)]
MID = [("P5", -2, 0, 0, 180), ("P6", 10, 0, 0, 180), ("P7", -20, 0, -6, 170), ("P8", 22, 0, -4, 190),
       ("P9", 18, 0, 14, 180), ("P10", -6, 0, 16, 180), ("P11", 0, 4, 5.25, 180), ("P12", 8, 4, 5.25, 180)]
FAR = [("P13", -30, 0, 16, 180), ("P14", -22, 0, 24, 200), ("P15", -34, 0, 25, 160), ("P16", 22, 0, 25, 180),
       ("P17", 30, 0, 31, 200), ("P18", 20, 0, 32, 170), ("P19", 32, 0, -14, 270), ("P20", 44, 0, -10, 250),
       ("P21", 44, 0, 20, 230), ("P22", 30, 0, 0, 220), ("P23", -44, 0, -20, 120), ("P24", -44, 0, 10, 140),
       ("P25", -36, 0, 0, 130), ("P27", -14, 0, 40, 170), ("P28", 12, 0, 42, 190),
       ("P29", 32, 0, 44, 210), ("P30", -30, 0, 44, 150), ("P31", -30, 0, -36, 90), ("P32", 34, 0, -30, 270),
       ("P33", -20, 0, -36, 80), ("P34", 16, 0, -34, 280)]
BOSS_POST = ("P26", 0, 0, 34, 180)
SPAWNS = [("S0", 0, 0, -42, 0), ("S1", -18, 0, -42, 10), ("S2", 18, 0, -42, -10)]

# Soldier templates by EnemyType (A, B, C, D, Boss) and the companion's.
SOLDIER_TEMPLATES = ["asset:prefabs/soldiers/soldier_a.json", "asset:prefabs/soldiers/soldier_b.json",
                     "asset:prefabs/soldiers/soldier_c.json", "asset:prefabs/soldiers/soldier_d.json",
                     "asset:prefabs/soldiers/boss.json"]
COMPANION_TEMPLATE = "asset:prefabs/soldiers/companion.json"

# ---- the level table, compactly --------------------------------------------------------------------
LEVELS = 60
BOSS_EVERY = 10
TYPE_POOLS = [(15, "AAB"), (30, "ABC"), (45, "BCD"), (60, "CDD")]  # up to level: types drawn from


def soldiers_in(n):
    """1 on the first levels, a dozen on the last."""
    return 1 + round((n - 1) * 11 / (LEVELS - 1))


def lcg(seed):
    state = seed * 2654435761 % 4294967296
    while True:
        state = (state * 1103515245 + 12345) % 2147483648
        yield state


def level_record(n):
    count = soldiers_in(n)
    boss = n % BOSS_EVERY == 0
    if boss:
        count = max(count, 2)
    rnd = lcg(n)
    pool = next(t for lim, t in TYPE_POOLS if n <= lim)
    types = [pool[next(rnd) % len(pool)] for _ in range(count - (1 if boss else 0))]
    posts_pool = FRONT if n <= 6 else FRONT + MID if n <= 20 else FRONT + MID + FAR
    order = list(posts_pool)
    for i in range(len(order) - 1, 0, -1):  # Fisher-Yates on the level's own sequence
        j = next(rnd) % (i + 1)
        order[i], order[j] = order[j], order[i]
    if n == 1:
        order = [FRONT[0]]  # the first soldier stands in plain view of the start
    posts = [p[0] for p in order[:len(types)]]
    if boss:
        types.append("Boss")
        posts.append(BOSS_POST[0])
    wave = min(1 + (n - 1) // 12, count - 1 if boss else count)
    heads = n % 3 == 0
    return {
        "playerSpwanPosition": "/Yard/Spawns/" + (SPAWNS[0][0] if n <= 3 else SPAWNS[n % 3][0]),
        "enemiesWave": wave,
        "grenades": 2 + n // 10,
        "enemiesType": types,
        "enemiesPosition": ["/Yard/Posts/" + p for p in posts],
        "totalEnemies": [],
        "isBoss": boss,
        "objectives1": "Accuracy" if n % 2 == 0 else "Health",
        "objectives2": "HeadShot" if heads else "BodyShot",
        "obj1": 40 + (n * 7) % 41,
        "obj2": max(1, min(count, 1 + n // 12)) if heads else max(1, count - n % 3),
    }


# ---- JSON builders -------------------------------------------------------------------------------
def r3(v):
    return [round(float(x), 4) for x in v]


def box(name, centre, size, colour, rotation=None, collider=True):
    material, tag = surface(colour)
    o = {"name": name, "static": True, "transform": {"position": r3(centre), "scale": r3(size)}}
    if tag:
        o["tag"] = tag
    if rotation:
        o["transform"]["rotation"] = r3(rotation)
    comps = [{"type": "MeshRenderer", "fields": {"mesh": "cube", "material": material}}]
    if not casts_shadow(centre[1], size[1]):
        comps[0]["fields"]["castShadows"] = False
    if collider:
        comps.append({"type": "BoxCollider", "fields": {"size": [1, 1, 1]}})
    o["components"] = comps
    return o


def group(name, children):
    return {"name": name, "children": children}


def warehouse(name, cx, cz, w, d, h, doors, wall_colour, roof_colour):
    parts = []
    door_at = {side: (off, width) for side, off, width in doors}
    sides = {"S": (cz - d / 2, w, True), "N": (cz + d / 2, w, True), "W": (cx - w / 2, d, False),
             "E": (cx + w / 2, d, False)}
    for side in "SNWE":
        fixed, length, along_x = sides[side]
        centre_along = cx if along_x else cz

        def seg(tag, a0, a1, y0, y1):
            mid, ln = (a0 + a1) / 2, a1 - a0
            if ln <= 0.01:
                return
            if along_x:
                parts.append(box(f"{side}{tag}", (mid, (y0 + y1) / 2, fixed), (ln, y1 - y0, WALL_T), wall_colour))
            else:
                parts.append(box(f"{side}{tag}", (fixed, (y0 + y1) / 2, mid), (WALL_T, y1 - y0, ln), wall_colour))

        start, end = centre_along - length / 2, centre_along + length / 2
        if side in door_at:
            off, width = door_at[side]
            d0, d1 = centre_along + off - width / 2, centre_along + off + width / 2
            seg("Wall1", start, d0, 0, h)
            seg("Wall2", d1, end, 0, h)
            seg("Lintel", d0, d1, DOOR_H, h)
        else:
            seg("Wall", start, end, 0, h)
    parts.append(box("Roof", (cx, h + 0.15, cz), (w + 0.6, 0.3, d + 0.6), roof_colour))
    return group(name, parts)


def ladder(name, x, z, height, yaw):
    rungs = []
    steps = int(height / 0.6)
    for i in range(steps):
        rungs.append({"name": f"Rung{i + 1}", "transform": {"position": r3((0, -height / 2 + 0.3 + i * 0.6, 0.25)),
                                                             "scale": [1.1, 0.06, 0.06]},
                      "components": [{"type": "MeshRenderer", "fields": {"mesh": "cube", "material": {
                          "shader": "Standard", "color": YELLOW}}}]})
    for side in (-1, 1):
        rungs.append({"name": "Rail", "transform": {"position": r3((0.55 * side, 0, 0.25)), "scale": r3((0.08, height, 0.08))},
                      "components": [{"type": "MeshRenderer", "fields": {"mesh": "cube", "material": {
                          "shader": "Standard", "color": YELLOW}}}]})
    return {"name": name, "transform": {"position": r3((x, height / 2, z)), "rotation": [0, yaw, 0]},
            "components": [{"type": "BoxCollider", "fields": {"size": r3((1.4, height + 0.4, 0.8)), "isTrigger": True}},
                           {"type": "LadderVolume"}],
            "children": rungs}


def catwalk():
    c = CATWALK
    x0, x1, z0, z1, h = c["x0"], c["x1"], c["z0"], c["z1"], c["h"]
    zc, depth = (z0 + z1) / 2, z1 - z0
    parts = [box("Deck", ((x0 + x1) / 2, h - 0.125, zc), (x1 - x0, 0.25, depth), METAL)]
    for x in (x0 + 0.3, (x0 + x1) / 2, x1 - 0.3):
        for z in (z0 + 0.2, z1 - 0.2):
            parts.append(box("Pillar", (x, (h - 0.25) / 2, z), (0.3, h - 0.25, 0.3), RUST))
    for z in (z0 + 0.05, z1 - 0.05):
        parts.append(box("Rail", ((x0 + x1) / 2, h + 0.5, z), (x1 - x0, 0.08, 0.08), YELLOW, collider=False))
        parts.append(box("RailGuard", ((x0 + x1) / 2, h + 0.5, z), (x1 - x0, 1.0, 0.1), METAL, collider=True))
    # The ramp from the deck's east end down to the ground.
    run = c["ramp"]
    ang = math.degrees(math.atan2(h, run))
    length = math.hypot(h, run)
    t = 0.3
    nx, ny = math.sin(math.radians(ang)), math.cos(math.radians(ang))  # the ramp top's normal (x, y)
    cxr, cyr = x1 + run / 2 + nx * t / 2, h / 2 - ny * t / 2
    parts.append(box("Ramp", (cxr, cyr, zc), (length, t, depth), METAL, rotation=(0, 0, -ang)))
    # Under the west end a panel keeps walkers from ducking under the deck; the ladder climbs it.
    parts.append(box("LadderBacking", (x0 + 0.1, (h - 0.25) / 2, zc), (0.2, h - 0.25, depth), CONCRETE_DARK))
    parts.append(ladder("Ladder", x0 - 0.5, zc, h, 90))
    return group("Catwalk", parts)


def post(name, x, y, z, yaw):
    return {"name": name, "transform": {"position": r3((x, y, z)), "rotation": [0, yaw, 0]}}


def yard():
    objs = [
        {"name": "RenderSettings", "components": [{"type": "SceneRenderSettings", "fields": {
            "skybox": {"shader": "Skybox", "colors": {"_SkyColor": hexcolor("4280E6"), "_HorizonColor": hexcolor("C0D6F0"),
                                                      "_GroundColor": hexcolor("6B665C")},
                       "floats": {"_CloudAmount": 0.5, "_SunIntensity": 1}},
            "fog": True, "fogMode": "Linear", "fogColor": hexcolor("BFD1E6"), "fogStartDistance": 60,
            "fogEndDistance": 220, "ambientLight": hexcolor("737885"), "ambientIntensity": 1}},
            {"type": "RotateSkybox"}, {"type": "MobileSpec"}]},
        {"name": "Sun", "transform": {"rotation": [50, -30, 0]},
         "components": [{"type": "Light", "fields": {"type": "Directional", "color": hexcolor("FFF5E0"), "intensity": 1.1}}]},
        box("Ground", (0, -0.5, 0), (2 * HALF + 4, 1, 2 * HALF + 4), ASPHALT),
    ]
    fence = []
    for name, c, s in [("FenceN", (0, FENCE_H / 2, HALF), (2 * HALF, FENCE_H, 0.5)),
                       ("FenceS", (0, FENCE_H / 2, -HALF), (2 * HALF, FENCE_H, 0.5)),
                       ("FenceE", (HALF, FENCE_H / 2, 0), (0.5, FENCE_H, 2 * HALF)),
                       ("FenceW", (-HALF, FENCE_H / 2, 0), (0.5, FENCE_H, 2 * HALF))]:
        fence.append(box(name, c, s, METAL))
    objs.append(group("Fence", fence))
    objs.append(group("Buildings", [warehouse(*w) for w in WAREHOUSES]))
    cont = []
    L, H, W = CONTAINER
    for i, (x, z, turned, stacked, col) in enumerate(CONTAINERS):
        size = (W, H, L) if turned else (L, H, W)
        cont.append(box(f"Container{i + 1}", (x, H / 2 + (H if stacked else 0), z), size, col))
    objs.append(group("Containers", cont))
    cover = []
    for i, (x, z, turned) in enumerate(BARRIERS):
        cover.append(box(f"Barrier{i + 1}", (x, 0.55, z), (0.6, 1.1, 3) if turned else (3, 1.1, 0.6), CONCRETE))
    for i, (x, z, s) in enumerate(CRATES):
        cover.append(box(f"Crate{i + 1}", (x, s / 2, z), (s, s, s), WOOD))
    objs.append(group("Cover", cover))
    objs.append(catwalk())
    objs.append(group("Posts", [post(*p) for p in FRONT + MID + FAR + [BOSS_POST]]))
    objs.append(group("Spawns", [post(*s) for s in SPAWNS]))
    return {"name": "Yard", "children": objs}


def levels():
    fields = {
        "missionObjective": ["/Canvas/Objectives/Objective2#Text", "/Canvas/Objectives/Objective1#Text",
                             "/Canvas/Objectives/Heading#Text"],
        "enemyPrefab": [SOLDIER_TEMPLATES[0], SOLDIER_TEMPLATES[1],
                        SOLDIER_TEMPLATES[2], SOLDIER_TEMPLATES[3],
                        SOLDIER_TEMPLATES[4]],
        "companionPlayer": COMPANION_TEMPLATE,
        "bossComing": "/LevelHud/Play/BossComing",
        "companionAlert": "/LevelHud/Play/CompanionDown",
        "hitEffect": [f"/LevelHud/Play/KillEffects/Kill{i}" for i in range(3)],
        "hitCoins": [f"/LevelHud/Play/Coins/Coins{i}" for i in range(3)],
        "WeaponDeactive": "/WeaponRig",
        "pauseBtn": "/Canvas/HUD/PauseButton#Button",
        "levelData": [level_record(n) for n in range(1, LEVELS + 1)],
    }
    return {"name": "Levels", "components": [{"type": "LevelsController", "fields": fields}]}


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
    write(args.out, "prefabs/campaign/yard.json", yard())
    write(args.out, "prefabs/campaign/levels.json", levels())


if __name__ == "__main__":
    main()
