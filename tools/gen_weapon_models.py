#!/usr/bin/env python3
"""Writes the weapon models: one glTF file per weapon (content/models/weapons/FID.gltf) holding a
mesh per part (frame, furniture, slide, bolt, pump, magazine, rotor, scope ...) and empty nodes at
the muzzle and shell-eject points, and one model prefab per weapon
(content/prefabs/weapons/models/FID.json: an object "Body" showing the frame, with a child per other
part) that the weapon prefabs of tools/gen_weapons.py include. The parts are defined in tools/weaponlib.py.

Run from anywhere: python3 tools/gen_weapon_models.py [--out DIR].
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import weaponlib  # noqa: E402
from meshlib import write_gltf  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
TRIANGLE_BUDGET = 1500  # per weapon, docs/art-direction.md


def write(rel, text):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main():
    for fid in weaponlib.MODELS:
        m = weaponlib.model(fid)
        if m.triangles() > TRIANGLE_BUDGET:
            raise SystemExit("%s: %d triangles, over the budget of %d" % (fid, m.triangles(), TRIANGLE_BUDGET))
        meshes = [mesh for mesh, _mat, _pivot in m.parts]
        write("models/weapons/%s.gltf" % fid, write_gltf(meshes, m.points, "tools/gen_weapon_models.py"))
        write("prefabs/weapons/models/%s.json" % fid, json.dumps(weaponlib.prefab(fid), indent=1) + "\n")


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=ROOT, help="content folder to write into (default: content/)")
    ROOT = ap.parse_args().out
    main()
