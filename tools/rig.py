"""The shared character rig: a segmented low-poly humanoid on a Mixamo-named skeleton, its keyframe
clips and its animator controller. Generators import it (python3 standard library only):

    import rig
    look = rig.Look(name="soldier_a", uniform=(0.33, 0.38, 0.24), helmet="helmet")
    prefab = rig.character(look, root_components=[...], bone_components=rig.hit_boxes())
    for rel, data in rig.clip_files().items(): write(rel, data)
    write(rig.CONTROLLER, rig.controller())

Every bone is an object named "mixamorig:<Bone>" (the head is exactly "mixamorig:Head"); its mesh is
a child object "<Bone>Mesh" with a primitive MeshRenderer, so bones keep scale 1 and colliders on a
bone line up with the bone. The bones hang under a child "Armature" of the root that carries the
look's size scale, so one set of clips fits every size. No skinning: a pose is local rotations of
the bones (and the hips height). The rest pose stands upright at the origin facing +z, arms hanging.
"""
import math

CLIP_DIR = "characters/clips"
CONTROLLER = "animators/character.json"
MATERIAL_DIR = "characters/materials"

# Skeleton: name, parent, local offset at scale 1 (metres; +x is the character's right).
BONES = [
    ("Hips", None, (0.0, 0.98, 0.0)),
    ("Spine", "Hips", (0.0, 0.10, 0.0)),
    ("Spine1", "Spine", (0.0, 0.12, 0.0)),
    ("Spine2", "Spine1", (0.0, 0.16, 0.0)),
    ("Neck", "Spine2", (0.0, 0.16, 0.0)),
    ("Head", "Neck", (0.0, 0.08, 0.0)),
    ("LeftShoulder", "Spine2", (-0.07, 0.10, 0.0)),
    ("LeftArm", "LeftShoulder", (-0.13, 0.0, 0.0)),
    ("LeftForeArm", "LeftArm", (0.0, -0.28, 0.0)),
    ("LeftHand", "LeftForeArm", (0.0, -0.26, 0.0)),
    ("RightShoulder", "Spine2", (0.07, 0.10, 0.0)),
    ("RightArm", "RightShoulder", (0.13, 0.0, 0.0)),
    ("RightForeArm", "RightArm", (0.0, -0.28, 0.0)),
    ("RightHand", "RightForeArm", (0.0, -0.26, 0.0)),
    ("LeftUpLeg", "Hips", (-0.10, -0.06, 0.0)),
    ("LeftLeg", "LeftUpLeg", (0.0, -0.42, 0.0)),
    ("LeftFoot", "LeftLeg", (0.0, -0.42, 0.0)),
    ("RightUpLeg", "Hips", (0.10, -0.06, 0.0)),
    ("RightLeg", "RightUpLeg", (0.0, -0.42, 0.0)),
    ("RightFoot", "RightLeg", (0.0, -0.42, 0.0)),
]
BONE_NAMES = ["mixamorig:" + b[0] for b in BONES]
HEAD = "mixamorig:Head"

# Segment per bone: primitive, size, centre (local to the bone), colour slot of the look.
SEGMENTS = {
    "Hips": ("cube", (0.34, 0.16, 0.22), (0.0, 0.0, 0.0), "pants"),
    "Spine": ("cube", (0.31, 0.14, 0.20), (0.0, 0.06, 0.0), "uniform"),
    "Spine1": ("cube", (0.36, 0.18, 0.22), (0.0, 0.08, 0.0), "uniform"),
    "Spine2": ("cube", (0.40, 0.20, 0.24), (0.0, 0.08, 0.0), "uniform"),
    "Neck": ("cylinder", (0.10, 0.05, 0.10), (0.0, 0.04, 0.0), "skin"),
    "Head": ("cube", (0.21, 0.24, 0.23), (0.0, 0.12, 0.01), "skin"),
    "LeftShoulder": ("cube", (0.14, 0.09, 0.14), (-0.06, 0.0, 0.0), "uniform"),
    "RightShoulder": ("cube", (0.14, 0.09, 0.14), (0.06, 0.0, 0.0), "uniform"),
    "LeftArm": ("cube", (0.10, 0.28, 0.11), (0.0, -0.14, 0.0), "uniform"),
    "RightArm": ("cube", (0.10, 0.28, 0.11), (0.0, -0.14, 0.0), "uniform"),
    "LeftForeArm": ("cube", (0.09, 0.26, 0.09), (0.0, -0.13, 0.0), "uniform"),
    "RightForeArm": ("cube", (0.09, 0.26, 0.09), (0.0, -0.13, 0.0), "uniform"),
    "LeftHand": ("cube", (0.08, 0.11, 0.05), (0.0, -0.05, 0.0), "gloves"),
    "RightHand": ("cube", (0.08, 0.11, 0.05), (0.0, -0.05, 0.0), "gloves"),
    "LeftUpLeg": ("cube", (0.15, 0.42, 0.16), (0.0, -0.21, 0.0), "pants"),
    "RightUpLeg": ("cube", (0.15, 0.42, 0.16), (0.0, -0.21, 0.0), "pants"),
    "LeftLeg": ("cube", (0.13, 0.40, 0.14), (0.0, -0.20, 0.0), "pants"),
    "RightLeg": ("cube", (0.13, 0.40, 0.14), (0.0, -0.20, 0.0), "pants"),
    "LeftFoot": ("cube", (0.13, 0.09, 0.27), (0.0, -0.035, 0.05), "boots"),
    "RightFoot": ("cube", (0.13, 0.09, 0.27), (0.0, -0.035, 0.05), "boots"),
}

# Hit boxes: bone -> (collider size, centre, damage multiplier). The head box is the head shot.
HIT_BOXES = {
    "Head": ((0.26, 0.30, 0.28), (0.0, 0.12, 0.01), 3.0),
    "Spine2": ((0.42, 0.24, 0.26), (0.0, 0.08, 0.0), 1.0),
    "Spine1": ((0.38, 0.20, 0.24), (0.0, 0.08, 0.0), 1.0),
    "Hips": ((0.36, 0.24, 0.24), (0.0, 0.0, 0.0), 1.0),
    "LeftArm": ((0.12, 0.30, 0.13), (0.0, -0.14, 0.0), 0.75),
    "RightArm": ((0.12, 0.30, 0.13), (0.0, -0.14, 0.0), 0.75),
    "LeftForeArm": ((0.11, 0.28, 0.11), (0.0, -0.13, 0.0), 0.75),
    "RightForeArm": ((0.11, 0.28, 0.11), (0.0, -0.13, 0.0), 0.75),
    "LeftUpLeg": ((0.17, 0.44, 0.18), (0.0, -0.21, 0.0), 0.75),
    "RightUpLeg": ((0.17, 0.44, 0.18), (0.0, -0.21, 0.0), 0.75),
    "LeftLeg": ((0.15, 0.42, 0.16), (0.0, -0.20, 0.0), 0.75),
    "RightLeg": ((0.15, 0.42, 0.16), (0.0, -0.20, 0.0), 0.75),
}
HIT_BOX_LAYER = 14

# Guns held in the right hand: body length, body thickness, barrel length, colour.
GUNS = {
    "pistol": (0.20, 0.05, 0.06, (0.12, 0.12, 0.13)),
    "rifle": (0.55, 0.07, 0.20, (0.10, 0.10, 0.11)),
    "heavy": (0.75, 0.12, 0.30, (0.16, 0.16, 0.15)),
}


class Look:
    """A compact description of one character's appearance.

    Colours are (r, g, b) in 0..1. helmet: "helmet", "cap", "beret" or "none". vest: a colour for a
    plate carrier over the chest, or None. scale: the whole body (1 = 1.8 m). gun: a key of GUNS or
    None for empty hands.
    """

    def __init__(self, name, skin=(0.80, 0.62, 0.47), uniform=(0.33, 0.38, 0.24), pants=None,
                 boots=(0.15, 0.12, 0.10), gloves=(0.18, 0.16, 0.14), helmet="helmet", helmet_colour=None,
                 vest=None, scale=1.0, gun="rifle"):
        self.name = name
        self.colours = {
            "skin": tuple(skin),
            "uniform": tuple(uniform),
            "pants": tuple(pants if pants is not None else uniform),
            "boots": tuple(boots),
            "gloves": tuple(gloves),
            "helmet": tuple(helmet_colour if helmet_colour is not None else uniform),
            "vest": tuple(vest) if vest is not None else None,
        }
        self.helmet = helmet
        self.vest = vest is not None
        self.scale = float(scale)
        self.gun = gun


def r4(v):
    """Rounded for stable, short files."""
    if isinstance(v, (list, tuple)):
        return [r4(x) for x in v]
    x = round(float(v), 4)
    return 0.0 if x == 0 else x


def material_ref(look, slot):
    return "asset:%s/%s_%s.json" % (MATERIAL_DIR, look.name, slot)


def material_files(look):
    """{relative path: material json} for every colour slot the look uses."""
    out = {}
    for slot, colour in sorted(look.colours.items()):
        if colour is None:
            continue
        out["%s/%s_%s.json" % (MATERIAL_DIR, look.name, slot)] = {
            "shader": "Standard", "color": r4(list(colour) + [1.0])}
    return out


def _obj(name, components=(), children=(), pos=None, rot=None, scale=None, **extra):
    o = {"name": name}
    o.update(extra)
    t = {}
    if pos is not None:
        t["position"] = r4(pos)
    if rot is not None:
        t["rotation"] = r4(rot)
    if scale is not None:
        t["scale"] = r4(scale)
    if t:
        o["transform"] = t
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def _comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def _mesh(name, shape, size, centre, material, s):
    return _obj(name, [_comp("MeshRenderer", mesh=shape, material=material)],
                pos=[c * s for c in centre], scale=[x * s for x in size])


def hit_boxes(head_multiplier=None):
    """A bone_components function: a box collider and a HitBox on the bones of HIT_BOXES."""
    def add(bone, s):
        if bone not in HIT_BOXES:
            return [], {}
        size, centre, mult = HIT_BOXES[bone]
        if bone == "Head" and head_multiplier is not None:
            mult = head_multiplier
        comps = [_comp("BoxCollider", size=r4([x * s for x in size]), center=r4([c * s for c in centre])),
                 _comp("HitBox", damageMultiplier=mult, isHead=(bone == "Head"))]
        return comps, {"tag": "HitBox", "layer": HIT_BOX_LAYER}
    return add


def gun_object(kind, look, s):
    """The gun in the right hand, barrel along the forearm (forward once the arm is raised); its
    child "Muzzle" is where shots leave."""
    length, thick, barrel, _colour = GUNS[kind]
    mat = material_ref(look, "gun")
    children = [
        _mesh("GunBody", "cube", (thick, thick * 1.6, length), (0, 0, length * 0.35), mat, s),
        _mesh("GunBarrel", "cylinder", (thick * 0.45, barrel * 0.5, thick * 0.45),
              (0, thick * 0.2, length * 0.35 + length * 0.5 + barrel * 0.5), mat, s),
        _mesh("GunGrip", "cube", (thick * 0.8, thick * 2.0, thick * 0.9), (0, -thick * 1.2, 0), mat, s),
        _obj("Muzzle", pos=[0, thick * 0.2 * s, (length * 0.85 + barrel + 0.02) * s], children=[
            _obj("MuzzleFlash", [_comp("MeshRenderer", mesh="quad", material="asset:%s/muzzle_flash.json" % MATERIAL_DIR)],
                 scale=[0.18, 0.18, 0.18], active=False)]),
    ]
    # Grip in the palm, barrel down the hand's -y (forward when the arm points forward).
    return _obj("Gun", children=children, pos=[0, -0.07 * s, 0.02 * s], rot=[90, 0, 0])


def _headgear(look, s):
    mat = material_ref(look, "helmet")
    if look.helmet == "helmet":
        return [_mesh("Helmet", "sphere", (0.27, 0.17, 0.29), (0, 0.21, 0.005), mat, s),
                _mesh("HelmetRim", "cylinder", (0.29, 0.012, 0.31), (0, 0.18, 0.005), mat, s)]
    if look.helmet == "cap":
        return [_mesh("Cap", "cylinder", (0.23, 0.04, 0.24), (0, 0.245, 0.0), mat, s),
                _mesh("CapPeak", "cube", (0.18, 0.015, 0.09), (0, 0.23, 0.14), mat, s)]
    if look.helmet == "beret":
        return [_mesh("Beret", "sphere", (0.24, 0.07, 0.25), (0.02, 0.25, -0.01), mat, s)]
    return []


def character(look, root_components=(), bone_components=None, root_name=None, root_extra=None):
    """The prefab object tree of one character.

    root_components: components of the root object (the character's own scripts).
    bone_components(bone, scale) -> (components, extra object keys) adds per-bone parts, such as
    hit_boxes(). Returns the root object dict (rest pose; the animator poses it).
    """
    s = 1.0  # sizes inside the armature; the armature carries look.scale
    nodes = {}
    for name, parent, offset in BONES:
        comps, extra = bone_components(name, s) if bone_components else ([], {})
        children = []
        shape, size, centre, slot = SEGMENTS[name]
        if slot == "uniform" and name == "Spine2" and look.vest:
            slot = "vest"
        children.append(_mesh(name + "Mesh", shape, size, centre, material_ref(look, slot), s))
        if name == "Spine2" and look.vest:
            children.append(_mesh("VestPlate", "cube", (0.30, 0.22, 0.05), (0, 0.06, 0.13),
                                  material_ref(look, "vest"), s))
        if name == "Head":
            children += _headgear(look, s)
            children.append(_mesh("Eyes", "cube", (0.15, 0.03, 0.01), (0, 0.14, 0.125), material_ref(look, "boots"), s))
        if name == "RightHand" and look.gun:
            children.append(gun_object(look.gun, look, s))
        node = _obj("mixamorig:" + name, comps, pos=[o * s for o in offset], **extra)
        node["children"] = children
        nodes[name] = node
    for name, parent, _ in BONES:
        if parent:
            nodes[parent]["children"].append(nodes[name])
    armature = _obj("Armature", children=[nodes["Hips"]], scale=[look.scale] * 3 if look.scale != 1 else None)
    root = _obj(root_name or look.name, list(root_components), [armature], **(root_extra or {}))
    return root


def look_materials(look):
    files = material_files(look)
    files["%s/muzzle_flash.json" % MATERIAL_DIR] = {"shader": "Unlit", "color": [1.0, 0.9137, 0.6588, 1.0]}
    if look.gun:
        files["%s/%s_gun.json" % (MATERIAL_DIR, look.name)] = {
            "shader": "Standard", "color": r4(list(GUNS[look.gun][3]) + [1.0])}
    return files


# ---- clips -----------------------------------------------------------------------------------------

# Aiming: the right arm forward with the gun, the left hand under the fore-end.
AIM_ARMS = {
    "RightArm": (-82, -8, 0), "RightForeArm": (-8, 0, 0), "RightHand": (0, 0, 0),
    "LeftArm": (-70, 38, 0), "LeftForeArm": (-30, 0, 0),
}
HANG_ARMS = {"RightArm": (-14, 0, 4), "RightForeArm": (-30, 0, 0), "LeftArm": (-6, 0, -4), "LeftForeArm": (-12, 0, 0)}


def _pose(**bones):
    return {k: tuple(v) for k, v in bones.items()}


def _merge(*poses):
    out = {}
    for p in poses:
        out.update(p)
    return out


def _cycle(length, frames):
    """frames: list of (normalized time, pose dict); returns {bone: [(seconds, euler)]}."""
    bones = sorted({b for _, p in frames for b in p})
    tracks = {}
    for b in bones:
        keys = []
        last = (0, 0, 0)
        for t, p in frames:
            v = p.get(b, last)
            keys.append((t * length, v))
            last = v
        tracks[b] = keys
    return tracks


def _walk_frames(stride, bend, lift, arms):
    """A two-step cycle; stride is the thigh swing in degrees."""
    def leg(phase):
        swing = stride * math.cos(phase)
        knee = bend * max(0.0, math.sin(phase)) + 5
        return (-swing, knee)
    frames = []
    for i in range(5):
        ph = i / 4.0 * 2 * math.pi
        ls, lk = leg(ph)
        rs, rk = leg(ph + math.pi)
        p = {
            "LeftUpLeg": (ls, 0, 0), "LeftLeg": (lk, 0, 0), "LeftFoot": (-lk * 0.3, 0, 0),
            "RightUpLeg": (rs, 0, 0), "RightLeg": (rk, 0, 0), "RightFoot": (-rk * 0.3, 0, 0),
            "Spine": (lift, 0, 0), "Spine1": (0, 4 * math.cos(ph), 0),
        }
        p.update(arms)
        frames.append((i / 4.0, p))
    return frames


def clips():
    """{clip name: (length seconds, {bone: [(time, euler degrees)]}, hips height keys or None)}."""
    idle_base = _merge({"Spine": (2, 0, 0), "Neck": (0, 0, 0)}, HANG_ARMS)
    out = {}
    out["idle"] = (2.0, _cycle(2.0, [(0, _merge(idle_base, {"Spine1": (1, 0, 0)})),
                                     (0.5, _merge(idle_base, {"Spine1": (3, 0, 0), "Neck": (-2, 0, 0)})),
                                     (1, _merge(idle_base, {"Spine1": (1, 0, 0)}))]), None)
    out["walk"] = (1.0, _cycle(1.0, _walk_frames(24, 30, 4, HANG_ARMS)), None)
    out["run"] = (0.7, _cycle(0.7, _walk_frames(40, 60, 14, _merge(AIM_ARMS, {"RightArm": (-60, -8, 0), "LeftArm": (-55, 35, 0)}))), None)
    aim = _merge({"Spine": (4, 0, 0), "Spine1": (0, -6, 0), "Neck": (0, 6, 0),
                  "LeftUpLeg": (-8, 0, 0), "LeftLeg": (10, 0, 0), "RightUpLeg": (6, 0, 0), "RightLeg": (6, 0, 0)},
                 AIM_ARMS)
    out["aim"] = (1.5, _cycle(1.5, [(0, aim), (0.5, _merge(aim, {"Spine1": (1, -6, 0)})), (1, aim)]), None)
    kick = _merge(aim, {"RightArm": (-92, -8, 0), "LeftArm": (-78, 38, 0), "Spine1": (-3, -6, 0)})
    out["fire"] = (0.2, _cycle(0.2, [(0, aim), (0.25, kick), (1, aim)]), None)
    low = _merge(aim, {"RightArm": (-30, -20, 0), "RightForeArm": (-70, 0, 0), "LeftArm": (-40, 30, 0),
                       "LeftForeArm": (-90, 0, 0), "Neck": (18, 0, 0)})
    out["reload"] = (1.8, _cycle(1.8, [(0, aim), (0.2, low), (0.45, _merge(low, {"LeftForeArm": (-110, 0, 0)})),
                                       (0.7, low), (1, aim)]), None)
    hit = _merge(aim, {"Spine": (-12, 0, 0), "Spine1": (-10, 10, 0), "Neck": (-15, 0, 0), "RightArm": (-50, -8, 0)})
    out["hit"] = (0.4, _cycle(0.4, [(0, aim), (0.3, hit), (1, aim)]), None)
    crouch = _merge(aim, {"LeftUpLeg": (-80, 0, 0), "LeftLeg": (110, 0, 0), "LeftFoot": (-30, 0, 0),
                          "RightUpLeg": (-20, 0, 0), "RightLeg": (100, 0, 0), "RightFoot": (10, 0, 0),
                          "Spine": (20, 0, 0), "Spine1": (-4, -6, 0)})
    out["crouch"] = (1.0, _cycle(1.0, [(0, crouch), (1, crouch)]), [(0.0, 0.62), (1.0, 0.62)])
    # Deaths: the body falls back (1) or forward (2) and stays down; the hips drop to the floor.
    d1 = _merge({"Spine": (-30, 0, 0), "Spine1": (-20, 0, 0), "Neck": (-20, 0, 0),
                 "RightArm": (-160, -10, 20), "LeftArm": (-150, 10, -20),
                 "LeftUpLeg": (-20, 0, 0), "LeftLeg": (30, 0, 0), "RightUpLeg": (-5, 0, 0), "RightLeg": (10, 0, 0)})
    out["death1"] = (1.2, _cycle(1.2, [(0, aim), (0.3, _merge(aim, {"Spine": (-20, 0, 0), "LeftLeg": (40, 0, 0)})), (1, d1)]),
                     [(0.0, 0.98), (0.5, 0.6), (1.2, 0.14)])
    d2 = _merge({"Spine": (40, 0, 0), "Spine1": (20, 0, 0), "Neck": (10, 0, 0),
                 "RightArm": (-120, 0, 10), "LeftArm": (-120, 0, -10), "RightForeArm": (-10, 0, 0),
                 "LeftUpLeg": (10, 0, 0), "LeftLeg": (15, 0, 0), "RightUpLeg": (0, 0, 0), "RightLeg": (5, 0, 0)})
    out["death2"] = (1.4, _cycle(1.4, [(0, aim), (0.4, _merge(aim, {"LeftUpLeg": (-40, 0, 0), "LeftLeg": (70, 0, 0), "Spine": (20, 0, 0)})),
                                       (1, d2)]),
                     [(0.0, 0.98), (0.56, 0.7), (1.4, 0.16)])
    return out


# Whole-body turn of each death, keyed on the hips (falling back / forward).
DEATH_HIPS = {"death1": [(0.0, (0, 0, 0)), (1.0, (-85, 0, 0))], "death2": [(0.0, (0, 0, 0)), (1.0, (85, 0, 0))]}
CLIP_NAMES = ["idle", "walk", "run", "aim", "fire", "reload", "hit", "crouch", "death1", "death2"]


def clip_ref(name):
    return "asset:%s/%s.json" % (CLIP_DIR, name)


def clip_files():
    """{relative path: AnimationClip json} for every clip of the rig."""
    out = {}
    for name, (length, tracks, hips_height) in clips().items():
        data = {"name": name, "length": length, "wrapMode": "Once" if name.startswith("death") else "Loop",
                "tracks": []}
        hips = {"bone": "mixamorig:Hips"}
        if hips_height:
            hips["positionKeys"] = [{"time": r4(t), "value": r4([0, h, 0])} for t, h in hips_height]
        if name in DEATH_HIPS:
            hips["rotationKeys"] = [{"time": r4(u * length), "value": r4(v)} for u, v in DEATH_HIPS[name]]
        else:
            hips["rotationKeys"] = [{"time": 0.0, "value": [0.0, 0.0, 0.0]}]
            if not hips_height:
                hips["positionKeys"] = [{"time": 0.0, "value": [0.0, 0.98, 0.0]}]
        data["tracks"].append(hips)
        for bone in sorted(tracks):
            data["tracks"].append({"bone": "mixamorig:" + bone,
                                   "rotationKeys": [{"time": r4(t), "value": r4(v)} for t, v in tracks[bone]]})
        out["%s/%s.json" % (CLIP_DIR, name)] = data
    return out


def controller():
    """The animator controller shared by every rigged character.

    Parameters: Speed (float, m/s), Aim, Crouch, Dead (bools), Fire, Reload, Hit (triggers),
    DeathID (int, 1 or 2). States are the clip names with a capital (Idle, Walk, Run, Aim, Fire,
    Reload, Hit, Crouch, Death1, Death2).
    """
    lengths = {name: v[0] for name, v in clips().items()}

    def state(name, loop):
        return {"name": name.capitalize(), "length": lengths[name], "loop": loop, "motion": clip_ref(name)}

    def cond(param, mode, threshold=None):
        c = {"param": param, "mode": mode}
        if threshold is not None:
            c["threshold"] = threshold
        return c

    alive = cond("Dead", "IfNot")
    tr = [
        {"from": "Any", "to": "Death1", "conditions": [cond("Dead", "If"), cond("DeathID", "NotEqual", 2)],
         "duration": 0.15, "canTransitionToSelf": False},
        {"from": "Any", "to": "Death2", "conditions": [cond("Dead", "If"), cond("DeathID", "Equals", 2)],
         "duration": 0.15, "canTransitionToSelf": False},
        {"from": "Any", "to": "Hit", "conditions": [cond("Hit", "If"), alive], "duration": 0.05},
        {"from": "Any", "to": "Reload", "conditions": [cond("Reload", "If"), alive], "duration": 0.15,
         "canTransitionToSelf": False},
        {"from": "Idle", "to": "Aim", "conditions": [cond("Aim", "If")], "duration": 0.2},
        {"from": "Walk", "to": "Aim", "conditions": [cond("Aim", "If"), cond("Speed", "Less", 0.1)], "duration": 0.2},
        {"from": "Run", "to": "Aim", "conditions": [cond("Aim", "If"), cond("Speed", "Less", 0.1)], "duration": 0.2},
        {"from": "Idle", "to": "Walk", "conditions": [cond("Speed", "Greater", 0.1)], "duration": 0.2},
        {"from": "Aim", "to": "Walk", "conditions": [cond("Speed", "Greater", 0.1), cond("Speed", "Less", 2.5)],
         "duration": 0.2},
        {"from": "Aim", "to": "Run", "conditions": [cond("Speed", "Greater", 2.5)], "duration": 0.2},
        {"from": "Walk", "to": "Run", "conditions": [cond("Speed", "Greater", 2.5)], "duration": 0.2},
        {"from": "Run", "to": "Walk", "conditions": [cond("Speed", "Less", 2.5)], "duration": 0.2},
        {"from": "Walk", "to": "Idle", "conditions": [cond("Speed", "Less", 0.1), cond("Aim", "IfNot")], "duration": 0.2},
        {"from": "Aim", "to": "Idle", "conditions": [cond("Aim", "IfNot")], "duration": 0.3},
        {"from": "Aim", "to": "Crouch", "conditions": [cond("Crouch", "If")], "duration": 0.25},
        {"from": "Crouch", "to": "Aim", "conditions": [cond("Crouch", "IfNot")], "duration": 0.25},
        {"from": "Aim", "to": "Fire", "conditions": [cond("Fire", "If")], "duration": 0.02},
        {"from": "Crouch", "to": "Fire", "conditions": [cond("Fire", "If")], "duration": 0.02},
        {"from": "Fire", "to": "Aim", "exitTime": 1, "duration": 0.05},
        {"from": "Reload", "to": "Aim", "exitTime": 1, "duration": 0.15},
        {"from": "Hit", "to": "Aim", "exitTime": 1, "duration": 0.1},
    ]
    return {
        "parameters": [
            {"name": "Speed", "type": "Float", "default": 0},
            {"name": "Aim", "type": "Bool"},
            {"name": "Crouch", "type": "Bool"},
            {"name": "Dead", "type": "Bool"},
            {"name": "Fire", "type": "Trigger"},
            {"name": "Reload", "type": "Trigger"},
            {"name": "Hit", "type": "Trigger"},
            {"name": "DeathID", "type": "Int", "default": 1},
        ],
        "defaultState": "Idle",
        "states": [state("idle", True), state("walk", True), state("run", True), state("aim", True),
                   state("fire", False), state("reload", False), state("hit", False), state("crouch", True),
                   state("death1", False), state("death2", False)],
        "transitions": tr,
    }
