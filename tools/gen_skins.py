#!/usr/bin/env python3
"""Writes the weapon skins: four texture variants per weapon (factory finish, desert camo, gold,
arctic camo) as small PNGs under textures/skins/, the two shared materials of each weapon model
(materials/weapons/<id>.json and <id>_mobile.json, both starting on the factory finish), and one
WeaponsSkin asset per weapon (skins/<id>.json) listing the textures in shop order.

Run from anywhere: python3 tools/gen_skins.py [--out DIR]. Deterministic; the test generator.gen_skins
checks that the checked-in files match the output.
"""
import argparse
import json
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in tools/
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import png_bytes  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
SIZE = 32

# weapon index: (file id, base colour of the factory finish)
WEAPONS = {
    0: ("pistol", (70, 74, 80)),
    1: ("catgun", (196, 120, 150)),
    2: ("assault_rifle", (88, 92, 70)),
    3: ("shotgun", (110, 80, 56)),
    4: ("tank_gun", (84, 98, 64)),
    5: ("zombie_shotgun", (120, 60, 50)),
    6: ("zombie_minigun", (90, 110, 60)),
    9: ("machine_gun", (64, 66, 70)),
    10: ("desert_pistol", (150, 150, 156)),
    11: ("battle_rifle", (60, 70, 84)),
    12: ("minigun", (96, 96, 104)),
}
SKIN_NAMES = ("factory", "desert", "gold", "arctic")


class Lcg:
    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self):
        self.s = (self.s * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.s >> 8

    def unit(self):
        return self.next() / float(1 << 24)


def clamp(v):
    return max(0, min(255, int(v)))


def camo(rng, palette):
    """Blobs of flat colour: a few random centres per colour, nearest centre wins (wrapping edges)."""
    centres = [(rng.unit() * SIZE, rng.unit() * SIZE, i % len(palette)) for i in range(10)]
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            best, colour = 1e9, palette[0]
            for cx, cy, ci in centres:
                dx = min(abs(x - cx), SIZE - abs(x - cx))
                dy = min(abs(y - cy), SIZE - abs(y - cy))
                d = dx * dx + dy * dy
                if d < best:
                    best, colour = d, palette[ci]
            row.append(colour)
        rows.append(row)
    return rows


def texture(slot, skin):
    base = WEAPONS[slot][1]
    rng = Lcg(slot * 7919 + skin * 104729 + 1)
    if skin == 0:  # factory: the base colour with a faint brushed grain
        rows = [[tuple(clamp(c + (rng.unit() - 0.5) * 10 + (6 if y % 8 == 0 else 0)) for c in base)
                 for x in range(SIZE)] for y in range(SIZE)]
    elif skin == 1:
        rows = camo(rng, [(194, 164, 110), (150, 118, 74), (108, 84, 54), (214, 190, 140)])
    elif skin == 2:  # gold with a diagonal sheen
        rows = [[(clamp(212 + 30 * ((x + y) % 16 < 3)), clamp(168 + 30 * ((x + y) % 16 < 3)), 52)
                 for x in range(SIZE)] for y in range(SIZE)]
    else:
        rows = camo(rng, [(232, 236, 240), (170, 180, 192), (110, 120, 134), (200, 210, 220)])
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=ROOT, help="content folder to write into (default: content/)")
    out = ap.parse_args().out

    def path(rel):
        p = os.path.join(out, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        return p

    def write_json(rel, data):
        with open(path(rel), "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")

    for slot, (fid, _) in sorted(WEAPONS.items()):
        skins = []
        for s, name in enumerate(SKIN_NAMES):
            rel = "textures/skins/%s_%s.png" % (fid, name)
            with open(path(rel), "wb") as f:
                f.write(png_bytes(texture(slot, s)))
            skins.append({"pirce": [0, 1500, 3000, 2000][s], "skin": "asset:" + rel, "skinSprite": "asset:" + rel})
        first = "asset:textures/skins/%s_%s.png" % (fid, SKIN_NAMES[0])
        write_json("materials/weapons/%s.json" % fid, {"shader": "Standard", "color": [1, 1, 1, 1], "texture": first})
        write_json("materials/weapons/%s_mobile.json" % fid, {"shader": "Mobile", "color": [1, 1, 1, 1], "texture": first})
        write_json("skins/%s.json" % fid, {
            "skins": skins,
            "standardMat": "asset:materials/weapons/%s.json" % fid,
            "mobileMat": "asset:materials/weapons/%s_mobile.json" % fid,
        })


if __name__ == "__main__":
    main()
