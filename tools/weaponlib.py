"""The weapon models, part by part: shared by tools/gen_weapon_models.py (which writes the glTF files
and the model prefabs) and tools/gen_weapons.py (which puts the muzzle and shell-eject points and
the moving parts' clip tracks into the weapon prefabs and assets).

Every model is built in the weapon's own space: origin at the top of the grip (where the hand holds
it), +z toward the muzzle, +y up, +x to the right, metres, real-class proportions
(docs/art-direction.md). A part is one mesh with one material; parts that move in the animations
(slide, bolt, pump, magazine, rotor) are separate meshes so the prefab can move them.
"""
from meshlib import Mesh

# Materials by role (content/materials/, written by gen_textures.py) or inline tints.
GUNMETAL = "asset:materials/gunmetal.json"
POLYMER = "asset:materials/polymer.json"
GUNWOOD = "asset:materials/gunwood.json"
STEEL = "asset:materials/metal.json"


def tinted(texture, rgb):
    return {"shader": "Standard", "color": [rgb[0], rgb[1], rgb[2], 1], "texture": "asset:textures/%s.png" % texture,
            "textures": {"_BumpMap": "asset:textures/%s_n.png" % texture}}


OLIVE = tinted("metal_painted", (0.95, 1.0, 0.7))
PINK = tinted("cloth", (1.0, 0.55, 0.75))
CREAM = tinted("cloth", (1.0, 0.94, 0.82))
RED_TANK = tinted("metal_ochre", (1.0, 0.42, 0.32))
ZOMBIE_GREEN = tinted("metal_painted", (0.8, 1.0, 0.55))
GLASS = {"shader": "Unlit", "color": [0.35, 0.55, 0.75, 1]}
EMISSIVE_BLUE = {"shader": "Unlit", "color": [0.4, 0.8, 1.0, 1]}


class Model:
    def __init__(self, name):
        self.name = name
        self.parts = []  # (mesh, material, pivot)
        self.points = {}  # name -> (x, y, z)

    def part(self, name, material, pivot=(0, 0, 0)):
        m = Mesh(name)
        self.parts.append((m, material, pivot))
        return m

    def muzzles(self):
        return [self.points[k] for k in ("muzzle", "muzzle1") if k in self.points]

    def eject(self):
        return self.points.get("eject")

    def moving(self):
        return [m.name for m, _mat, _p in self.parts if m.name in MOVING]

    def triangles(self):
        return sum(m.triangles() for m, _mat, _p in self.parts)


MOVING = ("slide", "bolt", "pump", "magazine", "rotor")


# ---- shared pieces ----

def pistol_grip(m, top_back, top_front, length, slant, half_width):
    (zb, y), zf = top_back, top_front
    m.extrude("x", [(zb, y), (zf, y), (zf - slant, y - length), (zb - slant, y - length + 0.006)], -half_width, half_width)


def trigger_guard(m, z0, z1, y0, depth, thick=0.006, half=0.006):
    m.box((-half, y0 - depth, z0), (half, y0 - depth + thick, z1))
    m.box((-half, y0 - depth, z1 - thick), (half, y0, z1))
    m.box((-0.002, y0 - depth * 0.7, (z0 + z1) / 2 - 0.004), (0.002, y0, (z0 + z1) / 2 + 0.002))  # trigger


def stock(m, z_front, z_back, top_front, top_back, bottom_front, bottom_back, half):
    m.extrude("x", [(z_front, bottom_front), (z_front, top_front), (z_back, top_back), (z_back, bottom_back)], -half, half)
    m.box((-half - 0.002, bottom_back, z_back - 0.015), (half + 0.002, top_back, z_back))  # butt pad


def curved_magazine(m, z, y, width, segments, drop, curve, half):
    zf = z
    for k in range(segments):
        y0, y1 = y - drop * k, y - drop * (k + 1)
        m.extrude("x", [(zf + curve * k, y0), (zf + curve * k + width, y0 + 0.004 * k),
                        (zf + curve * (k + 1) + width, y1 + 0.004 * (k + 1)), (zf + curve * (k + 1), y1)], -half, half)


def octagon_tube(m, centre_y, radius, z0, z1, sides=8, x=0.0):
    m.cylinder("z", (x, centre_y), radius, z0, z1, sides)


# ---- the weapons ----

def pistol(name="pistol", scale=1.0, heavy=False):
    s = scale
    w = Model(name)
    frame = w.part("frame", POLYMER)
    frame.box((-0.014 * s, -0.005 * s, -0.04 * s), (0.014 * s, 0.02 * s, 0.14 * s))
    pistol_grip(frame, (-0.048 * s, 0.0), 0.0, 0.11 * s, 0.018 * s, 0.015 * s)
    trigger_guard(frame, 0.0, 0.05 * s, -0.004 * s, 0.032 * s)
    slide = w.part("slide", GUNMETAL)
    if heavy:  # a triangular top
        slide.extrude("z", [(-0.018 * s, 0.02 * s), (0.018 * s, 0.02 * s), (0.014 * s, 0.05 * s), (0.004 * s, 0.06 * s),
                            (-0.004 * s, 0.06 * s), (-0.014 * s, 0.05 * s)], -0.06 * s, 0.19 * s)
        slide.cylinder("z", (0, 0.034 * s), 0.011 * s, 0.19 * s, 0.205 * s, 8)
    else:
        slide.box((-0.015 * s, 0.02 * s, -0.05 * s), (0.015 * s, 0.05 * s, 0.15 * s))
        slide.cylinder("z", (0, 0.034 * s), 0.007 * s, 0.15 * s, 0.16 * s, 8)
    top = 0.06 * s if heavy else 0.05 * s
    slide.box((-0.012 * s, top, -0.048 * s), (-0.006 * s, top + 0.008 * s, -0.04 * s))  # rear sight
    slide.box((0.006 * s, top, -0.048 * s), (0.012 * s, top + 0.008 * s, -0.04 * s))
    front = (0.18 if heavy else 0.14) * s
    slide.box((-0.002 * s, top, front), (0.002 * s, top + 0.008 * s, front + 0.008 * s))  # front sight
    mag = w.part("magazine", GUNMETAL)
    pistol_grip(mag, (-0.045 * s, -0.01 * s), -0.006 * s, 0.1 * s, 0.016 * s, 0.011 * s)
    mag.box((-0.016 * s, -0.122 * s, -0.066 * s), (0.016 * s, -0.11 * s, -0.018 * s))  # base plate
    w.points["muzzle"] = (0, 0.034 * s, (0.21 if heavy else 0.165) * s)
    w.points["eject"] = (0.018 * s, 0.045 * s, 0.06 * s)
    return w


def assault_rifle(name="assault_rifle", body=POLYMER, furniture=POLYMER, cat=False):
    w = Model(name)
    frame = w.part("frame", GUNMETAL)
    frame.box((-0.022, 0.0, -0.12), (0.022, 0.07, 0.2))  # receiver
    frame.box((-0.012, 0.07, -0.1), (0.012, 0.082, 0.18))  # top rail
    frame.cylinder("z", (0, 0.04), 0.009, 0.45, 0.6, 8)  # barrel
    frame.cylinder("z", (0, 0.04), 0.013, 0.6, 0.645, 8)  # flash hider
    frame.extrude("x", [(0.43, 0.06), (0.45, 0.06), (0.45, 0.115), (0.44, 0.115)], -0.003, 0.003)  # front sight post
    frame.box((-0.015, 0.082, -0.1), (0.015, 0.1, -0.07))  # rear sight
    trigger_guard(frame, 0.0, 0.06, 0.0, 0.035)
    furn = w.part("furniture", furniture)
    octagon_tube(furn, 0.04, 0.03, 0.2, 0.45)  # handguard
    stock(furn, -0.12, -0.38, 0.065, 0.055, 0.0, -0.065, 0.018)
    pistol_grip(furn, (-0.035, 0.0), 0.005, 0.1, 0.022, 0.014)
    if cat:  # ears on the rail, whiskers on the muzzle
        furn.extrude("x", [(-0.09, 0.082), (-0.05, 0.082), (-0.075, 0.13)], -0.02, -0.008)
        furn.extrude("x", [(-0.09, 0.082), (-0.05, 0.082), (-0.075, 0.13)], 0.008, 0.02)
        furn.box((-0.05, 0.045, 0.62), (0.05, 0.048, 0.625))
        furn.box((-0.05, 0.035, 0.62), (0.05, 0.038, 0.625))
    mag = w.part("magazine", body)
    curved_magazine(mag, 0.06, 0.0, 0.06, 3, 0.07, 0.025, 0.013)
    bolt = w.part("bolt", STEEL)
    bolt.box((0.022, 0.035, 0.05), (0.04, 0.05, 0.085))  # charging handle
    w.points["muzzle"] = (0, 0.04, 0.65)
    w.points["eject"] = (0.03, 0.05, 0.07)
    return w


def battle_rifle():
    w = Model("battle_rifle")
    frame = w.part("frame", GUNMETAL)
    frame.box((-0.024, 0.0, -0.14), (0.024, 0.075, 0.24))
    frame.cylinder("z", (0, 0.045), 0.01, 0.55, 0.74, 8)
    frame.cylinder("z", (0, 0.045), 0.015, 0.74, 0.79, 8)  # muzzle brake
    frame.extrude("x", [(0.66, 0.065), (0.68, 0.065), (0.68, 0.12), (0.67, 0.12)], -0.003, 0.003)
    frame.box((-0.016, 0.075, -0.12), (0.016, 0.1, -0.08))
    trigger_guard(frame, 0.0, 0.065, 0.0, 0.038)
    wood = w.part("furniture", GUNWOOD)
    wood.extrude("z", [(-0.026, 0.0), (0.026, 0.0), (0.03, 0.045), (0.022, 0.07), (-0.022, 0.07), (-0.03, 0.045)], 0.24, 0.55)
    stock(wood, -0.14, -0.42, 0.07, 0.06, -0.01, -0.075, 0.02)
    pistol_grip(wood, (-0.038, 0.0), 0.006, 0.11, 0.025, 0.015)
    mag = w.part("magazine", GUNMETAL)
    mag.extrude("x", [(0.07, 0.0), (0.13, 0.0), (0.14, -0.15), (0.08, -0.155)], -0.014, 0.014)
    bolt = w.part("bolt", STEEL)
    bolt.box((-0.04, 0.04, 0.12), (-0.024, 0.055, 0.16))  # charging handle on the left
    w.points["muzzle"] = (0, 0.045, 0.8)
    w.points["eject"] = (0.03, 0.055, 0.08)
    return w


def shotgun(name="shotgun", box_magazine=False, furniture=GUNWOOD):
    w = Model(name)
    frame = w.part("frame", GUNMETAL)
    frame.box((-0.022, -0.005, -0.1), (0.022, 0.07, 0.16))
    frame.cylinder("z", (0, 0.05), 0.012, 0.16, 0.66, 8)  # barrel
    frame.box((-0.003, 0.062, 0.64), (0.003, 0.072, 0.655))  # bead sight
    trigger_guard(frame, 0.0, 0.06, -0.005, 0.035)
    wood = w.part("furniture", furniture)
    wood.extrude("x", [(-0.1, 0.06), (-0.1, -0.01), (-0.2, -0.06), (-0.42, -0.075), (-0.42, 0.05)], -0.019, 0.019)
    wood.box((-0.021, -0.075, -0.435), (0.021, 0.05, -0.42))
    if box_magazine:
        frame.box((-0.014, 0.08, -0.06), (0.014, 0.09, 0.14))  # rail
        pistol_grip(wood, (-0.035, 0.0), 0.005, 0.1, 0.02, 0.015)
        mag = w.part("magazine", GUNMETAL)
        mag.extrude("x", [(0.04, -0.005), (0.12, -0.005), (0.13, -0.14), (0.05, -0.145)], -0.018, 0.018)
    else:
        frame.cylinder("z", (0, 0.02), 0.011, 0.16, 0.58, 8)  # tube magazine
        mag = None
    pump = w.part("pump", furniture)
    pump.extrude("z", [(-0.026, 0.0), (0.026, 0.0), (0.03, 0.025), (0.026, 0.05), (-0.026, 0.05), (-0.03, 0.025)], 0.26, 0.44)
    w.points["muzzle"] = (0, 0.05, 0.665)
    w.points["eject"] = (0.026, 0.05, 0.06)
    return w


def machine_gun():
    w = Model("machine_gun")
    frame = w.part("frame", GUNMETAL)
    frame.box((-0.03, 0.0, -0.16), (0.03, 0.1, 0.26))  # receiver
    frame.cylinder("z", (0, 0.05), 0.027, 0.26, 0.55, 10)  # barrel jacket
    frame.cylinder("z", (0, 0.05), 0.012, 0.55, 0.78, 8)
    frame.cylinder("z", (0, 0.05), 0.017, 0.78, 0.83, 8)
    frame.box((-0.03, 0.1, -0.12), (0.03, 0.115, 0.22))  # feed cover
    frame.box((-0.004, 0.115, 0.1), (0.004, 0.17, 0.12))  # carry handle posts
    frame.box((-0.004, 0.115, 0.26), (0.004, 0.17, 0.28))
    frame.box((-0.01, 0.16, 0.1), (0.01, 0.175, 0.28))
    frame.box((-0.035, 0.01, 0.5), (-0.025, 0.02, 0.72))  # folded bipod legs
    frame.box((0.025, 0.01, 0.5), (0.035, 0.02, 0.72))
    trigger_guard(frame, 0.0, 0.07, 0.0, 0.04)
    furn = w.part("furniture", POLYMER)
    stock(furn, -0.16, -0.44, 0.09, 0.075, 0.0, -0.07, 0.022)
    pistol_grip(furn, (-0.04, 0.0), 0.006, 0.11, 0.024, 0.016)
    mag = w.part("magazine", OLIVE)
    mag.box((-0.055, -0.15, 0.03), (0.045, -0.0, 0.16))  # ammunition box
    mag.box((-0.04, -0.158, 0.06), (0.03, -0.15, 0.13))
    bolt = w.part("bolt", STEEL)
    bolt.box((0.03, 0.045, 0.12), (0.05, 0.065, 0.16))
    w.points["muzzle"] = (0, 0.05, 0.84)
    w.points["eject"] = (0.0, -0.01, 0.0)  # links and cases drop out underneath
    return w


def minigun(name="minigun", drum=OLIVE, big_drum=False):
    w = Model(name)
    frame = w.part("frame", GUNMETAL)
    frame.cylinder("z", (0, 0.03), 0.06, -0.2, 0.08, 12)  # motor housing
    frame.box((-0.01, 0.09, -0.15), (0.01, 0.14, -0.13))  # carry handle
    frame.box((-0.01, 0.09, 0.02), (0.01, 0.14, 0.04))
    frame.box((-0.012, 0.13, -0.15), (0.012, 0.145, 0.04))
    frame.box((-0.015, -0.12, -0.12), (0.015, -0.03, -0.08))  # rear grip
    frame.box((-0.05, -0.05, -0.05), (-0.03, 0.0, 0.3))  # feed chute
    rotor = w.part("rotor", GUNMETAL, pivot=(0, 0.03, 0))
    for k in range(6):
        import math
        a = 2 * math.pi * k / 6
        rotor.cylinder("z", (0.032 * math.cos(a), 0.032 * math.sin(a)), 0.008, 0.08, 0.72, 6)
    rotor.cylinder("z", (0, 0), 0.048, 0.3, 0.33, 12)  # barrel clamps
    rotor.cylinder("z", (0, 0), 0.048, 0.64, 0.67, 12)
    mag = w.part("magazine", drum)
    size = 0.13 if big_drum else 0.1
    mag.cylinder("x", (0.05, -0.08), size, -0.16, -0.06, 12)  # drum on the left
    w.points["muzzle"] = (0, 0.062, 0.725)
    w.points["muzzle1"] = (0, -0.002, 0.725)
    w.points["eject"] = (0.05, -0.02, 0.0)
    return w


def tank_gun():
    w = Model("tank_gun")
    tube = w.part("frame", OLIVE)
    tube.cylinder("z", (0, 0.06), 0.042, -0.42, 0.45, 12)
    tube.cylinder("z", (0, 0.06), 0.055, -0.5, -0.42, 12, radius_hi=0.044)  # blast cone
    tube.cylinder("z", (0, 0.06), 0.046, 0.12, 0.18, 12)  # band
    grips = w.part("furniture", POLYMER)
    pistol_grip(grips, (-0.03, 0.018), 0.01, 0.1, 0.02, 0.015)
    pistol_grip(grips, (0.2, 0.018), 0.24, 0.09, 0.015, 0.015)
    trigger_guard(grips, 0.0, 0.05, 0.018, 0.035)
    sight = w.part("sight", GUNMETAL)
    sight.box((-0.085, 0.06, 0.0), (-0.04, 0.11, 0.12))  # optical sight on the left
    sight.cylinder("z", (-0.062, 0.085), 0.018, -0.03, 0.0, 8)
    rocket = w.part("magazine", OLIVE)
    rocket.cylinder("z", (0, 0.06), 0.04, 0.45, 0.6, 10)  # warhead
    rocket.cylinder("z", (0, 0.06), 0.04, 0.6, 0.78, 10, radius_hi=0.0)
    w.points["muzzle"] = (0, 0.06, 0.8)
    return w


def sniper_rifle():
    w = Model("sniper_rifle")
    frame = w.part("frame", GUNMETAL)
    frame.cylinder("z", (0, 0.035), 0.02, -0.12, 0.22, 10)  # receiver
    frame.cylinder("z", (0, 0.035), 0.012, 0.22, 0.6, 8)  # barrel, tapering
    frame.cylinder("z", (0, 0.035), 0.012, 0.6, 0.86, 8, radius_hi=0.009)
    frame.cylinder("z", (0, 0.035), 0.016, 0.86, 0.92, 8)  # suppressor stub
    trigger_guard(frame, 0.0, 0.06, 0.01, 0.04)
    wood = w.part("furniture", POLYMER)
    wood.extrude("z", [(-0.026, -0.01), (0.026, -0.01), (0.028, 0.03), (-0.028, 0.03)], 0.1, 0.5)  # fore-end
    stock(wood, -0.12, -0.45, 0.03, 0.04, -0.02, -0.09, 0.02)
    wood.box((-0.018, 0.04, -0.4), (0.018, 0.065, -0.2))  # cheek rest
    pistol_grip(wood, (-0.04, 0.01), 0.0, 0.1, 0.03, 0.015)
    scope = w.part("scope", GUNMETAL)
    scope.cylinder("z", (0, 0.095), 0.019, -0.06, 0.2, 10)
    scope.cylinder("z", (0, 0.095), 0.022, -0.12, -0.06, 10)  # eyepiece
    scope.cylinder("z", (0, 0.095), 0.028, 0.2, 0.3, 10)  # objective bell
    scope.box((-0.008, 0.055, -0.02), (0.008, 0.078, 0.0))  # mounts
    scope.box((-0.008, 0.055, 0.14), (0.008, 0.078, 0.16))
    scope.cylinder("y", (0.0, 0.08), 0.008, 0.114, 0.13, 6)  # turret
    lens = w.part("lens", GLASS)
    lens.cylinder("z", (0, 0.095), 0.024, 0.3, 0.302, 10)
    bolt = w.part("bolt", STEEL)
    bolt.box((0.018, 0.03, -0.03), (0.06, 0.04, -0.015))  # handle
    bolt.cylinder("x", (-0.022, 0.035), 0.01, 0.06, 0.075, 8)  # knob
    mag = w.part("magazine", GUNMETAL)
    mag.box((-0.014, -0.06, 0.04), (0.014, 0.0, 0.1))
    w.points["muzzle"] = (0, 0.035, 0.93)
    w.points["eject"] = (0.03, 0.04, 0.02)
    return w


def flamethrower():
    w = Model("flamethrower")
    frame = w.part("frame", GUNMETAL)
    frame.box((-0.024, 0.0, -0.12), (0.024, 0.06, 0.2))
    frame.cylinder("z", (0, 0.035), 0.02, 0.2, 0.52, 8)  # nozzle tube
    frame.cylinder("z", (0, 0.035), 0.028, 0.52, 0.56, 8)  # nozzle ring
    frame.box((0.022, 0.055, 0.48), (0.034, 0.068, 0.53))  # pilot light
    trigger_guard(frame, 0.0, 0.06, 0.0, 0.035)
    frame.cylinder("x", (0.1, -0.06), 0.01, -0.03, 0.03, 6)  # tank feed
    furn = w.part("furniture", POLYMER)
    pistol_grip(furn, (-0.035, 0.0), 0.005, 0.1, 0.02, 0.015)
    pistol_grip(furn, (0.3, 0.01), 0.33, 0.09, 0.01, 0.015)  # front grip
    stock(furn, -0.12, -0.34, 0.05, 0.045, 0.0, -0.05, 0.018)
    tanks = w.part("magazine", RED_TANK)
    tanks.cylinder("z", (-0.036, -0.085), 0.034, -0.1, 0.22, 10)
    tanks.cylinder("z", (0.036, -0.085), 0.034, -0.1, 0.22, 10)
    pilot = w.part("pilot", EMISSIVE_BLUE)
    pilot.box((0.024, 0.068, 0.525), (0.032, 0.074, 0.531))
    w.points["muzzle"] = (0, 0.035, 0.57)
    return w


# file id -> builder; the file ids of the weapon prefabs (gen_weapons.py) and the sniper/flame slots.
MODELS = {
    "pistol": lambda: pistol(),
    "desert_pistol": lambda: pistol("desert_pistol", 1.25, heavy=True),
    "catgun": lambda: assault_rifle("catgun", body=CREAM, furniture=PINK, cat=True),
    "assault_rifle": lambda: assault_rifle(),
    "battle_rifle": battle_rifle,
    "shotgun": lambda: shotgun(),
    "zombie_shotgun": lambda: shotgun("zombie_shotgun", box_magazine=True, furniture=ZOMBIE_GREEN),
    "machine_gun": machine_gun,
    "minigun": lambda: minigun(),
    "zombie_minigun": lambda: minigun("zombie_minigun", drum=ZOMBIE_GREEN, big_drum=True),
    "tank_gun": tank_gun,
    "sniper_rifle": sniper_rifle,
    "flamethrower": flamethrower,
}

# Where the model sits in the weapon object (which the game moves between its hip, aim and run
# poses): raised and pulled back so the slide or the receiver shows in the lower right of the view.
VIEW_OFFSET = {"pistol": (-0.09, 0.1, -0.02), "desert_pistol": (-0.09, 0.09, -0.04), "tank_gun": (-0.05, 0.04, -0.1),
               "minigun": (-0.07, 0.07, -0.05), "zombie_minigun": (-0.07, 0.07, -0.05)}
DEFAULT_VIEW_OFFSET = (-0.08, 0.085, -0.05)


def view_offset(fid):
    return list(VIEW_OFFSET.get(fid, DEFAULT_VIEW_OFFSET))


_cache = {}


def model(fid):
    if fid not in _cache:
        _cache[fid] = MODELS[fid]()
    return _cache[fid]


def model_ref(fid, part):
    return "asset:models/weapons/%s.gltf#%s" % (fid, part)


# Weapons with shop skins (tools/gen_skins.py): their frame, furniture and slide wear the weapon's
# shared skin material, so the skin chosen in the shop shows on the weapon in hand and on pickups.
SKINNED = ("pistol", "catgun", "assault_rifle", "shotgun", "tank_gun", "zombie_shotgun", "zombie_minigun",
           "machine_gun", "desert_pistol", "battle_rifle", "minigun")
SKIN_PARTS = ("frame", "furniture", "slide")


def part_material(fid, part, material):
    if fid in SKINNED and part in SKIN_PARTS:
        return "asset:materials/weapons/%s.json" % fid
    return material


def prefab(fid):
    """The scene object that shows the model: "Body" (the frame's mesh) at the view offset, with a
    child per other part named as the part with its first letter capitalised ("Slide", "Magazine",
    "Rotor", ...), each at its pivot."""
    m = model(fid)
    root = None
    children = []
    for mesh, material, pivot in m.parts:
        renderer = {"type": "MeshRenderer",
                    "fields": {"mesh": model_ref(fid, mesh.name), "material": part_material(fid, mesh.name, material)}}
        if mesh.name == "frame":
            root = renderer
            continue
        o = {"name": mesh.name.capitalize(), "components": [renderer]}
        if any(pivot):
            o["transform"] = {"position": list(pivot)}
        children.append(o)
    return {"name": "Body", "transform": {"position": view_offset(fid)}, "components": [root], "children": children}


# How the moving parts move in the weapon clips: (part, clip kind) -> position keys relative to the
# part's rest position, as (time fraction of the clip, offset).
def part_tracks(fid, kind, length):
    """Bone tracks (engine/anim: each names a child of the weapon) for its clip `kind` ("fire" or
    "reload") of `length` seconds: the slide or bolt moves back on a shot, the pump cycles, the rotor
    turns, the magazine drops out and comes back on a reload while the model tilts."""
    m = model(fid)
    names = [mesh.name for mesh, _mat, _p in m.parts]
    pivots = {mesh.name: pivot for mesh, _mat, pivot in m.parts}
    tracks = []

    def keys(pairs):
        return [{"time": round(t * length, 4), "value": [round(v, 4) for v in val]} for t, val in pairs]

    def pos_track(part, offsets):
        base = pivots[part]
        tracks.append({"bone": part.capitalize(), "positionKeys": keys(
            [(t, (base[0] + o[0], base[1] + o[1], base[2] + o[2])) for t, o in offsets])})

    if kind == "fire":
        if "slide" in names:
            pos_track("slide", [(0, (0, 0, 0)), (0.15, (0, 0, -0.03)), (0.5, (0, 0, 0))])
        if "bolt" in names and fid == "sniper_rifle":
            pos_track("bolt", [(0, (0, 0, 0)), (0.3, (0, 0, 0)), (0.5, (0, 0, -0.07)), (0.8, (0, 0, 0))])
        elif "bolt" in names:
            pos_track("bolt", [(0, (0, 0, 0)), (0.2, (0, 0, -0.025)), (0.5, (0, 0, 0))])
        if "pump" in names and "magazine" not in names:
            pos_track("pump", [(0, (0, 0, 0)), (0.4, (0, 0, 0)), (0.6, (0, 0, -0.08)), (0.85, (0, 0, 0))])
        if "rotor" in names:
            tracks.append({"bone": "Rotor", "rotationKeys": keys([(0, (0, 0, 0)), (0.5, (0, 0, 30)), (1, (0, 0, 60))])})
    elif kind == "reload":
        if "magazine" in names:
            out = (0, -0.25, -0.05) if fid != "tank_gun" else (0, -0.2, 0.25)
            pos_track("magazine", [(0, (0, 0, 0)), (0.15, (0, 0, 0)), (0.35, out), (0.6, out), (0.8, (0, 0, 0))])
        if "pump" in names:
            pos_track("pump", [(0, (0, 0, 0)), (0.85, (0, 0, 0)), (0.92, (0, 0, -0.08)), (1, (0, 0, 0))])
        if "slide" in names:
            pos_track("slide", [(0, (0, 0, 0)), (0.82, (0, 0, 0)), (0.88, (0, 0, -0.03)), (0.95, (0, 0, 0))])
        elif "bolt" in names:
            back = -0.07 if fid == "sniper_rifle" else -0.03
            pos_track("bolt", [(0, (0, 0, 0)), (0.82, (0, 0, 0)), (0.88, (0, 0, back)), (0.95, (0, 0, 0))])
        tracks.append({"bone": "Body", "rotationKeys": keys(
            [(0, (0, 0, 0)), (0.15, (-12, 0, 25)), (0.85, (-12, 0, 25)), (1, (0, 0, 0))])})
    return tracks
