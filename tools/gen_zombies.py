#!/usr/bin/env python3
"""Writes the zombies on the shared character rig (tools/rig.py) and their test yard:

- content/characters/zombies/clips/: idle, walk, run, crawl, attack, three hits, eat, stand up,
  turns, vault/jump/climb and two deaths;
- content/animators/zombie.json and zombie_crawler.json (the crawler crawls where others walk),
  with the animator-state hooks of the zombie AI on their states;
- content/characters/zombies/materials/: the look materials (skin, torn clothes, blood);
- content/prefabs/zombies/<look>.json: a whole zombie (agent, animator, sounds, kinematic root
  body, capsule, VorkaZombieStateManager) with a ragdoll on its bones (bodies, colliders, joints);
- content/prefabs/zombies/yard_zombies.json and content/scenes/zombie_yard.json: a yard of free
  zombies that idle, patrol, notice the player, climb and jump over off-mesh links, eat and fight.

Run from anywhere: python3 tools/gen_zombies.py [--out DIR]. Deterministic; the test
generator.gen_zombies checks that the checked-in files match the output.
"""
import argparse
import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

CLIP_DIR = "characters/zombies/clips"
MATERIAL_DIR = "characters/zombies/materials"
CONTROLLER = "animators/zombie.json"
CRAWLER_CONTROLLER = "animators/zombie_crawler.json"

ZOMBIE_LAYER = 13
GROUND_LAYER = 0
OBSTACLE_LAYER = 1
PLAYER_LAYER = 8
FOOD_LAYER = 9
IGNORE_RAYCAST = 2
# What the player's shots hit: not the player, food, waypoints, the zombies' sight spheres or the
# awareness triggers.
SHOT_MASK = ~((1 << 2) | (1 << PLAYER_LAYER) | (1 << FOOD_LAYER) | (1 << 11) | (1 << 12))

r4 = rig.r4


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


# ---- clips -----------------------------------------------------------------------------------------

REACH = {"RightArm": (-78, 6, 0), "RightForeArm": (-12, 0, 0), "LeftArm": (-74, -6, 0), "LeftForeArm": (-16, 0, 0)}
SLUMP = {"Spine": (14, 0, 0), "Spine1": (6, 0, 4), "Neck": (-8, 0, 10), "Head": (0, 0, 14)}


def _m(*poses):
    out = {}
    for p in poses:
        out.update(p)
    return out


def _frames(pairs):
    return rig._cycle(1.0, pairs)


def _scaled(length, pairs):
    return rig._cycle(length, pairs)


def clips():
    """{name: (length, loop, {bone: [(t, euler)]}, hips position keys, hips rotation keys)}."""
    out = {}
    hang = {"RightArm": (-10, 0, 6), "RightForeArm": (-20, 0, 0), "LeftArm": (-4, 0, -6), "LeftForeArm": (-10, 0, 0)}
    idle = _m(SLUMP, hang)
    out["idle"] = (2.4, True, _scaled(2.4, [(0, idle), (0.5, _m(idle, {"Spine1": (10, 4, 6), "Head": (6, 0, 18),
                                                                        "RightArm": (-16, 0, 8)})), (1, idle)]),
                   [(0, 0.95)], None)
    walk = rig._walk_frames(18, 26, 16, REACH)
    for i, (t, p) in enumerate(walk):
        p.update({"Neck": (-10, 0, 8), "Head": (0, 0, 12)})
        p["Spine1"] = (6, 6 * (1 if i % 2 else -1), 4)
    out["walk"] = (1.3, True, rig._cycle(1.3, walk), [(0, 0.95)], None)
    run_arms = {"RightArm": (-95, 10, 0), "RightForeArm": (-25, 0, 0), "LeftArm": (-90, -10, 0), "LeftForeArm": (-25, 0, 0)}
    run = rig._walk_frames(42, 70, 28, run_arms)
    for _, p in run:
        p.update({"Neck": (-18, 0, 0), "Head": (-6, 0, 0)})
    out["run"] = (0.65, True, rig._cycle(0.65, run), [(0, 0.9)], None)
    # Crawling: the body near the ground, arms dragging it forward in turn, legs trailing.
    crawl = []
    for i in range(5):
        s = 1 if i % 2 == 0 else -1
        crawl.append((i / 4.0, {
            "Spine": (-10, 0, 0), "Neck": (-55, 0, 0), "Head": (-20, 0, 0),
            "RightArm": (-150 + 30 * s, 0, 10), "RightForeArm": (-10 - 20 * s, 0, 0),
            "LeftArm": (-150 - 30 * s, 0, -10), "LeftForeArm": (-10 + 20 * s, 0, 0),
            "LeftUpLeg": (-10 + 8 * s, 0, -6), "LeftLeg": (20, 0, 0), "RightUpLeg": (-10 - 8 * s, 0, 6), "RightLeg": (20, 0, 0)}))
    out["crawl"] = (1.6, True, rig._cycle(1.6, crawl), [(0, 0.3)], [(0, (80, 0, 0))])
    raised = {"RightArm": (-165, 0, 10), "RightForeArm": (-30, 0, 0), "LeftArm": (-160, 0, -10), "LeftForeArm": (-30, 0, 0),
              "Spine": (-6, 0, 0)}
    swipe = {"RightArm": (-40, 0, 0), "RightForeArm": (-5, 0, 0), "LeftArm": (-35, 0, 0), "LeftForeArm": (-5, 0, 0),
             "Spine": (30, 0, 0), "Spine1": (14, 0, 0), "Neck": (-20, 0, 0)}
    base = _m(SLUMP, REACH)
    out["attack"] = (1.2, False, _scaled(1.2, [(0, base), (0.3, _m(base, raised)), (0.45, _m(base, swipe)),
                                               (0.75, _m(base, swipe)), (1, base)]), [(0, 0.95)], None)
    hits = {
        "hit1": {"Spine": (-22, 0, 0), "Spine1": (-12, 0, 0), "Neck": (-20, 0, 0), "RightArm": (-30, 0, 30), "LeftArm": (-30, 0, -30)},
        "hit2": {"Spine": (-8, 25, 0), "Spine1": (-6, 20, 0), "Head": (0, 20, 20), "LeftArm": (-60, 0, -40)},
        "hit3": {"Spine": (-8, -25, 0), "Spine1": (-6, -20, 0), "Head": (0, -20, -20), "RightArm": (-60, 0, 40)},
    }
    for name, pose in hits.items():
        out[name] = (0.8, False, _scaled(0.8, [(0, base), (0.25, _m(base, pose)), (1, base)]), [(0, 0.95)], None)
    kneel = {"LeftUpLeg": (-95, 0, -8), "LeftLeg": (125, 0, 0), "LeftFoot": (-20, 0, 0),
             "RightUpLeg": (-70, 0, 8), "RightLeg": (120, 0, 0), "RightFoot": (-30, 0, 0),
             "Spine": (45, 0, 0), "Spine1": (15, 0, 0), "RightArm": (-70, 0, 10), "RightForeArm": (-50, 0, 0),
             "LeftArm": (-65, 0, -10), "LeftForeArm": (-55, 0, 0)}
    out["eat"] = (1.4, True, _scaled(1.4, [(0, _m(kneel, {"Neck": (20, 0, 0)})), (0.5, _m(kneel, {"Neck": (40, 0, 8), "Head": (15, 0, 0)})),
                                           (1, _m(kneel, {"Neck": (20, 0, 0)}))]), [(0, 0.5)], None)
    lying = {"Spine": (0, 0, 0), "RightArm": (-170, 0, 20), "LeftArm": (-170, 0, -20)}
    out["standup"] = (3.5, False, _scaled(3.5, [(0, lying), (0.35, _m(kneel, {"Spine": (70, 0, 0)})), (0.7, kneel), (1, idle)]),
                      [(0, 0.15), (1.2, 0.4), (2.4, 0.5), (3.5, 0.95)], [(0, (-85, 0, 0)), (1.2, (20, 0, 0)), (3.5, (0, 0, 0))])
    for name, yaw in (("turnleft", -40), ("turnright", 40)):
        out[name] = (0.7, False, _scaled(0.7, [(0, base), (0.5, _m(base, {"Spine1": (6, yaw * 0.5, 4), "Head": (0, yaw * 0.6, 12)})),
                                               (1, base)]), [(0, 0.95)], [(0, (0, 0, 0)), (0.35, (0, yaw, 0)), (0.7, (0, 0, 0))])
    tuck = {"LeftUpLeg": (-70, 0, 0), "LeftLeg": (90, 0, 0), "RightUpLeg": (-60, 0, 0), "RightLeg": (80, 0, 0),
            "RightArm": (-120, 0, 20), "LeftArm": (-120, 0, -20)}
    out["jump"] = (1.0, False, _scaled(1.0, [(0, base), (0.3, _m(base, tuck)), (0.8, _m(base, tuck)), (1, base)]), [(0, 0.95)], None)
    out["vault"] = (1.0, False, _scaled(1.0, [(0, base), (0.4, _m(base, tuck, {"Spine": (40, 0, 0)})), (1, base)]), [(0, 0.95)], None)
    reach_up = {"RightArm": (-175, 0, 10), "LeftArm": (-175, 0, -10), "Spine": (-5, 0, 0)}
    pull = _m(tuck, {"RightArm": (-100, 0, 10), "LeftArm": (-100, 0, -10), "Spine": (35, 0, 0)})
    out["climb"] = (1.2, False, _scaled(1.2, [(0, base), (0.3, _m(base, reach_up)), (0.7, _m(base, pull)), (1, base)]), [(0, 0.95)], None)
    d1 = {"Spine": (-30, 0, 0), "Spine1": (-20, 0, 0), "Neck": (-20, 0, 0), "RightArm": (-160, -10, 20), "LeftArm": (-150, 10, -20),
          "LeftUpLeg": (-20, 0, 0), "LeftLeg": (30, 0, 0), "RightUpLeg": (-5, 0, 0), "RightLeg": (10, 0, 0)}
    out["death1"] = (1.2, False, _scaled(1.2, [(0, base), (0.3, _m(base, {"Spine": (-20, 0, 0), "LeftLeg": (40, 0, 0)})), (1, d1)]),
                     [(0.0, 0.95), (0.5, 0.6), (1.2, 0.14)], [(0, (0, 0, 0)), (1.2, (-85, 0, 0))])
    d2 = {"Spine": (40, 0, 0), "Spine1": (20, 0, 0), "Neck": (10, 0, 0), "RightArm": (-120, 0, 10), "LeftArm": (-120, 0, -10),
          "LeftUpLeg": (10, 0, 0), "LeftLeg": (15, 0, 0)}
    out["death2"] = (1.4, False, _scaled(1.4, [(0, base), (0.4, _m(base, {"LeftUpLeg": (-40, 0, 0), "LeftLeg": (70, 0, 0), "Spine": (20, 0, 0)})),
                                               (1, d2)]),
                     [(0.0, 0.95), (0.56, 0.7), (1.4, 0.16)], [(0, (0, 0, 0)), (1.4, (85, 0, 0))])
    return out


def clip_ref(name):
    return "asset:%s/%s.json" % (CLIP_DIR, name)


def clip_files():
    out = {}
    for name, (length, loop, tracks, hips_pos, hips_rot) in clips().items():
        hips = {"bone": "mixamorig:Hips",
                "rotationKeys": [{"time": r4(t), "value": r4(v)} for t, v in (hips_rot or [(0, (0, 0, 0))])],
                "positionKeys": [{"time": r4(t), "value": r4([0, h, 0])} for t, h in hips_pos]}
        data = {"name": name, "length": length, "wrapMode": "Loop" if loop else "Once", "tracks": [hips]}
        for bone in sorted(tracks):
            data["tracks"].append({"bone": "mixamorig:" + bone,
                                   "rotationKeys": [{"time": r4(t), "value": r4(v)} for t, v in tracks[bone]]})
        out["%s/%s.json" % (CLIP_DIR, name)] = data
    return out


def controller(crawler=False):
    """The zombie animator: the parameters the AI drives and its state hooks."""
    c = clips()

    def state(name, clip, loop=None, hooks=None, speed=None):
        s = {"name": name, "length": c[clip][0], "loop": c[clip][1] if loop is None else loop, "motion": clip_ref(clip)}
        if hooks:
            s["hooks"] = hooks
        if speed:
            s["speed"] = speed
        return s

    def cond(param, mode, threshold=None):
        x = {"param": param, "mode": mode}
        if threshold is not None:
            x["threshold"] = threshold
        return x

    moving = "crawl" if crawler else None
    states = [
        state("Idle", "crawl" if crawler else "idle", loop=True, speed=0.15 if crawler else None),
        state("Walk", moving or "walk"),
        state("Run", moving or "run", speed=1.6 if crawler else None),
        state("TurnLeft", "turnleft", hooks=["ZombieTurnOnSpot"]),
        state("TurnRight", "turnright", hooks=["ZombieTurnOnSpot"]),
        state("Attack", "attack", hooks=[{"type": "ZombieAttack", "attackStartTime": 0.35, "attackEndTime": 0.6}]),
        state("Hit1", "hit1", hooks=["ToggleZombieMotion"]),
        state("Hit2", "hit2", hooks=["ToggleZombieMotion"]),
        state("Hit3", "hit3", hooks=["ToggleZombieMotion"]),
        state("Biting Loop", "eat"),
        state("StandUp", "standup"),
        state("Vault", "vault"),
        state("Jump", "jump"),
        state("Climb", "climb"),
        state("Death1", "death1"),
        state("Death2", "death2"),
    ]
    tr = [
        {"from": "Any", "to": "Death1", "canTransitionToSelf": False, "duration": 0.15,
         "conditions": [cond("Death", "If"), cond("DeathID", "NotEqual", 2)]},
        {"from": "Any", "to": "Death2", "canTransitionToSelf": False, "duration": 0.15,
         "conditions": [cond("Death", "If"), cond("DeathID", "Equals", 2)]},
    ]
    for i in (1, 2, 3):
        tr.append({"from": "Any", "to": "Hit%d" % i, "duration": 0.05,
                   "conditions": [cond("HitReaction", "If"), cond("HitID", "Equals", i)]})
        tr.append({"from": "Hit%d" % i, "to": "Idle", "exitTime": 1, "duration": 0.1})
    for b in ("Vault", "Jump", "Climb"):
        tr.append({"from": "Any", "to": b, "canTransitionToSelf": False, "duration": 0.1, "conditions": [cond(b, "If")]})
        tr.append({"from": b, "to": "Idle", "duration": 0.15, "conditions": [cond(b, "IfNot")]})
    for src in ("Idle", "Walk", "Run"):
        tr.append({"from": src, "to": "Attack", "duration": 0.1, "conditions": [cond("Attack", "If")]})
        tr.append({"from": src, "to": "TurnLeft", "duration": 0.1, "conditions": [cond("ZombieTurn", "Equals", -1)]})
        tr.append({"from": src, "to": "TurnRight", "duration": 0.1, "conditions": [cond("ZombieTurn", "Equals", 1)]})
        tr.append({"from": src, "to": "Biting Loop", "duration": 0.3, "conditions": [cond("Eating", "If")]})
    tr += [
        {"from": "Attack", "to": "Idle", "exitTime": 1, "duration": 0.1},
        {"from": "TurnLeft", "to": "Idle", "exitTime": 1, "duration": 0.1},
        {"from": "TurnRight", "to": "Idle", "exitTime": 1, "duration": 0.1},
        {"from": "Biting Loop", "to": "Idle", "duration": 0.3, "conditions": [cond("Eating", "IfNot")]},
        {"from": "StandUp", "to": "Idle", "duration": 0.2, "conditions": [cond("Locomotion", "If")]},
        {"from": "Idle", "to": "Walk", "duration": 0.2, "conditions": [cond("Vertical", "Greater", 0.1)]},
        {"from": "Walk", "to": "Run", "duration": 0.2, "conditions": [cond("Vertical", "Greater", 0.7)]},
        {"from": "Run", "to": "Walk", "duration": 0.2, "conditions": [cond("Vertical", "Less", 0.6)]},
        {"from": "Walk", "to": "Idle", "duration": 0.2, "conditions": [cond("Vertical", "Less", 0.05)]},
        {"from": "Run", "to": "Idle", "duration": 0.2, "conditions": [cond("Vertical", "Less", 0.05)]},
    ]
    params = [("Vertical", "Float"), ("idleAnimation", "Float"), ("LocomotionMirror", "Bool"), ("Locomotion", "Trigger"),
              ("ZombieTurn", "Int"), ("ZombieIsTurning", "Bool"), ("Attack", "Trigger"), ("isAttacking", "Bool"),
              ("HitReaction", "Trigger"), ("HitID", "Int"), ("DisableMotion", "Bool"), ("Eating", "Bool"),
              ("Death", "Trigger"), ("DeathID", "Int"), ("Vault", "Bool"), ("Jump", "Bool"), ("Climb", "Bool")]
    return {
        "parameters": [dict({"name": n, "type": t}, **({"default": 1} if n == "DeathID" else {})) for n, t in params],
        "layers": [{"name": "Base Layer", "defaultState": "Idle", "ikPass": True, "states": states, "transitions": tr}],
    }


# ---- looks -----------------------------------------------------------------------------------------

class ZombieLook:
    """A rig look plus what makes it a zombie: bare (torn) segments, rags and blood."""

    def __init__(self, key, name, look, bare=(), rags=(), blood=(), crawler=False, death="Ragdoll", death_id=1,
                 health=50, speed=3.2, hurt=("synth:groan2", "synth:groan3", "synth:zombie_scream")):
        self.key, self.name, self.look = key, name, look
        self.bare, self.rags, self.blood = bare, rags, blood
        self.crawler, self.death, self.death_id, self.health, self.speed = crawler, death, death_id, health, speed
        self.hurt = list(hurt)


def _look(name, skin, shirt, pants, scale=1.0):
    return rig.Look(name, skin=skin, uniform=shirt, pants=pants, boots=(0.2, 0.17, 0.14), gloves=skin,
                    helmet="none", scale=scale, gun=None)


LOOKS = [
    ZombieLook("zombie_a", "Zombie A", _look("zombie_a", (0.55, 0.66, 0.45), (0.36, 0.40, 0.45), (0.30, 0.24, 0.18)),
               bare=("LeftForeArm",), rags=(("Spine1", (0.1, -0.12, 0.1), 20), ("Hips", (-0.1, -0.12, 0.09), -15)),
               blood=(("Spine2", (0.06, 0.06, 0.125)),), death="Animation", death_id=1, speed=3.0),
    ZombieLook("zombie_b", "Zombie B", _look("zombie_b", (0.62, 0.63, 0.56), (0.52, 0.15, 0.13), (0.20, 0.26, 0.40)),
               bare=("RightForeArm", "RightArm"), rags=(("Spine1", (-0.12, -0.1, 0.1), -25),),
               blood=(("Spine1", (-0.05, 0.1, 0.115)), ("Head", (0.05, 0.16, 0.12))), death="Ragdoll", speed=3.6),
    ZombieLook("zombie_c", "Zombie C", _look("zombie_c", (0.60, 0.66, 0.38), (0.85, 0.45, 0.12), (0.18, 0.18, 0.22)),
               bare=("LeftForeArm", "RightForeArm"), rags=(("Hips", (0.12, -0.12, 0.09), 25), ("Spine2", (0.0, -0.05, 0.125), 5)),
               blood=(("Spine2", (-0.08, 0.02, 0.125)),), death="Animation", death_id=2, speed=3.2),
    ZombieLook("zombie_d", "Zombie D", _look("zombie_d", (0.50, 0.58, 0.40), (0.80, 0.78, 0.70), (0.26, 0.22, 0.20)),
               bare=("LeftArm", "LeftForeArm", "RightArm", "RightForeArm"), rags=(("Spine1", (0.0, -0.12, 0.1), 10),),
               blood=(("Spine1", (0.04, 0.08, 0.115)), ("Spine2", (-0.1, 0.1, 0.125))), crawler=True, death="Ragdoll",
               speed=1.4),
    ZombieLook("zombie_e", "Zombie E", _look("zombie_e", (0.40, 0.48, 0.36), (0.16, 0.16, 0.18), (0.14, 0.14, 0.16), scale=1.15),
               bare=("RightForeArm",), rags=(("Spine1", (0.12, -0.12, 0.11), 30), ("Hips", (-0.12, -0.12, 0.1), -20),
                                              ("Spine2", (-0.14, -0.02, 0.13), -10)),
               blood=(("Spine2", (0.08, 0.08, 0.13)), ("Head", (-0.06, 0.05, 0.12))), death="Ragdoll", health=120, speed=3.0),
]

BLOOD = (0.36, 0.05, 0.04)


def material_files(z):
    out = {}
    colours = dict(z.look.colours)
    colours["blood"] = BLOOD
    for slot, colour in sorted(colours.items()):
        if colour is None:
            continue
        out["%s/%s_%s.json" % (MATERIAL_DIR, z.key, slot)] = {"shader": "Standard", "color": r4(list(colour) + [1.0])}
    return out


def mat(z, slot):
    return "asset:%s/%s_%s.json" % (MATERIAL_DIR, z.key, slot)


# ---- ragdoll ---------------------------------------------------------------------------------------

# Bone -> (mass, collider size, centre, parent ragdoll bone, swing, twist); the rest ride on these.
RAGDOLL = {
    "Hips": (12, (0.36, 0.24, 0.24), (0, 0, 0), None, 0, 0),
    "Spine1": (10, (0.40, 0.46, 0.26), (0, 0.2, 0), "Hips", 25, 15),
    "Head": (4, (0.24, 0.28, 0.26), (0, 0.12, 0.01), "Spine1", 35, 25),
    "LeftArm": (2.5, (0.12, 0.30, 0.13), (0, -0.14, 0), "Spine1", 70, 30),
    "LeftForeArm": (1.5, (0.11, 0.28, 0.11), (0, -0.13, 0), "LeftArm", 60, 10),
    "RightArm": (2.5, (0.12, 0.30, 0.13), (0, -0.14, 0), "Spine1", 70, 30),
    "RightForeArm": (1.5, (0.11, 0.28, 0.11), (0, -0.13, 0), "RightArm", 60, 10),
    "LeftUpLeg": (6, (0.17, 0.44, 0.18), (0, -0.21, 0), "Hips", 50, 15),
    "LeftLeg": (4, (0.15, 0.42, 0.16), (0, -0.2, 0), "LeftUpLeg", 55, 8),
    "RightUpLeg": (6, (0.17, 0.44, 0.18), (0, -0.21, 0), "Hips", 50, 15),
    "RightLeg": (4, (0.15, 0.42, 0.16), (0, -0.2, 0), "RightUpLeg", 55, 8),
}
PARENTS = {name: parent for name, parent, _ in rig.BONES}


def bone_path(bone):
    """The prefab path of a bone, from the zombie's root."""
    chain = []
    b = bone
    while b:
        chain.append("mixamorig:" + b)
        b = PARENTS[b]
    return "./Armature/" + "/".join(reversed(chain))


def ragdoll(bone, s):
    if bone not in RAGDOLL:
        return [], {}
    mass, size, centre, parent, swing, twist = RAGDOLL[bone]
    comps = [{"type": "Rigidbody", "fields": {"mass": mass, "isKinematic": True, "angularDrag": 0.5, "drag": 0.1}},
             {"type": "BoxCollider", "fields": {"size": r4([x * s for x in size]), "center": r4([c * s for c in centre])}}]
    if parent:
        comps.append({"type": "ConfigurableJoint", "fields": {
            "connectedBody": bone_path(parent) + "#Rigidbody", "axis": [0, 1, 0] if "Leg" not in bone and "Arm" not in bone else [0, -1, 0],
            "swingLimit": swing, "twistLimit": twist}})
    return comps, {"layer": ZOMBIE_LAYER}


def _walk(node, fn):
    fn(node)
    for c in node.get("children", []):
        _walk(c, fn)


def _mesh(name, shape, size, centre, material, rot=None):
    o = {"name": name, "transform": {"position": r4(centre), "scale": r4(size)},
         "components": [{"type": "MeshRenderer", "fields": {"mesh": shape, "material": material}}]}
    if rot is not None:
        o["transform"]["rotation"] = r4(rot)
    return o


def body(z):
    """The rigged body of a look with its torn clothes, blood and ragdoll, materials repointed."""
    root = rig.character(z.look, bone_components=ragdoll, root_name=z.name)
    prefix = "asset:%s/%s_" % (rig.MATERIAL_DIR, z.look.name)

    def fix(node):
        bone = node.get("name", "")[len("mixamorig:"):] if node.get("name", "").startswith("mixamorig:") else None
        for c in node.get("components", []):
            m = c.get("fields", {}).get("material")
            if isinstance(m, str) and m.startswith(prefix):
                c["fields"]["material"] = mat(z, m[len(prefix):-len(".json")])
        if not bone:
            return
        kids = node.setdefault("children", [])
        if bone in z.bare:
            # The sleeve is torn away: the segment shows skin.
            for k in kids:
                if k["name"] == bone + "Mesh":
                    k["components"][0]["fields"]["material"] = mat(z, "skin")
        for rb, pos, angle in z.rags:
            if rb == bone:
                kids.append(_mesh("Rag%d" % len(kids), "cube", (0.1, 0.16, 0.02), pos, mat(z, "uniform"), rot=(0, 0, angle)))
        for bb, pos in z.blood:
            if bb == bone:
                kids.append(_mesh("Blood%d" % len(kids), "cube", (0.09, 0.07, 0.012), pos, mat(z, "blood")))
        if bone == "Head":
            kids.append(_mesh("Jaw", "cube", (0.15, 0.04, 0.02), (0, 0.04, 0.125), mat(z, "blood")))

    _walk(root, fix)
    return root


def renderer_paths(root):
    out = []

    def go(node, path):
        for c in node.get("components", []):
            if c["type"] == "MeshRenderer":
                out.append(path + "#MeshRenderer")
        for k in node.get("children", []):
            go(k, path + "/" + k["name"])
    for k in root.get("children", []):
        go(k, "./" + k["name"])
    return out


def off_mesh_areas():
    return [
        {"AnimatorBool": "Climb", "TransitDuration": 1.2,
         "offmeshCurve": {"keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 0.5}, {"time": 1, "value": 0}]}},
        {"AnimatorBool": "Jump", "TransitDuration": 0.9,
         "offmeshCurve": {"keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 0.9}, {"time": 1, "value": 0}]}},
        {"AnimatorBool": "Vault", "TransitDuration": 1.0,
         "offmeshCurve": {"keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 0.6}, {"time": 1, "value": 0}]}},
    ]


def eating_blood():
    """Blood spatter at a feeding zombie's head, played while it bites."""
    return {"name": "EatingBlood", "layer": IGNORE_RAYCAST, "transform": {"position": [0, 0.05, 0.12]}, "components": [
        {"type": "ParticleSystem", "fields": {
            "looping": True, "playOnAwake": False, "duration": 1, "emissionRate": 14, "startLifetime": 0.5,
            "startSpeed": 1.2, "startSize": 0.05, "gravityModifier": 1, "shapeAngle": 35,
            "startColor": r4([0.45, 0.05, 0.04, 1]), "endColor": r4([0.3, 0.02, 0.02, 0]),
            "material": {"shader": "Unlit", "color": [1, 1, 1, 1]}}}]}


def zombie_prefab(z):
    root = body(z)
    s = z.look.scale
    ctrl = CRAWLER_CONTROLLER if z.crawler else CONTROLLER
    height = 0.9 if z.crawler else 1.85 * s
    manager = {
        "Locomotion": {"speedAtFullBlend": z.speed, "useTurnOnSpot": True},
        "idleBehaviour": {"idleTransitionDuration": 5},
        "patrolBehaviour": {"PatrolAnimation": 0.4, "PatrolDelay": 3},
        "sightBehaviour": {"Range": 12, "Angle": 140, "SearchIterationTime": 0.25,
                           "targetMask": (1 << PLAYER_LAYER) | (1 << FOOD_LAYER), "obstacleMask": 1 << OBSTACLE_LAYER,
                           "targetsToDetect": [{"targetTag": "Player", "targetDetectionPriority": 3},
                                               {"targetTag": "AwarenessTrigger", "targetDetectionPriority": 2},
                                               {"targetTag": "Food", "targetDetectionPriority": 1}]},
        "chaseBehaviour": {"chaseAnimation": 1, "useHeadTrack": True},
        "attackBehaviour": {"AttackDistance": 1.7, "Angle": 100, "targetMask": 1 << PLAYER_LAYER,
                            "obstacleMask": 1 << OBSTACLE_LAYER, "AttackDelay": 1, "minDamage": 5, "maxDamage": 10},
        "eatingBehaviour": {"FoodTag": "Food", "EatingPfx": "asset:prefabs/zombies/eating_blood.json"},
        "offmeshBehaviour": {"OffMeshAreas": off_mesh_areas()},
        "ZombieHealthStats": {"Health": z.health, "_DeathType": z.death, "DeathID": z.death_id, "destroyTime": 4,
                              "fadeZombieMesh": True, "fadeDelay": 2.5, "fadeDuration": 1.2,
                              "faderMaterial": {"shader": "Fade", "color": [1, 1, 1, 1]},
                              "allRenderers": renderer_paths(root)},
        "ZombieSFX": {"_hurtSFX": z.hurt, "_attackSFX": ["synth:zombie_attack"]},
        "deathSound": "synth:zombie_death",
    }
    root["tag"] = "VorkaZombie"
    root["layer"] = ZOMBIE_LAYER
    root["components"] = [
        {"type": "NavMeshAgent", "fields": {"speed": z.speed, "angularSpeed": 300, "acceleration": 10, "radius": 0.35,
                                            "height": r4(height), "stoppingDistance": 0.2, "autoTraverseOffMeshLink": False}},
        {"type": "Animator", "fields": {"runtimeAnimatorController": "asset:" + ctrl}},
        {"type": "AudioSource", "fields": {"playOnAwake": False, "spatialBlend": 1, "volume": 0.8}},
        {"type": "Rigidbody", "fields": {"isKinematic": True}},
        {"type": "CapsuleCollider", "fields": {"height": r4(height), "radius": 0.35, "center": r4([0, height / 2, 0])}},
        {"type": "VorkaZombieStateManager", "fields": manager},
    ]
    if z.crawler:
        # Crawling bodies lie low: the ragdoll's hips start where the crawl clip holds them.
        pass
    return root


# ---- the yard --------------------------------------------------------------------------------------

def _box(name, pos, size, colour, layer=OBSTACLE_LAYER):
    """Static level geometry: a scaled unit cube with its collider."""
    return {"name": name, "static": True, "layer": layer, "transform": {"position": r4(pos), "scale": r4(size)},
            "components": [
                {"type": "MeshRenderer", "fields": {"mesh": "cube", "material": {"shader": "Standard", "color": r4(list(colour) + [1])}}},
                {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]}


CONCRETE = (0.46, 0.45, 0.42)
DIRT = (0.36, 0.33, 0.27)
BRICK = (0.48, 0.3, 0.24)
RUST = (0.45, 0.3, 0.2)


def waypoint_path(name, points):
    kids = [{"name": "WP%d" % i, "transform": {"position": r4(p)}} for i, p in enumerate(points)]
    return {"name": name, "children": kids, "components": [
        {"type": "WaypointsPath", "fields": {"waypoints": ["./%s/WP%d" % (name, i) for i in range(len(points))], "waypointRadius": 0.6}}]}


def placed(key, name, pos, yaw, fields=None):
    """A zombie of a look placed in the yard. Instance overrides replace a record field as a whole,
    so each overridden record is the look's record with the changes applied."""
    o = {"prefab": "prefabs/zombies/%s.json" % key, "name": name, "transform": {"position": r4(pos), "rotation": [0, yaw, 0]}}
    if fields:
        look = next(z for z in LOOKS if z.key == key)
        base = next(c for c in zombie_prefab(look)["components"] if c["type"] == "VorkaZombieStateManager")["fields"]
        merged = {}
        for record, changes in fields.items():
            merged[record] = dict(copy.deepcopy(base.get(record, {})), **changes)
        o["components"] = [{"type": "VorkaZombieStateManager", "fields": merged}]
    return o


def yard_zombies():
    """The yard's free zombies, their patrol paths, the food and the off-mesh links, as one prefab."""
    kids = [
        waypoint_path("PatrolPathEast", [(10, 0, -4), (14, 0, 4), (10, 0, 10), (6, 0, 2)]),
        waypoint_path("PatrolPathDock", [(-12, 0, 2), (-12, 1.6, 18.5)]),
        # Off-mesh links: up onto the loading dock, and across the gap between its two halves.
        {"name": "ClimbLink", "components": [
            {"type": "OffMeshLink", "fields": {"startTransform": "./ClimbLink/Start", "endTransform": "./ClimbLink/End", "biDirectional": True}},
            {"type": "OffMeshLinkIdentifier", "fields": {"startBoolName": "Climb", "endBoolName": "Jump"}}],
         "children": [{"name": "Start", "transform": {"position": [-12, 0, 6.4]}},
                      {"name": "End", "transform": {"position": [-12, 1.6, 8.0]}}]},
        {"name": "GapJump", "components": [
            {"type": "OffMeshLink", "fields": {"startTransform": "./GapJump/Start", "endTransform": "./GapJump/End", "biDirectional": True}},
            {"type": "OffMeshLinkIdentifier", "fields": {"startBoolName": "Jump", "endBoolName": "Jump"}}],
         "children": [{"name": "Start", "transform": {"position": [-12, 1.6, 12.2]}},
                      {"name": "End", "transform": {"position": [-12, 1.6, 16.8]}}]},
        {"name": "Carcass", "tag": "Food", "layer": FOOD_LAYER, "transform": {"position": [12, 0.25, 15]},
         "components": [{"type": "SphereCollider", "fields": {"radius": 0.7, "isTrigger": True}},
                        {"type": "VorkaZombieFood"}],
         "children": [{"name": "Mesh", "transform": {"scale": [0.9, 0.35, 0.6]}, "components": [
             {"type": "MeshRenderer", "fields": {"mesh": "cube", "material": {"shader": "Standard", "color": [0.45, 0.1, 0.08, 1]}}}]}]},
        placed("zombie_a", "Idler", (-6, 0, 8), 200),
        placed("zombie_c", "Patroller", (8, 0, -2), 90, {"patrolBehaviour": {"PatrolPath": "/YardZombies/PatrolPathEast#WaypointsPath"}}),
        placed("zombie_b", "Climber", (-12, 0, 0), 0, {"patrolBehaviour": {"PatrolPath": "/YardZombies/PatrolPathDock#WaypointsPath",
                                                                        "PatrolDelay": 2}}),
        placed("zombie_e", "Eater", (14, 0, 11), 0, {"eatingBehaviour": {"bellyFilledDuration": 3, "depletionRate": 12}}),
        placed("zombie_a", "FighterA", (-2, 0, 4), 180),
        placed("zombie_b", "FighterB", (3, 0, 6), 180),
        placed("zombie_d", "Crawler", (0, 0, 12), 180),
    ]
    return {"name": "YardZombies", "children": kids}


def yard_scene():
    objects = [
        {"name": "RenderSettings", "components": [{"type": "SceneRenderSettings", "fields": {
            "skybox": {"shader": "Skybox", "colors": {"_SkyColor": [0.36, 0.38, 0.42, 1], "_HorizonColor": [0.62, 0.6, 0.55, 1],
                                                       "_GroundColor": [0.3, 0.28, 0.25, 1]},
                       "floats": {"_CloudAmount": 0.8, "_SunIntensity": 0.5}},
            "fog": True, "fogMode": "Linear", "fogColor": [0.55, 0.55, 0.52, 1], "fogStartDistance": 20, "fogEndDistance": 90,
            "ambientLight": [0.42, 0.42, 0.42, 1], "ambientIntensity": 1}}]},
        {"name": "Sun", "transform": {"rotation": [45, -40, 0]}, "components": [
            {"type": "Light", "fields": {"type": "Directional", "color": [1, 0.9, 0.8, 1], "intensity": 0.9}}]},
        _box("Ground", (0, -0.5, 0), (44, 1, 52), DIRT, layer=GROUND_LAYER),
        _box("WallNorth", (0, 1.5, 26.5), (46, 3, 1), BRICK),
        _box("WallSouth", (0, 1.5, -26.5), (46, 3, 1), BRICK),
        _box("WallEast", (22.5, 1.5, 0), (1, 3, 52), BRICK),
        _box("WallWest", (-22.5, 1.5, 0), (1, 3, 52), BRICK),
        # The loading dock in two halves with a gap: climbed onto from the south, jumped across.
        _box("DockSouth", (-12, 0.8, 10), (7, 1.6, 6), CONCRETE),
        _box("DockNorth", (-12, 0.8, 18.5), (7, 1.6, 5), CONCRETE),
        _box("Container", (6, 1.3, 18), (6, 2.6, 2.5), RUST),
        _box("CrateA", (-4, 0.5, -6), (1, 1, 1), (0.5, 0.38, 0.22)),
        _box("CrateB", (5, 0.5, -9), (1.2, 1, 1.2), (0.5, 0.38, 0.22)),
        _box("Barrier", (16, 0.6, -12), (6, 1.2, 0.5), CONCRETE),
        {"prefab": "prefabs/zombies/yard_zombies.json"},
        {"prefab": "prefabs/audio/sound_zombie.json"},
    ] + yard_player()
    return {"name": "zombie_yard", "objects": objects}


# ---- the player, the weapons and the HUD ------------------------------------------------------------

# Carrier slots: the shop's guns the yard offers, the two zombie-mode guns (5, 6) and empty hands (8).
WEAPON_SLOTS = ["pistol", None, "assault_rifle", "shotgun", None, "zombie_shotgun", "flamethrower", None, "fists"]
WEAPON_NAMES = {"pistol": "Pistol", "assault_rifle": "Assault Rifle", "shotgun": "Shotgun", "fists": "Fists",
                "zombie_shotgun": "Zombie Shotgun", "flamethrower": "Flamethrower"}


def ui(name, anchor_min, anchor_max, pos, size, comps=(), children=(), active=True):
    o = {"name": name, "components": [{"type": "RectTransform", "fields": {
        "anchorMin": anchor_min, "anchorMax": anchor_max, "anchoredPosition": pos, "sizeDelta": size}}] + list(comps)}
    if children:
        o["children"] = list(children)
    if not active:
        o["active"] = False
    return o


def text(value, size=34, colour=(0.92, 0.92, 0.92), align="MiddleCenter"):
    return {"type": "Text", "fields": {"text": value, "fontSize": size, "color": r4(list(colour) + [1]), "alignment": align,
                                       "raycastTarget": False, "wrap": False, "fontStyle": "Bold"}}


def panel(colour=(0.05, 0.06, 0.08), alpha=0.55):
    return {"type": "Image", "fields": {"color": r4(list(colour) + [alpha]), "raycastTarget": False}}


def counter(name, label, y, value_path_name="Value"):
    return ui(name, [0, 1], [0, 1], [200, y], [340, 70], [panel()], [
        ui("Label", [0, 0], [0, 1], [110, 0], [200, 0], [text(label, 26, (0.85, 0.85, 0.85))]),
        ui(value_path_name, [1, 0], [1, 1], [-70, 0], [120, 0], [text("0", 40, (1, 0.85, 0.4))])])


def yard_player():
    """The player with the weapon carrier (pistol, rifle, shotgun, the zombie shotgun, the flamethrower,
    fists), the weapon view rig, and a HUD with health, ammo and the kill counters of InGameProperties."""
    weapons = ["/WeaponRig/%s" % WEAPON_NAMES[w] if w else None for w in WEAPON_SLOTS]
    player = {"prefab": "prefabs/player.json", "layer": PLAYER_LAYER, "transform": {"position": [0, 0.05, -14]},
              "components": [{"type": "weaponselector", "fields": {
                  "Weapons": weapons, "weaponsMagSize": [12, 0, 30, 8, 0, 10, 40, 0, 0]}}]}
    links = {"player": "/Player", "rayfirer": "/WeaponRig/RayFirer", "grenadethrower": "/WeaponRig/GrenadeHand",
             "meleeweapon": "/WeaponRig/MeleeHand", "recoilCamera": "/Player/MainCamera"}
    rig_children = [
        {"name": "RayFirer", "components": [{"type": "raycastfire", "fields": {
            "layerMask": SHOT_MASK, "tracer": "asset:prefabs/tracer.json", "useTracer": True,
            "impactPlain": "asset:prefabs/impacts/plain.json", "impactConcrete": "asset:prefabs/impacts/concrete.json",
            "impactBlood": "asset:prefabs/impacts/blood.json", "impactMetal": "asset:prefabs/impacts/metal.json",
            "impactMelee": "asset:prefabs/impacts/melee.json", "impactZombieBlood": "asset:prefabs/impacts/zombie_blood.json",
            "impactNoDecal": "asset:prefabs/impacts/nodecal.json"}}]},
        {"name": "GrenadeHand", "active": False, "transform": {"position": [0.3, -0.3, 0.6]}, "components": [
            {"type": "Animation", "fields": {"clips": [{"name": "throwAnim", "length": 0.8}], "clip": "throwAnim", "playAutomatically": False}},
            {"type": "GrenadeThrower", "fields": {"grenade": "asset:prefabs/grenade.json", "throwForce": 12, "throwLift": 3, "releaseDelay": 0.3}}]},
        {"name": "MeleeHand", "active": False, "transform": {"position": [0.3, -0.3, 0.5]}, "components": [
            {"type": "Animation", "fields": {"clips": [{"name": "strike", "length": 0.6}], "clip": "strike", "playAutomatically": False}},
            {"type": "MeleeHand", "fields": {"rayfirer": "/WeaponRig/RayFirer#raycastfire", "hitDelay": 0.25}}]},
    ]
    for slot in WEAPON_SLOTS:
        if slot == "flamethrower":
            hands = {k: links[k] for k in ("player", "grenadethrower", "meleeweapon")}
            rig_children.append({"prefab": "prefabs/weapons/flamethrower.json", "components": [{"type": "flamethrower", "fields": hands}]})
        elif slot:
            rig_children.append({"prefab": "prefabs/weapons/%s.json" % slot, "components": [{"type": "WeaponController", "fields": links}]})
    weapon_rig = {"name": "WeaponRig", "components": [{"type": "WeaponViewRig", "fields": {"eye": "/Player/MainCamera", "weaponLayer": 10}}],
                  "children": rig_children}
    cross = ui("Crosshair", [0.5, 0.5], [0.5, 0.5], [0, 0], [80, 80], children=[
        ui(n, [0.5, 0.5], [0.5, 0.5], p, sz, [{"type": "Image", "fields": {"color": [1, 1, 1, 1], "raycastTarget": False}}])
        for n, p, sz in (("Up", [0, 22], [4, 20]), ("Down", [0, -22], [4, 20]), ("Left", [-22, 0], [20, 4]), ("Right", [22, 0], [20, 4]))])
    hud = {"name": "HUD", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [0, 0], "sizeDelta": [100, 100]}},
        {"type": "Canvas", "fields": {"sortingOrder": 10}},
        {"type": "RangeHud", "fields": {"ammoText": "/HUD/Ammo/Count#Text", "magazineText": "/HUD/Ammo/Magazine#Text",
                                        "grenadeText": "/HUD/Ammo/Grenades#Text", "healthBar": "/HUD/Health/Fill#Image",
                                        "healthText": "/HUD/Health/Value#Text", "crosshair": "/HUD/Crosshair",
                                        "painFlash": "/HUD/PainFlash#RawImage"}},
        {"type": "InGameProperties", "fields": {"bodyShot": ["/HUD/BodyShots/Value#Text"], "headShot": ["/HUD/HeadShots/Value#Text"],
                                                "currentKill": "/HUD/Kills/Value#Text", "player": "/Player",
                                                "playerController": "/Player#playercontroller", "canvas": "/HUD"}},
        {"type": "RangePause", "fields": {"panel": "/HUD/PausePanel"}}],
        "children": [
            ui("PainFlash", [0, 0], [1, 1], [0, 0], [0, 0], [{"type": "RawImage", "fields": {
                "color": [1, 1, 1, 1], "texture": "asset:textures/fx/vignette.png", "raycastTarget": False}}],
               active=False),
            cross,
            counter("Kills", "KILLS", -60),
            counter("BodyShots", "BODY SHOTS", -140),
            counter("HeadShots", "HEAD SHOTS", -220),
            ui("Ammo", [1, 0], [1, 0], [-220, 100], [380, 120], [panel()], [
                ui("Count", [0, 0], [0, 1], [120, 0], [160, 0], [text("0", 56, (1, 1, 1))]),
                ui("Magazine", [1, 0], [1, 1], [-90, 0], [140, 0], [text("0", 34, (0.7, 0.7, 0.7))]),
                ui("Grenades", [1, 1], [1, 1], [-40, 20], [60, 40], [text("0", 26, (0.7, 0.7, 0.7))])]),
            ui("Health", [0, 0], [0, 0], [260, 90], [460, 60], [panel()], [
                ui("Fill", [0, 0], [1, 1], [0, 0], [-12, -12], [{"type": "Image", "fields": {
                    "color": [0.75, 0.15, 0.12, 0.9], "raycastTarget": False, "type": "Filled", "fillMethod": "Horizontal", "fillAmount": 1}}]),
                ui("Value", [0, 0], [1, 1], [0, 0], [0, 0], [text("1000", 34, (1, 1, 1))])]),
            pause_panel(),
        ]}
    return [player, weapon_rig, hud]


def pause_panel():
    """Escape pauses the yard as it does the practice range: resume, the menu, quit and the movement
    speed (the shared pause additions)."""
    resume = ui("Resume", [0.5, 0.5], [0.5, 0.5], [0, -200], [420, 110], [
        {"type": "Image", "fields": {"color": [0.2, 0.55, 0.3, 1], "raycastTarget": True}},
        {"type": "Button", "fields": {"onClick": {"calls": [{"target": "/HUD", "component": "RangePause", "method": "Resume"}]}}}],
        [ui("Label", [0, 0], [1, 1], [0, 0], [0, 0], [text("RESUME", 48, (1, 1, 1))])])
    return ui("PausePanel", [0, 0], [1, 1], [0, 0], [0, 0],
              [{"type": "Image", "fields": {"color": [0.02, 0.03, 0.05, 0.72], "raycastTarget": True}}],
              [ui("Title", [0.5, 0.5], [0.5, 0.5], [0, 220], [1000, 140], [text("PAUSED", 110, (1, 1, 1))]),
               resume,
               {"prefab": "prefabs/frontend/pause_extras_range.json"}],
              active=False)


def main():
    for rel, data in clip_files().items():
        write(rel, data)
    write(CONTROLLER, controller(False))
    write(CRAWLER_CONTROLLER, controller(True))
    for z in LOOKS:
        for rel, data in material_files(z).items():
            write(rel, data)
        write("prefabs/zombies/%s.json" % z.key, zombie_prefab(z))
    write("prefabs/zombies/eating_blood.json", eating_blood())
    write("prefabs/zombies/yard_zombies.json", yard_zombies())
    write("scenes/zombie_yard.json", yard_scene())


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=ROOT, help="content folder to write into (default: content/)")
    ROOT = ap.parse_args().out
    main()
