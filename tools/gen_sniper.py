#!/usr/bin/env python3
"""Writes the sniper missions: the city-and-harbour map (content/prefabs/sniper/city.json), the
sniper rig (player.json), the bullet round (bullet.json), the mission screens (ui.json), the fifty
missions with their controller, cut scenes and bullet-time camera (missions.json), and the scope
overlay image (content/textures/sniper/scope.png). The scene content/scenes/sniper.json references
the four prefabs by one object entry each.

Every mission is made from a compact description (MISSIONS below): the lookout building, the area
the targets are in, and how many targets of which kind. The generator puts the nest on the roof edge
facing the area, places each target where the line from the nest reaches it unblocked (checked here
against the map's boxes), and derives the look limits and the hand-over view from the targets.

Run from anywhere: python3 tools/gen_sniper.py [--out DIR]. Deterministic: the same output on every
run (the test generator.gen_sniper checks the checked-in files against it).
"""
import argparse
import json
import math
import os
import random
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import weaponlib  # noqa: E402  (the rifle's model: its muzzle and shell-eject points, bolt and magazine tracks)
from maplib import casts_shadow, surface  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

IGNORE_RAYCAST = 2
PLAYER_LAYER = 8
WALL_LAYER = 9
RAY_MASK = ~((1 << IGNORE_RAYCAST) | (1 << PLAYER_LAYER))
EYE = 1.6          # rig camera above the roof
HEAD = 1.62        # soldier head centre above the feet (character rig, scale 1)
SNIPER_SLOT = 7

# ---- palette (docs/art-direction.md) ------------------------------------------------------------


def hexc(h, a=1.0):
    h = h.lstrip("#")
    return [round(int(h[i:i + 2], 16) / 255.0, 3) for i in (0, 2, 4)] + [a]


CONCRETE = hexc("8C8A84")
CONCRETE_DARK = hexc("5E5C58")
ASPHALT = hexc("3C3D40")
BRICK = hexc("8A4B36")
MORTAR = hexc("B9ADA0")
METAL = hexc("7C8288")
GREEN = hexc("4E6A58")
OCHRE = hexc("A8722C")
BLUE = hexc("3E5878")
RUST = hexc("7A3F1E")
GLASS = hexc("6F8FA8", 0.45)
WATER = hexc("2E5A78")
DARK = hexc("2E3135")
WOOD = hexc("5A3A22")
SAFETY = hexc("F2C230")
RED = hexc("B3261E")


def mat(colour, shader="Standard"):
    return {"shader": shader, "color": colour}


# ---- JSON helpers --------------------------------------------------------------------------------


def r3(v):
    if isinstance(v, (list, tuple)):
        return [r3(x) for x in v]
    x = round(float(v), 3)
    return 0.0 if x == 0 else x


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def obj(name, components=(), children=(), pos=None, rot=None, scale=None, **extra):
    o = {"name": name}
    o.update(extra)
    t = {}
    if pos is not None:
        t["position"] = r3(pos)
    if rot is not None:
        t["rotation"] = r3(rot)
    if scale is not None:
        t["scale"] = r3(scale)
    if t:
        o["transform"] = t
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def cube(name, pos, size, colour, tag=None, layer=None, static=True, collider=True, mesh="cube", rot=None):
    # Static map boxes take the shared, world-tiled material of their colour; moving ones stay flat.
    material, surface_tag = surface(colour) if static and mesh == "cube" else (mat(colour), None)
    tag = tag or surface_tag
    comps = [comp("MeshRenderer", mesh=mesh, material=material)]
    if static and not casts_shadow(pos[1], size[1]):
        comps[0]["fields"]["castShadows"] = False
    if collider:
        comps.append(comp("BoxCollider", size=[1, 1, 1]))
    extra = {}
    if tag:
        extra["tag"] = tag
    if layer is not None:
        extra["layer"] = layer
    if static:
        extra["static"] = True
    return obj(name, comps, pos=pos, scale=size, rot=rot, **extra)


def rect(anchor_min, anchor_max, pos, size, pivot=None):
    f = {"anchorMin": anchor_min, "anchorMax": anchor_max, "anchoredPosition": pos, "sizeDelta": size}
    if pivot:
        f["pivot"] = pivot
    return comp("RectTransform", **f)


def image(colour, raycast=False, sprite=None):
    f = {"color": colour, "raycastTarget": raycast}
    if sprite:
        f["sprite"] = sprite
    return comp("Image", **f)


def text(s, size, colour=(1, 1, 1, 1), align="MiddleCenter", bold=False, wrap=True):
    f = {"text": s, "fontSize": size, "color": list(colour), "alignment": align, "raycastTarget": False, "wrap": wrap}
    if bold:
        f["fontStyle"] = "Bold"
    return comp("Text", **f)


def call(target, component, method, argument=None):
    c = {"target": target, "component": component, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


def write_json(out, rel, data):
    path = os.path.join(out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---- geometry: axis-aligned boxes and line of sight ---------------------------------------------


class Box:
    def __init__(self, centre, size):
        self.lo = [centre[i] - size[i] / 2 for i in range(3)]
        self.hi = [centre[i] + size[i] / 2 for i in range(3)]

    def hit(self, a, b, pad=0.0):
        """Does the segment a-b pass through the box (grown by pad)?"""
        t0, t1 = 0.0, 1.0
        for i in range(3):
            d = b[i] - a[i]
            lo, hi = self.lo[i] - pad, self.hi[i] + pad
            if abs(d) < 1e-9:
                if a[i] < lo or a[i] > hi:
                    return False
                continue
            u0, u1 = (lo - a[i]) / d, (hi - a[i]) / d
            if u0 > u1:
                u0, u1 = u1, u0
            t0, t1 = max(t0, u0), min(t1, u1)
            if t0 > t1:
                return False
        return True

    def contains_xz(self, p, pad=0.0):
        return self.lo[0] - pad <= p[0] <= self.hi[0] + pad and self.lo[2] - pad <= p[2] <= self.hi[2] + pad


def clear(a, b, boxes, pad=0.25):
    # The last 0.6 m are the target itself.
    d = [b[i] - a[i] for i in range(3)]
    n = math.sqrt(sum(x * x for x in d))
    end = [b[i] - d[i] / n * 0.6 for i in range(3)]
    return not any(bx.hit(a, end, pad) for bx in boxes)


def yaw_to(a, b):
    return math.degrees(math.atan2(b[0] - a[0], b[2] - a[2]))


def pitch_to(a, b):
    flat = math.hypot(b[0] - a[0], b[2] - a[2])
    return math.degrees(math.atan2(b[1] - a[1], flat))


def wrap_near(angle, centre):
    while angle - centre > 180:
        angle -= 360
    while angle - centre < -180:
        angle += 360
    return angle


# ---- the map -------------------------------------------------------------------------------------

BLOCK = 60     # city block edge
STREET = 20    # street width
BLOCK_X = [-240 + 80 * i for i in range(7)]
BLOCK_Z = [-260 + 80 * j for j in range(5)]
QUAY_Z = 180   # the harbour water starts here
ROAD_Z = 110   # the harbour road along the docks


class City:
    def __init__(self):
        self.rng = random.Random(1313)
        self.objects = []
        self.boxes = []      # solid boxes for line of sight
        self.buildings = []  # (name, centre x, centre z, size x, size z, height)
        self.areas = {}      # open places targets stand in: name -> (centre, radius)
        self.build()

    def add(self, o, centre=None, size=None, solid=True):
        self.objects.append(o)
        if solid and centre is not None:
            self.boxes.append(Box(centre, size))

    def solid(self, name, centre, size, colour, tag="concrete", layer=WALL_LAYER):
        self.add(cube(name, centre, size, colour, tag=tag, layer=layer), centre, size)

    def build(self):
        rng = self.rng
        # Ground, streets and water.
        self.add(cube("Ground", [0, -0.5, -80], [720, 1, 520], ASPHALT, tag="concrete", layer=0), None, None, False)
        self.add(cube("Water", [0, -1.2, QUAY_Z + 160], [720, 1, 320], WATER, tag="water", layer=0), None, None, False)
        self.add(cube("QuayEdge", [0, -0.2, QUAY_Z], [720, 0.8, 1.2], CONCRETE_DARK, tag="concrete", layer=0),
                 None, None, False)
        plazas = {(1, 2), (3, 3), (5, 1), (2, 0), (4, 4)}
        for i, bx in enumerate(BLOCK_X):
            for j, bz in enumerate(BLOCK_Z):
                if (i, j) in plazas:
                    self.areas["Plaza%d%d" % (i, j)] = ([bx, 0, bz], 20)
                    self.add(cube("Plaza%d%dPaving" % (i, j), [bx, 0.05, bz], [BLOCK, 0.1, BLOCK], CONCRETE,
                                  tag="concrete", layer=0, collider=False), None, None, False)
                    # A fountain in the middle: a low obstacle
                    self.solid("Plaza%d%dFountain" % (i, j), [bx, 0.5, bz], [4, 1, 4], CONCRETE_DARK)
                    continue
                for k, (ox, oz) in enumerate(((-15, -15), (15, -15), (-15, 15), (15, 15))):
                    if rng.random() < 0.12:
                        continue  # an empty lot
                    tall = 1.0 if (i + j) % 3 else 1.6
                    h = round((8 + rng.random() * 34) * tall, 1)
                    sx = round(22 + rng.random() * 6, 1)
                    sz = round(22 + rng.random() * 6, 1)
                    cx, cz = bx + ox, bz + oz
                    name = "Building%d%d%d" % (i, j, k)
                    colour = BRICK if (i + j + k) % 3 else CONCRETE
                    self.solid(name, [cx, h / 2, cz], [sx, h, sz], colour)
                    # Roof parapet, a darker band: readable silhouettes from above.
                    self.add(cube(name + "Roof", [cx, h + 0.05, cz], [sx - 1, 0.1, sz - 1], CONCRETE_DARK,
                                  collider=False), None, None, False)
                    self.buildings.append((name, cx, cz, sx, sz, h))
        # Street crossings are open places too.
        for i in range(6):
            for j in range(4):
                x = -200 + 80 * i
                z = -220 + 80 * j
                self.areas["Crossing%d%d" % (i, j)] = ([x, 0, z], 8)
        # The docks: containers, cranes, warehouses and the harbour road.
        self.add(cube("HarbourRoad", [0, 0.02, ROAD_Z], [720, 0.04, 16], ASPHALT, collider=False, layer=0), None, None,
                 False)
        for n in range(8):
            x = -280 + 80 * n
            self.areas["Dock%d" % n] = ([x + 20, 0, 150], 14)
            colours = [GREEN, OCHRE, BLUE, RUST]
            for s in range(3):
                if rng.random() < 0.35:
                    continue
                stack = 1 + int(rng.random() * 3)
                cx = x + 40 + rng.random() * 10
                cz = 135 + s * 14
                for lv in range(stack):
                    c = colours[int(rng.random() * 4)]
                    self.solid("Container%d%d%d" % (n, s, lv), [cx, 1.3 + lv * 2.6, cz], [12.2, 2.6, 2.45], c,
                               tag="metal")
            # A crane at every other berth.
            if n % 2 == 0:
                self.solid("Crane%dLegA" % n, [x + 10, 15, 172], [1.5, 30, 1.5], SAFETY, tag="metal")
                self.solid("Crane%dLegB" % n, [x + 22, 15, 172], [1.5, 30, 1.5], SAFETY, tag="metal")
                self.solid("Crane%dBoom" % n, [x + 16, 31, 185], [2, 2, 40], SAFETY, tag="metal")
        for n, x in enumerate((-200, -40, 120, 260)):
            self.solid("Ship%dHull" % n, [x, 2, 215], [70, 8, 16], RED if n % 2 else BLUE, tag="metal")
            self.solid("Ship%dBridge" % n, [x - 22, 9, 215], [12, 8, 12], MORTAR, tag="metal")
            self.areas["Ship%d" % n] = ([x + 8, 6, 215], 10)
        # The vehicles the cut scenes move, and where they stand after a skipped one.
        self.truck = obj("Truck", [], [
            cube("Cab", [1.6, 1.4, 0], [1.8, 2.0, 2.3], BLUE, tag="metal", static=False),
            cube("Bed", [-1.2, 0.9, 0], [3.8, 1.2, 2.3], METAL, tag="metal", static=False),
        ], pos=[-300, 0, ROAD_Z], rot=[0, 90, 0])
        self.truck_pos = obj("TruckPos", pos=[40, 0, ROAD_Z - 4], rot=[0, 90, 0])
        self.heli = obj("Helicopter", [], [
            cube("Body", [0, 1.2, 0], [2.2, 2.0, 5], DARK, tag="metal", static=False),
            cube("Tail", [0, 1.6, -4.5], [0.5, 0.5, 4.5], DARK, tag="metal", static=False),
            cube("Rotor", [0, 2.4, 0], [9, 0.1, 0.4], METAL, static=False, collider=False),
        ], pos=[300, 80, 320])
        self.heli_pos = obj("HelicopterPos", pos=[-120, 0.1, 160], rot=[0, 30, 0])
        self.helipad = cube("Helipad", [-120, 0.05, 160], [14, 0.1, 14], SAFETY, collider=False, layer=0)

    def prefab(self):
        sun = obj("Sun", [comp("Light", type="Directional", color=hexc("FFF8EC"), intensity=1.15)], rot=[35, -50, 0])
        settings = obj("RenderSettings", [comp("SceneRenderSettings", skybox={
            "shader": "Skybox",
            "colors": {"_SkyColor": hexc("3A78D8"), "_HorizonColor": hexc("B8CCE6"), "_GroundColor": hexc("5A5A5E")},
            "floats": {"_CloudAmount": 0.35, "_SunIntensity": 1}},
            fog=True, fogMode="Linear", fogColor=hexc("9EB3CC"), fogStartDistance=150, fogEndDistance=600,
            ambientLight=hexc("7A8494"), ambientIntensity=1)])
        return obj("City", [], [settings, sun] + self.objects +
                   [self.truck, self.truck_pos, self.heli, self.heli_pos, self.helipad])


# ---- missions ------------------------------------------------------------------------------------

AREA_WORDS = {
    "Plaza": "the plaza", "Crossing": "the crossing", "Dock": "the docks", "Ship": "the ship",
}
NAMES = ["Harbour Watch", "Quiet Street", "Dockside", "Crane Shadow", "Market Square", "Night Shift",
         "Red Hull", "Fountain", "Long Road", "Rooftops"]


def soldier_count(m):
    return 2 + min(3, m // 12)


def mission_plan(m):
    """Kinds of targets in mission m (0-based), in order."""
    kinds = ["idle"] * soldier_count(m)
    if m >= 2:
        kinds[-1] = "patrol"
    if m >= 5 and m % 3 == 2:
        kinds[0] = "glass"
    if m >= 8 and m % 4 == 0:
        kinds.append("vehicle")
    if m >= 30 and m % 2 == 0:
        kinds.append("drone")
    if m >= 10 and m % 7 == 3:
        kinds.append("barrel")
    if m >= 14 and m % 10 == 4:
        kinds.append("marked")
    return kinds


class MissionBuilder:
    def __init__(self, city):
        self.city = city
        self.rng = random.Random(5050)
        self.towers = [b for b in city.buildings if 22 <= b[5] <= 48]
        self.areas = sorted(city.areas.items())
        self.used = set()

    def pick(self, m):
        """A tower and an open area 50-130 m from it whose centre can be seen from the roof edge."""
        rng = self.rng
        for _ in range(4000):
            tower = self.towers[int(rng.random() * len(self.towers))]
            name, cx, cz, sx, sz, h = tower
            area_name, (centre, radius) = self.areas[int(rng.random() * len(self.areas))]
            dist = math.hypot(centre[0] - cx, centre[2] - cz)
            if not 70 <= dist <= 150:
                continue
            # Each lookout and each area once, while there are fresh ones to find.
            if (name in self.used or area_name in self.used) and _ < 3000:
                continue
            # The nest: on the roof, 1 m inside the edge facing the area.
            dx, dz = (centre[0] - cx) / dist, (centre[2] - cz) / dist
            t = min((sx / 2 - 1) / max(abs(dx), 1e-6), (sz / 2 - 1) / max(abs(dz), 1e-6))
            nest = [cx + dx * t, h, cz + dz * t]
            eye = [nest[0], h + EYE, nest[2]]
            head = [centre[0], centre[1] + HEAD, centre[2]]
            if clear(eye, head, self.city.boxes):
                self.used.update((name, area_name))
                return tower, nest, eye, area_name, centre, radius
        raise RuntimeError("no lookout for mission %d" % (m + 1))

    def spot(self, eye, centre, radius, taken, ground=None, lift=HEAD, extra=()):
        rng = self.rng
        for _ in range(600):
            a = rng.random() * 2 * math.pi
            rr = radius * math.sqrt(rng.random())
            p = [centre[0] + math.cos(a) * rr, centre[1] if ground is None else ground, centre[2] + math.sin(a) * rr]
            if any(math.hypot(p[0] - q[0], p[2] - q[2]) < 3 for q in taken):
                continue
            if any(b.contains_xz(p, 0.6) and b.lo[1] < p[1] + 2 and b.hi[1] > p[1] for b in self.city.boxes):
                continue
            boxes = self.city.boxes + list(extra)
            if clear(eye, [p[0], p[1] + lift, p[2]], boxes) and clear(eye, [p[0], p[1] + 1.0, p[2]], boxes):
                return p
        return None


def soldier_prefab(look, name, pos, yaw, tag=None, patrol=None):
    o = {"prefab": "characters/%s.json" % look, "name": name,
         "transform": {"position": r3(pos), "rotation": r3([0, yaw, 0])},
         "components": [comp("SniperSoldier", health=100, patrolPoints=r3(patrol or []), speed=1.4, pauseTime=2)]}
    if tag:
        o["tag"] = tag
    return o


def drone_object(base, name, pos, waypoints_start, waypoints_after):
    rotors = [cube("Rotor%d" % k, [x, 0.25, z], [0.7, 0.05, 0.7], DARK, static=False, collider=False,
                   mesh="cylinder") for k, (x, z) in enumerate(((0.6, 0.6), (-0.6, 0.6), (0.6, -0.6), (-0.6, -0.6)))]
    starts = [obj("Start%d" % k, pos=p) for k, p in enumerate(waypoints_start)]
    afters = [obj("Patrol%d" % k, pos=p) for k, p in enumerate(waypoints_after)]
    body = [
        cube("Body", [0, 0, 0], [1.0, 0.35, 1.0], DARK, static=False, collider=False),
        cube("Eye", [0, -0.1, 0.5], [0.25, 0.25, 0.1], RED, static=False, collider=False),
        obj("Muzzle", pos=[0, -0.1, 0.7]),
        obj("BulletTimeTarget", [comp("BulletTimeTarget")]),
        obj("Flash", [comp("ParticleSystem", playOnAwake=False)], active=False, pos=[0, -0.1, 0.7]),
    ] + rotors
    drone = obj(name, [
        comp("BoxCollider", size=[1.6, 0.5, 1.6]),
        comp("Rigidbody", isKinematic=True, mass=8),
        comp("AudioSource", clip="synth:engine", loop=True, playOnAwake=False, volume=0.4, spatialBlend=1),
        comp("DroneScript", rayPosition=base + name + "/Muzzle", fireRate=20, lerpTime=0.6, health=400,
             player="/SniperPlayer/MainCamera", PlayerHealth="/SniperPlayer#PlayerHealthController",
             fireParticle=base + name + "/Flash#ParticleSystem", aSource=base + name + "#AudioSource",
             explosion="asset:prefabs/explosion.json",
             waypointStartPos=[base + "%sRoute/Start%d" % (name, k) for k in range(len(starts))],
             waypointPos=[base + "%sRoute/Patrol%d" % (name, k) for k in range(len(afters))]),
    ], body, pos=pos, tag="Drone")
    return drone, obj(name + "Route", [], starts + afters)


def cab_box(pos, yaw):
    """The cab's bounds (grown to an axis-aligned box) for a truck at pos facing yaw."""
    fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    c = [pos[0] + fx * 1.6, 1.4, pos[2] + fz * 1.6]
    half = abs(fx) * 0.9 + abs(fz) * 1.15, abs(fz) * 0.9 + abs(fx) * 1.15
    return Box(c, [2 * half[0] + 0.2, 2.2, 2 * half[1] + 0.2])


def rider_head(pos, yaw):
    fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    return [pos[0] - fx * 1.2, pos[1] + 1.5 + HEAD, pos[2] - fz * 1.2]


def vehicle_object(name, a, b, rider):
    yaw = yaw_to(a, b)
    return obj(name, [comp("MovingPlatform", points=r3([a, b]), speed=4, pauseTime=1)], [
        cube("Cab", [0, 1.4, 1.6], [2.3, 2.0, 1.8], GREEN, tag="metal", static=False),
        cube("Bed", [0, 0.9, -1.0], [2.3, 1.2, 3.6], METAL, tag="metal", static=False),
        rider,
    ], pos=a, rot=[0, yaw, 0])


BRIEF_KIND = {
    "idle": ("guard", "guards"), "patrol": ("patrol", "patrols"), "glass": ("spotter behind glass", "spotters behind glass"),
    "vehicle": ("rider on a moving truck", "riders on moving trucks"), "drone": ("drone", "drones"),
    "barrel": ("fuel barrel", "fuel barrels"), "marked": ("commander", "commanders"),
}
NUMBER = ["no", "one", "two", "three", "four", "five", "six", "seven", "eight"]


def briefing(m, area, kinds):
    where = AREA_WORDS[[k for k in AREA_WORDS if area.startswith(k)][0]]
    count = len(kinds)
    parts = []
    for k in ("idle", "patrol", "glass", "vehicle", "drone", "barrel", "marked"):
        n = kinds.count(k)
        if n:
            parts.append("%s %s" % (NUMBER[n], BRIEF_KIND[k][0 if n == 1 else 1]))
    listed = parts[0] if len(parts) == 1 else ", ".join(parts[:-1]) + " and " + parts[-1]
    text = "%s targets near %s: %s." % (NUMBER[count].capitalize(), where, listed)
    if "marked" in kinds:
        text += " Take the commander and the rest will scatter."
    elif "drone" in kinds:
        text += " The drone will find you within seconds. Bring it down first."
    else:
        text += " Wait for a clean shot. Scope in with the slider."
    return text


def cut_scene(base, name, m, eye, centre, truck_route):
    """The opening shot: the camera sweeps from over the area back to the nest while the truck drives
    in and the helicopter lands; the timeline's end hands over."""
    dx, dz = centre[0] - eye[0], centre[2] - eye[2]
    d = math.hypot(dx, dz)
    ux, uz = dx / d, dz / d
    cam_path = [
        [centre[0] + ux * 30, 45, centre[2] + uz * 30],
        [centre[0] - uz * 40, 30, centre[2] + ux * 40],
        [eye[0] - ux * 6, eye[1] + 4, eye[2] - uz * 6],
    ]
    children = [
        obj("Focus", pos=[centre[0], 2, centre[2]]),
        obj("CameraRoute", [comp("SmoothPath", waypoints=[{"position": r3(p)} for p in cam_path])]),
        obj("TruckRoute", [comp("SmoothPath", waypoints=[{"position": r3(p)} for p in truck_route])]),
        obj("HeliRoute", [comp("SmoothPath", waypoints=[{"position": r3(p)} for p in
                                                          ([300, 80, 320], [60, 50, 220], [-120, 0.1, 160])])]),
        obj("End", [comp("TimelineController", levelNumber=m + 1, onLevelStartTasks={"calls": []})], active=False),
    ]
    root = base + name + "/"
    tracks = [
        {"kind": "Path", "target": "/SniperMissions/CutSceneCamera", "start": 0, "end": 6,
         "path": root + "CameraRoute#SmoothPath", "lookAt": root + "Focus"},
        {"kind": "Path", "target": "/City/Truck", "start": 0, "end": 5, "path": root + "TruckRoute#SmoothPath"},
        {"kind": "Path", "target": "/City/Helicopter", "start": 0.5, "end": 6, "path": root + "HeliRoute#SmoothPath",
         "faceAlong": False},
        {"kind": "Activation", "target": root + "End", "start": 6.5, "end": 7, "activeAfter": True},
    ]
    return obj(name, [comp("Timeline", tracks=tracks, playOnAwake=True)], children, active=False)


def build_missions(city):
    mb = MissionBuilder(city)
    missions, data = [], []
    for m in range(50):
        tower, nest, eye, area, centre, radius = mb.pick(m)
        kinds = mission_plan(m)
        rng = mb.rng
        children, taken, aims, placed = [], [], [], []
        moving = []  # the trucks' cab boxes along their runs: nothing else may hide behind them
        looks = ["soldier_a", "soldier_b", "soldier_c", "soldier_d"]
        for k, kind in enumerate(kinds):
            name = "Target%d" % (k + 1)
            if kind in ("idle", "patrol", "glass", "marked"):
                p = mb.spot(eye, centre, radius, taken, extra=moving)
                if p is None:
                    continue
                patrol = None
                if kind == "patrol":
                    q = None
                    for _ in range(60):
                        a = rng.random() * 2 * math.pi
                        cand = [p[0] + math.cos(a) * 6, p[1], p[2] + math.sin(a) * 6]
                        mid = [(p[0] + cand[0]) / 2, p[1], (p[2] + cand[2]) / 2]
                        if all(clear(eye, [x[0], x[1] + HEAD, x[2]], city.boxes + moving) for x in (cand, mid)) and \
                                not any(b.contains_xz(cand, 0.6) and b.lo[1] < p[1] + 2 and b.hi[1] > p[1]
                                        for b in city.boxes):
                            q = cand
                            break
                    patrol = [p, q] if q else None
                yaw = yaw_to(p, eye) + (rng.random() - 0.5) * 120
                look = "boss" if kind == "marked" else looks[(m + k) % 4]
                children.append(soldier_prefab(look, name, p, yaw, "SniperTargetEnemy" if kind == "marked" else None,
                                               patrol))
                taken.append(p)
                placed.append(kind)
                aims.append([p[0], p[1] + HEAD, p[2]])
                if patrol:
                    aims.append([patrol[1][0], patrol[1][1] + HEAD, patrol[1][2]])
                if kind == "glass":
                    # A pane 2.5 m in front of the spotter, square to the line from the nest.
                    yaw_g = yaw_to(p, eye)
                    gx = p[0] + math.sin(math.radians(yaw_g)) * 2.5
                    gz = p[2] + math.cos(math.radians(yaw_g)) * 2.5
                    children.append(obj(name + "Glass", [comp("MeshRenderer", mesh="cube", material=mat(GLASS,
                                                                                                           "Transparent")),
                                                          comp("BoxCollider", size=[1, 1, 1])],
                                        pos=[gx, p[1] + 1.6, gz], rot=[0, yaw_g, 0], scale=[3.2, 3.2, 0.08],
                                        tag="glass"))
                    children.append(cube(name + "Frame", [gx, p[1] + 0.1, gz], [3.4, 0.2, 0.3], METAL, static=False,
                                         rot=[0, yaw_g, 0]))
            elif kind == "vehicle":
                p = mb.spot(eye, centre, radius, taken, lift=2.9, extra=moving)
                if p is None:
                    continue
                q = None
                for _ in range(80):
                    a = rng.random() * 2 * math.pi
                    cand = [p[0] + math.cos(a) * 14, p[1], p[2] + math.sin(a) * 14]
                    mid = [(p[0] + cand[0]) / 2, p[1], (p[2] + cand[2]) / 2]
                    yaw_ab = yaw_to(p, cand)
                    # The rider must clear the cab too, whichever way the truck faces on its run.
                    run = [[p[0] + (cand[0] - p[0]) * f, p[1], p[2] + (cand[2] - p[2]) * f] for f in (0, .25, .5, .75, 1)]
                    cabs = [cab_box(x, y) for x in run for y in (yaw_ab, yaw_ab + 180)]
                    ok = all(clear(eye, rider_head(x, y), city.boxes + [cab_box(x, y)])
                             for x in run for y in (yaw_ab, yaw_ab + 180))
                    ok = ok and all(clear(eye, a_, cabs) for a_ in aims)
                    ok = ok and not any(b.contains_xz(x, 2.0) and b.lo[1] < 3 and b.hi[1] > 0.1
                                        for x in (cand, mid) for b in city.boxes)
                    if ok:
                        q = cand
                        break
                if q is None:
                    continue
                moving += cabs
                rider = soldier_prefab(looks[k % 4], "Rider", [0, 1.5, -1.2], 0)
                rider["name"] = name
                children.append(vehicle_object(name + "Truck", p, q, rider))
                taken.append(p)
                placed.append(kind)
                aims.append([p[0], p[1] + 1.5 + HEAD, p[2]])
            elif kind == "drone":
                found = None
                for _ in range(200):
                    a = rng.random() * 2 * math.pi
                    hp = [centre[0] + math.cos(a) * 10, 10 + rng.random() * 8, centre[2] + math.sin(a) * 10]
                    route_s = [[hp[0] + 4, hp[1], hp[2]], [hp[0] - 4, hp[1] + 1, hp[2]]]
                    # After detection it closes in towards the nest.
                    tx, tz = eye[0] - hp[0], eye[2] - hp[2]
                    tl = math.hypot(tx, tz)
                    near = [hp[0] + tx / tl * 25, max(hp[1], eye[1] - 6), hp[2] + tz / tl * 25]
                    route_a = [near, [near[0] + 5, near[1] + 2, near[2]], [near[0] - 5, near[1] + 1, near[2]]]
                    pts = [hp] + route_s + route_a
                    if all(clear(eye, x, city.boxes + moving, pad=0.8) for x in pts) and \
                            all(not any(b.hit(hp, x, 0.8) for b in city.boxes) for x in route_a):
                        found = (hp, route_s, route_a)
                        break
                if not found:
                    continue
                hp, route_s, route_a = found
                drone, route = drone_object("./Mission%d/" % (m + 1), name, hp, route_s, route_a)
                children += [drone, route]
                placed.append(kind)
                aims.append(hp)
            elif kind == "barrel":
                p = mb.spot(eye, centre, radius, taken, lift=0.5, extra=moving)
                if p is None:
                    continue
                children.append({"prefab": "prefabs/barrel.json", "name": name,
                                 "transform": {"position": r3([p[0], p[1] + 0.6, p[2]])}})
                taken.append(p)
                placed.append(kind)
                aims.append([p[0], p[1] + 0.6, p[2]])
        targets = len(placed)
        # Look limits: the targets' spread plus a margin, never narrower than 50 degrees.
        yaw_c = yaw_to(eye, centre)
        yaws = [wrap_near(yaw_to(eye, a), yaw_c) for a in aims]
        pitches = [pitch_to(eye, a) for a in aims]
        lo, hi = min(yaws + [yaw_c]) - 15, max(yaws + [yaw_c]) + 15
        if hi - lo < 50:
            lo, hi = yaw_c - 25, yaw_c + 25
        ylo, yhi = min(pitches) - 12, max(max(pitches) + 12, 10)
        start_pitch = pitch_to(eye, [centre[0], centre[1] + HEAD, centre[2]])
        nest_yaw = yaw_c
        cut = cut_scene("./Mission%d/" % (m + 1), "CutScene", m, eye, centre, [[-300, 0, ROAD_Z], [-150, 0, ROAD_Z], [40, 0, ROAD_Z - 4]])
        name = "Mission%d" % (m + 1)
        missions.append(obj(name, [], [obj("Nest", pos=nest, rot=[0, nest_yaw, 0]), cut] + children,
                            active=False))
        heading = "Mission %d: %s" % (m + 1, NAMES[m % len(NAMES)])
        data.append({
            "heading": heading, "briefing": briefing(m, area, placed),
            "targets": targets, "cash": 1000 + 100 * m,
            "limits": {"xLimits": r3([lo, hi]), "yLimits": r3([ylo, yhi])},
            "offset": r3([yaw_c, start_pitch]), "name": name,
        })
    return missions, data


# ---- the bullet-time camera rig ------------------------------------------------------------------


def track(name, kind, centre, path, extra):
    base = "./BulletTime/" + name
    fields = {"path": base + "/Path#SmoothPath", "boxCollider": base + "#BoxCollider"}
    fields.update(extra)
    return obj(name, [comp("BoxCollider", size=[2.5, 2.5, 2.5], center=centre, enabled=False), comp(kind, **fields)],
               [obj("Path", [comp("SmoothPath", waypoints=[{"position": r3(p)} for p in path])])])


def bullet_time_rig():
    bullet_tracks = [
        track("BesideRight", "CamrigBulletPathController", [1.8, 0.4, 1.5], [[1.4, 0.3, -1.5], [1.2, 0.2, 4]],
              {"mask": (1 << 14) | (1 << PLAYER_LAYER) | (1 << IGNORE_RAYCAST)}),
        track("BesideLeft", "CamrigBulletPathController", [-1.8, 0.4, 1.5], [[-1.4, 0.3, -1.5], [-1.2, 0.2, 4]],
              {"mask": (1 << 14) | (1 << PLAYER_LAYER) | (1 << IGNORE_RAYCAST)}),
        track("Above", "CamrigBulletPathController", [0, 1.8, 1.5], [[0.3, 1.4, -2], [0.2, 1.0, 4]],
              {"mask": (1 << 14) | (1 << PLAYER_LAYER) | (1 << IGNORE_RAYCAST)}),
    ]
    enemy_tracks = [
        track("TargetRight", "CamrigEnemyPathController", [3, 1.6, 0], [[3.5, 1.8, -3], [3.2, 1.4, 2]],
              {"excludedMasks": [WALL_LAYER]}),
        track("TargetLeft", "CamrigEnemyPathController", [-3, 1.6, 0], [[-3.5, 1.8, -3], [-3.2, 1.4, 2]],
              {"excludedMasks": [WALL_LAYER]}),
        track("TargetHigh", "CamrigEnemyPathController", [0, 4, -3], [[2, 5, -5], [-2, 4, -4]],
              {"excludedMasks": [WALL_LAYER]}),
    ]
    cart = obj("Cart", [comp("DollyCart", speed=1), comp("CameraCartController", followTarget=True)], [
        obj("VCam", [comp("VirtualCamera", Priority=50, fieldOfView=50),
                     comp("Camera", fieldOfView=50, depth=5, nearClipPlane=0.05)]),
    ], active=False)
    clock = obj("TimeScale", [comp("TimeScaleController", slowTimeScale=0.6)])
    names = lambda ts: ["./BulletTime/" + t["name"] for t in ts]
    return obj("BulletTime", [comp("BulletTimeCamera", bulletTracks=names(bullet_tracks),
                                   enemyTracks=names(enemy_tracks), cart="./BulletTime/Cart",
                                   timeScaleController="./BulletTime/TimeScale",
                                   hideDuring=["/SniperPlayer/RigUI", "/SniperUI/MissionInfo"],
                                   camerasOff=["/SniperPlayer/MainCamera#Camera"], checkDistance=3, changeDistance=6, enemyTrackSpeed=1.5, finishingTime=1.5,
                                   maxSequenceTime=30)],
               bullet_tracks + enemy_tracks + [cart, clock])


def missions_prefab(city):
    missions, data = build_missions(city)
    n = len(missions)
    controller = comp(
        "LevelsControllerSniper",
        dialoguePanel="/SniperUI/DialoguePanel",
        headingText="/SniperUI/DialoguePanel/Heading#Text",
        dialogueText="/SniperUI/DialoguePanel/Briefing#Text",
        totalEnemies=[d["targets"] for d in data],
        dialoguesData=[{"headings": d["heading"], "dialogues": d["briefing"],
                        "cutScene": "./%s/CutScene" % d["name"]} for d in data],
        gameplayHeading="/SniperPlayer/RigUI/Heading#Text",
        playerSpwanPosition=["./%s/Nest" % d["name"] for d in data],
        CutSceneCamera="./CutSceneCamera",
        playerController="/SniperPlayer",
        HUD="/Canvas/HUD",
        Levels=["./%s" % d["name"] for d in data],
        typingClip="synth:typing",
        ViewLimits=[d["limits"] for d in data],
        TargetOffSet=[{"TargetOffSet": d["offset"]} for d in data],
        levelCash=[d["cash"] for d in data],
        fireButton="/SniperPlayer/RigUI/FireButton",
        sgrtMaryParent=[None] * n,
        Truck="/City/Truck", TruckPos="/City/TruckPos", Helicopter="/City/Helicopter",
        HelicopterPos="/City/HelicopterPos",
    )
    systems = obj("Ballistics", [comp("SniperBallistics", muzzleVelocity=3000, layerMask=RAY_MASK)])
    cut_camera = obj("CutSceneCamera", [comp("Camera", fieldOfView=55), comp("AudioListener")], tag="MainCamera",
                     active=False, pos=[0, 60, 0])
    return obj("SniperMissions", [controller], [systems, bullet_time_rig(), cut_camera] + missions), data


# ---- the rig -------------------------------------------------------------------------------------


def clip(name, length, tracks=None):
    c = {"name": name, "length": length}
    if tracks:
        c["tracks"] = tracks
    return c


RIFLE_MODEL = "sniper_rifle"


def rifle_point(name):
    """A named point of the rifle model (tools/weaponlib.py) in the rifle object's space."""
    m = weaponlib.model(RIFLE_MODEL)
    p = m.muzzles()[0] if name == "muzzle" else m.eject()
    off = weaponlib.view_offset(RIFLE_MODEL)
    return [round(p[i] + off[i], 4) for i in range(3)]


def rifle_clips():
    """The rifle's clips with the model's moving parts: the fire clip kicks the body, the bolt clip
    works the bolt, the reload drops the magazine out and back, tilting the rifle."""
    kick = [{"bone": "Body", "rotationKeys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.06, "value": [-6, 0, 0]},
                                              {"time": 0.3, "value": [0, 0, 0]}]}]
    bolt = [t for t in weaponlib.part_tracks(RIFLE_MODEL, "fire", 0.8) if t["bone"] == "Bolt"]
    return {
        "fireAnim": clip("sniper_fire", 0.3, kick),
        "reloadAnim": clip("sniper_reload", 2.4, weaponlib.part_tracks(RIFLE_MODEL, "reload", 2.4)),
        "readyAnim": clip("sniper_ready", 0.4),
        "ejectshellAnim": clip("sniper_bolt", 0.8, bolt),
        "hideAnim": clip("sniper_hide", 0.2),
    }


def rifle():
    R = "./MainCamera/Sniper"
    tip = rifle_point("muzzle")
    ahead = [tip[0], tip[1], round(tip[2] + 0.03, 4)]
    return obj("Sniper", [
        comp("Animation", playAutomatically=False),
        comp("AudioSource", playOnAwake=False),
        comp("sniper",
             normalposition=[0.2, -0.25, 0.55], aimposition=[0, -0.6, 0.2], retractPos=[0.2, -0.7, 0.3],
             runposition=[0.15, -0.3, 0.3], speed=1.5, normalFOV=65,
             myAudioSource=R + "#AudioSource", fireAudioSource=R + "/Fire#AudioSource",
             emptySound="synth:empty_click", fireSound="synth:shot_heavy", readySound="synth:click",
             reloadSound="synth:reload", damage=80, range=1000, force=300, recoil=5, spreadAim=0.0005,
             spreadNormal=0.03, inaccuracy=0.03, **rifle_clips(),
             shell="asset:prefabs/shell.json", shellPos=R + "/ShellPos",
             shellejectdelay=0.3, ammo=50, currentammo=5,
             muzzle=R + "/Muzzle", muzzlesmoke=R + "/Smoke", clipShell=R + "/Model/Body/Magazine",
             recoilCamera="/SniperPlayer/MainCamera", rayfirer="/SniperPlayer/MainCamera/FPCamera",
             player="/SniperPlayer", scopeOriginal=R + "/Model", zoomImage="/SniperPlayer/RigUI/Scope",
             aimSlider="/SniperPlayer/RigUI/ZoomSlider#Slider", bulletTranform=R + "/BulletSpawn"),
    ], [
        # The rifle model of tools/gen_weapon_models.py (body, furniture, scope, lens, bolt, magazine).
        obj("Model", [], [{"prefab": "prefabs/weapons/models/%s.json" % RIFLE_MODEL}]),
        obj("Fire", [comp("AudioSource", playOnAwake=False)]),
        obj("Muzzle", [comp("MeshRenderer", mesh="sphere", material=mat(hexc("FFE9A8"), "Unlit"))],
            active=False, pos=tip, scale=[0.05, 0.05, 0.08]),
        obj("Smoke", [comp("ParticleSystem", playOnAwake=False)], pos=tip),
        obj("ShellPos", pos=rifle_point("eject")),
        obj("BulletSpawn", pos=ahead),
    ], pos=[0.2, -0.25, 0.55])


def rig_ui():
    full = rect([0, 0], [1, 1], [0, 0], [0, 0])
    scope = obj("Scope", [full], [
        obj("Lens", [rect([0.5, 0.5], [0.5, 0.5], [0, 0], [1080, 1080]),
                     image([1, 1, 1, 1], sprite="asset:textures/sniper/scope.png")]),
        obj("Left", [rect([0, 0], [0.5, 1], [-270, 0], [-540, 0]), image([0, 0, 0, 1])]),
        obj("Right", [rect([0.5, 0], [1, 1], [270, 0], [-540, 0]), image([0, 0, 0, 1])]),
    ], active=False)
    slider = obj("ZoomSlider", [
        rect([1, 0.5], [1, 0.5], [-110, 60], [70, 540]),
        image([0, 0, 0, 0.35], raycast=True),
        comp("Slider", minValue=10, maxValue=65, value=65, direction="TopToBottom",
             fillRect="./RigUI/ZoomSlider/Fill#RectTransform", handleRect="./RigUI/ZoomSlider/Handle#RectTransform",
             onValueChanged={"calls": [call("/SniperPlayer/MainCamera/Sniper", "sniper", "SetAimFov")]}),
    ], [
        obj("Fill", [rect([0, 0], [1, 1], [0, 0], [-40, 0]), image(SAFETY[:3] + [0.5])]),
        obj("Handle", [rect([0.5, 0.5], [0.5, 0.5], [0, 0], [90, 40]), image([1, 1, 1, 0.85])]),
        obj("Label", [rect([0.5, 0], [0.5, 0], [0, -40], [200, 40]), text("ZOOM", 26, bold=True)]),
    ])
    fire = obj("FireButton", [rect([1, 0], [1, 0], [-380, 400], [220, 220]), image([1, 1, 1, 0.25], raycast=True),
                              comp("TouchButton", buttonName="Fire2")],
               [obj("Label", [rect([0, 0], [1, 1], [0, 0], [0, 0]), text("FIRE", 34, bold=True)])])
    look = obj("LookArea", [rect([0, 0], [0.75, 1], [0, 0], [0, 0]), image([0, 0, 0, 0], raycast=True),
                            comp("TouchSwipeArea")])
    heading = obj("Heading", [rect([0.5, 1], [0.5, 1], [0, -60], [900, 60]), text("", 34, bold=True)])
    return obj("RigUI", [rect([0, 0], [0, 0], [0, 0], [100, 100]), comp("Canvas", sortingOrder=5)],
               [scope, look, slider, fire, heading])


def player_prefab():
    camera = obj("MainCamera", [comp("Camera", fieldOfView=65, nearClipPlane=0.05), comp("AudioListener"),
                                comp("AudioSource", playOnAwake=False)], [
        obj("FPCamera", [comp("raycastfire", layerMask=RAY_MASK, useTracer=True, tracer="asset:prefabs/tracer.json",
                               bulletTimeMinDistance=10, bulletSpawnPoint="/SniperPlayer/MainCamera/Sniper/BulletSpawn",
                               bulletTemplate="asset:prefabs/sniper/bullet.json",
                               bulletTimeController="/SniperMissions/BulletTime",
                               ballistics="/SniperMissions/Ballistics#SniperBallistics",
                               impactPlain="asset:prefabs/impacts/plain.json",
                               impactConcrete="asset:prefabs/impacts/concrete.json",
                               impactWood="asset:prefabs/impacts/wood.json",
                               impactBlood="asset:prefabs/impacts/blood.json",
                               impactWater="asset:prefabs/impacts/water.json",
                               impactMetal="asset:prefabs/impacts/metal.json",
                               impactGlass="asset:prefabs/impacts/glass.json",
                               impactMelee="asset:prefabs/impacts/melee.json",
                               impactZombieBlood="asset:prefabs/impacts/zombie_blood.json",
                               impactNoDecal="asset:prefabs/impacts/nodecal.json")]),
        rifle(),
    ], pos=[0, EYE, 0], tag="MainCamera")
    weapons = [None] * 9
    weapons[SNIPER_SLOT] = "./MainCamera/Sniper"
    mags = [0] * 9
    mags[SNIPER_SLOT] = 5
    return obj("SniperPlayer", [
        comp("SniperMouseLook", cameraTransform="./MainCamera", sensitivity=2, smoothTime=0.04),
        comp("SniperMovement", speed=1.5, radius=1.2),
        comp("PlayerHealthController"),
        comp("weaponselector", Weapons=weapons, weaponsMagSize=mags, actionCamActive=True),
    ], [camera, rig_ui()], tag="Player", layer=PLAYER_LAYER)


def bullet_prefab():
    return obj("Bullet", [
        comp("AudioSource", playOnAwake=False, spatialBlend=0),
        comp("Bullet", visualTransform="./Visual", audioSource=".#AudioSource",
             clips=["synth:shot_heavy", "synth:whoosh"]),
    ], [
        obj("Visual", [], [
            cube("Case", [0, 0, -0.03], [0.05, 0.05, 0.12], hexc("C89B3C"), static=False, collider=False,
                 mesh="cylinder", rot=[90, 0, 0]),
            cube("Tip", [0, 0, 0.05], [0.045, 0.045, 0.06], hexc("B87333"), static=False, collider=False,
                 mesh="sphere"),
            obj("Trail", [comp("MeshRenderer", mesh="cube", material=mat(hexc("FFD66B", 0.35), "Transparent"))],
                pos=[0, 0, -0.8], scale=[0.015, 0.015, 1.4]),
        ]),
    ], layer=IGNORE_RAYCAST)


def ui_prefab():
    full = rect([0, 0], [1, 1], [0, 0], [0, 0])
    panel = obj("DialoguePanel", [
        rect([0.5, 0], [0.5, 0], [0, 230], [1500, 330]), image([0.05, 0.06, 0.08, 0.82], raycast=True),
        comp("AudioSource", playOnAwake=False, loop=True),
    ], [
        obj("Heading", [rect([0, 1], [1, 1], [0, -45], [-80, 60]), text("", 40, hexc("F2C230"), "MiddleLeft",
                                                                            bold=True)]),
        obj("Briefing", [rect([0, 0], [1, 1], [0, -25], [-80, -110]), text("", 32, align="UpperLeft")]),
        obj("SkipButton", [rect([1, 1], [1, 1], [-120, 50], [200, 70]), image([1, 1, 1, 0.85], raycast=True),
                           comp("Button", onClick={"calls": [call("/SniperMissions", "LevelsControllerSniper",
                                                                  "SkipCutScene")]})],
            [obj("Label", [full, text("SKIP", 30, (0.1, 0.1, 0.1, 1), bold=True)])]),
    ], active=False)
    info = obj("MissionInfo", [rect([0.5, 1], [0.5, 1], [0, -150], [800, 110]),
                               comp("SniperUIBehaviour", missionNumberText="./MissionInfo/Number#Text",
                                    missionDescriptionText="./MissionInfo/Description#Text")], [
        obj("Number", [rect([0, 1], [0, 1], [60, -30], [120, 60]), text("", 44, hexc("F2C230"), bold=True)]),
        obj("Description", [rect([0, 0], [1, 1], [60, -20], [-120, -60]), text("", 22, align="UpperLeft")]),
    ])
    return obj("SniperUI", [rect([0, 0], [0, 0], [0, 0], [100, 100]), comp("Canvas", sortingOrder=20)],
               [panel, info])


# ---- the scope overlay image ---------------------------------------------------------------------


def png(width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + \
        chunk(b"IEND", b"")


def scope_pixel(size):
    c = (size - 1) / 2.0
    r_in = size * 0.47

    def px(x, y):
        dx, dy = x - c, y - c
        d = math.hypot(dx, dy)
        if d > r_in:
            return (0, 0, 0, 255)
        # Lens edge: a soft dark ring.
        edge = max(0.0, (d - r_in * 0.86) / (r_in * 0.14))
        a = int(min(1.0, edge * edge) * 230)
        # Reticle: fine cross, thick outer posts, mil dots.
        thin = abs(dx) < 1.0 or abs(dy) < 1.0
        post = (abs(dx) < 4 and abs(dy) > r_in * 0.45) or (abs(dy) < 4 and abs(dx) > r_in * 0.45)
        dot = False
        for k in range(1, 5):
            off = k * r_in * 0.09
            if math.hypot(abs(dx) - off, dy) < 3 or math.hypot(dx, abs(dy) - off) < 3:
                dot = True
        if thin or post or dot:
            return (8, 8, 8, 255)
        return (0, 0, 0, a)

    return px


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=ROOT, help="content folder to write into (default: content/)")
    out = ap.parse_args().out
    city = City()
    write_json(out, "prefabs/sniper/city.json", city.prefab())
    missions, data = missions_prefab(city)
    write_json(out, "prefabs/sniper/missions.json", missions)
    write_json(out, "prefabs/sniper/player.json", player_prefab())
    write_json(out, "prefabs/sniper/bullet.json", bullet_prefab())
    write_json(out, "prefabs/sniper/ui.json", ui_prefab())
    size = 512
    path = os.path.join(out, "textures/sniper/scope.png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png(size, size, scope_pixel(size)))


if __name__ == "__main__":
    main()
