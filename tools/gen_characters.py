#!/usr/bin/env python3
"""Writes the character content on the shared rig (tools/rig.py): the pose clips
(content/characters/clips/), the animator controller (content/animators/character.json), the look
materials (content/characters/materials/), one model prefab per look (content/characters/<look>.json:
the rigged body with its animator and hit boxes, no behaviour) and the soldier templates
(content/prefabs/soldiers/<look>.json: the model with the soldier AI, inactive until a level brings
it in).

Run from anywhere: python3 tools/gen_characters.py [--out DIR]. Deterministic; the test
generator.gen_characters checks that the checked-in files match the output.
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rig  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# The soldier looks (palette of docs/art-direction.md): A..D the rank and file in khaki with the
# red-brown vest, told apart by headgear, skin and sidearm; the boss in black and red, 1.95 m, with
# the heavy gun; the companion in navy with the light-blue band, so she reads as a friend at once.
# The deathmatch bots wear their side: the enemy's in khaki with a red helmet and vest, the
# player's squad in navy with the team-blue vest, so a fight in the arena reads at a glance.


def hexc(h):
    return tuple(round(int(h[i:i + 2], 16) / 255.0, 4) for i in (1, 3, 5))


KHAKI, KHAKI_DARK, VEST = hexc("#5B5A3C"), hexc("#48472F"), hexc("#8E2F24")
SKIN = {"light": hexc("#F1C9A5"), "tan": hexc("#D9A27A"), "medium": hexc("#A8714A"), "dark": hexc("#6E4428")}
BOOTS, GLOVES = hexc("#2A2620"), hexc("#3A342A")

LOOKS = [
    rig.Look("soldier_a", skin=SKIN["tan"], uniform=KHAKI, pants=KHAKI_DARK, boots=BOOTS, gloves=GLOVES,
             helmet="helmet", helmet_colour=hexc("#4A4A30"), vest=VEST, gun="rifle"),
    rig.Look("soldier_b", skin=SKIN["medium"], uniform=KHAKI, pants=KHAKI_DARK, boots=BOOTS, gloves=GLOVES,
             helmet="cap", helmet_colour=hexc("#3E3D28"), vest=VEST, gun="rifle"),
    rig.Look("soldier_c", skin=SKIN["dark"], uniform=KHAKI, pants=KHAKI_DARK, boots=BOOTS, gloves=GLOVES,
             helmet="helmet", helmet_colour=hexc("#3A3A26"), vest=hexc("#7A2A20"), gun="rifle"),
    rig.Look("soldier_d", skin=SKIN["light"], uniform=KHAKI, pants=KHAKI_DARK, boots=BOOTS, gloves=GLOVES,
             helmet="beret", helmet_colour=VEST, vest=VEST, gun="pistol"),
    rig.Look("boss", skin=SKIN["tan"], uniform=hexc("#222428"), pants=hexc("#1A1B1E"), boots=hexc("#141416"),
             gloves=hexc("#141416"), helmet="helmet", helmet_colour=hexc("#1A1B1E"), vest=hexc("#B3261E"),
             scale=round(1.95 / 1.8, 4), gun="heavy"),
    rig.Look("companion", skin=SKIN["light"], uniform=hexc("#2F4A6E"), pants=hexc("#263B58"), boots=BOOTS,
             gloves=hexc("#1E2633"), helmet="cap", helmet_colour=hexc("#6FA8DC"), vest=hexc("#6FA8DC"),
             gun="rifle"),
    rig.Look("bot_red", skin=SKIN["tan"], uniform=KHAKI, pants=KHAKI_DARK, boots=BOOTS, gloves=GLOVES,
             helmet="helmet", helmet_colour=hexc("#8E2F24"), vest=hexc("#D2392E"), gun="rifle"),
    rig.Look("bot_blue", skin=SKIN["medium"], uniform=hexc("#2F4A6E"), pants=hexc("#263B58"), boots=BOOTS,
             gloves=hexc("#1E2633"), helmet="helmet", helmet_colour=hexc("#3E5878"), vest=hexc("#2E6FD8"),
             gun="rifle"),
]


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def model(look):
    """The rigged body: animator and hit boxes; behaviour is added by whoever uses it."""
    return rig.character(look, root_components=[
        {"type": "Animator", "fields": {"runtimeAnimatorController": "asset:" + rig.CONTROLLER}}],
        bone_components=rig.hit_boxes())


# Soldier AI tuning per template (fields of SoldierAI; the rest keep their defaults).
SOLDIERS = {
    "soldier_a": dict(health=100, damage=4, fireInterval=0.13, burstMin=3, burstMax=5, reactionTime=0.7,
                      spread=0.05, isHealth=True),
    "soldier_b": dict(health=120, damage=4, fireInterval=0.12, burstMin=3, burstMax=6, reactionTime=0.65,
                      spread=0.05, isGrenade=True),
    "soldier_c": dict(health=150, damage=5, fireInterval=0.12, burstMin=3, burstMax=6, reactionTime=0.6,
                      spread=0.045, isWeapons=True),
    "soldier_d": dict(health=100, damage=6, fireInterval=0.35, burstMin=2, burstMax=3, magazine=12,
                      reloadTime=1.4, reactionTime=0.6, spread=0.04, isHealth=True),
    "boss": dict(health=600, damage=7, fireInterval=0.09, burstMin=6, burstMax=10, magazine=80, reloadTime=3.0,
                 reactionTime=0.6, spread=0.06, runSpeed=2.6, eyeHeight=1.6, isWeapons=True),
    "companion": dict(team=1, isCompanion=True, health=300, damage=20, fireInterval=0.14, burstMin=3, burstMax=5,
                      reactionTime=0.8, spread=0.04, alertAfter=4, corpseSeconds=0),
}
# The two sides of a deathmatch are matched: the same gun and health, no drops, bodies cleared soon.
for _bot in ("bot_red", "bot_blue"):
    SOLDIERS[_bot] = dict(health=100, damage=4, fireInterval=0.13, burstMin=3, burstMax=5, reactionTime=0.7,
                          spread=0.05, corpseSeconds=6)
NAMES = {"soldier_a": "Soldier A", "soldier_b": "Soldier B", "soldier_c": "Soldier C", "soldier_d": "Soldier D",
         "boss": "Boss", "companion": "Companion", "bot_red": "Red Bot", "bot_blue": "Blue Bot"}
# Arrow colours: enemies red, the boss a stronger red, the companion the ally's light blue.
INDICATOR = {"soldier_a": [0.8235, 0.2235, 0.1804, 0.9], "soldier_b": [0.8235, 0.2235, 0.1804, 0.9],
             "soldier_c": [0.8235, 0.2235, 0.1804, 0.9], "soldier_d": [0.8235, 0.2235, 0.1804, 0.9],
             "boss": [0.702, 0.149, 0.1176, 1.0], "companion": [0.4353, 0.6588, 0.8627, 0.9],
             "bot_red": [0.8235, 0.2235, 0.1804, 0.9], "bot_blue": [0.4353, 0.6588, 0.8627, 0.9]}
FIRE_SOUND = {"pistol": "synth:shot", "rifle": "synth:shot", "heavy": "synth:shot_heavy"}


def soldier(look):
    tuning = dict(SOLDIERS[look.name])
    tuning.setdefault("maxHealth", tuning["health"])
    tuning["fireAudio"] = ".#AudioSource"
    return rig.character(look, root_components=[
        {"type": "NavMeshAgent", "fields": {"speed": tuning.get("runSpeed", 3.2), "radius": 0.35,
                                            "height": round(1.8 * look.scale, 4), "stoppingDistance": 0.3,
                                            "angularSpeed": 540}},
        {"type": "Animator", "fields": {"runtimeAnimatorController": "asset:" + rig.CONTROLLER}},
        {"type": "AudioSource", "fields": {"clip": FIRE_SOUND[look.gun], "playOnAwake": False,
                                           "spatialBlend": 1, "volume": 0.6}},
        {"type": "SoldierAI", "fields": tuning},
        {"type": "OffScreenIndicator", "fields": {"color": INDICATOR[look.name]}},
    ], bone_components=rig.hit_boxes(), root_name=NAMES[look.name], root_extra={"active": False})


def main():
    for rel, data in rig.clip_files().items():
        write(rel, data)
    write(rig.CONTROLLER, rig.controller())
    for look in LOOKS:
        for rel, data in rig.look_materials(look).items():
            write(rel, data)
        write("characters/%s.json" % look.name, model(look))
        write("prefabs/soldiers/%s.json" % look.name, soldier(look))


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=ROOT, help="content folder to write into (default: content/)")
    ROOT = ap.parse_args().out
    main()
