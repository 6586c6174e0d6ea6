#!/usr/bin/env python3
"""Writes the character content on the shared rig (tools/rig.py): the pose clips
(content/characters/clips/), the animator controller (content/animators/character.json), the look
materials (content/characters/materials/) and one model prefab per look (content/characters/<look>.json:
the rigged body with its animator and hit boxes, no behaviour).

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

# The soldier looks: A..D the rank and file, the boss bigger with the heavy gun, the companion on
# the player's side in a lighter, bluer kit so she reads as a friend at a glance.
LOOKS = [
    rig.Look("soldier_a", uniform=(0.34, 0.39, 0.24), pants=(0.28, 0.31, 0.2), helmet="helmet",
             helmet_colour=(0.27, 0.31, 0.19), gun="rifle"),
    rig.Look("soldier_b", uniform=(0.52, 0.46, 0.33), pants=(0.42, 0.37, 0.27), helmet="cap",
             helmet_colour=(0.35, 0.3, 0.22), skin=(0.62, 0.45, 0.33), gun="rifle"),
    rig.Look("soldier_c", uniform=(0.25, 0.27, 0.3), pants=(0.2, 0.21, 0.24), helmet="helmet",
             helmet_colour=(0.16, 0.17, 0.19), vest=(0.14, 0.15, 0.16), skin=(0.45, 0.32, 0.24), gun="rifle"),
    rig.Look("soldier_d", uniform=(0.42, 0.2, 0.17), pants=(0.24, 0.22, 0.2), helmet="beret",
             helmet_colour=(0.55, 0.1, 0.1), vest=(0.3, 0.27, 0.2), gun="pistol"),
    rig.Look("boss", uniform=(0.16, 0.16, 0.17), pants=(0.12, 0.12, 0.13), helmet="helmet",
             helmet_colour=(0.08, 0.08, 0.09), vest=(0.3, 0.08, 0.07), skin=(0.7, 0.52, 0.4), scale=1.25,
             gun="heavy"),
    rig.Look("companion", uniform=(0.22, 0.34, 0.5), pants=(0.2, 0.26, 0.34), helmet="cap",
             helmet_colour=(0.15, 0.23, 0.36), skin=(0.86, 0.68, 0.55), gloves=(0.12, 0.12, 0.14), scale=0.95,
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


def main():
    for rel, data in rig.clip_files().items():
        write(rel, data)
    write(rig.CONTROLLER, rig.controller())
    for look in LOOKS:
        for rel, data in rig.look_materials(look).items():
            write(rel, data)
        write("characters/%s.json" % look.name, model(look))


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=ROOT, help="content folder to write into (default: content/)")
    ROOT = ap.parse_args().out
    main()
