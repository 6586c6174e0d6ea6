#!/usr/bin/env python3
"""Writes the game's textures and shared materials: tiling surface textures with matching normal
maps (content/textures/NAME.png, NAME_n.png), decal and particle sprites (content/textures/fx/), and
one material file per surface (content/materials/NAME.json) as docs/art-direction.md lists them.

Run from anywhere: python3 tools/gen_textures.py [--out DIR]. Deterministic: every texture is seeded
from its own name.
"""
import argparse
import json
import math
import os
import random
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from texlib import clamp01, fbm, hex_rgb, lerp, mix, normal_map, png_bytes, scale  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
S = 128  # every surface texture is S x S and tiles


def seed(name):
    return zlib.crc32(name.encode())


def shade(base, var, n, amount):
    """base colour darkened/lightened by noise n (0..1) around 0.5."""
    k = 1.0 + (n - 0.5) * 2 * amount
    return tuple(clamp01(c * k) for c in base) if var is None else mix(base, var, clamp01(n))


# ---- surfaces: each returns (albedo, height) ----

def concrete(name, base_hex, stains=0.25):
    base = hex_rgb(base_hex)
    broad = fbm(S, 4, 4, seed(name))
    fine = fbm(S, 32, 2, seed(name) + 1)
    rng = random.Random(seed(name) + 2)
    pix, h = [], []
    for i in range(S * S):
        k = 1.0 + (broad[i] - 0.5) * 0.35 - (max(0.0, 0.42 - broad[i]) * stains * 2)
        k += (fine[i] - 0.5) * 0.18
        if rng.random() < 0.015:
            k *= 0.75  # pores
        pix.append(scale(base, k))
        h.append(fine[i] * 0.7 + broad[i] * 0.3)
    return pix, h


def asphalt(name):
    base = hex_rgb("#3C3D40")
    fine = fbm(S, 32, 2, seed(name))
    broad = fbm(S, 4, 3, seed(name) + 1)
    rng = random.Random(seed(name) + 2)
    pix, h = [], []
    for i in range(S * S):
        k = 1.0 + (fine[i] - 0.5) * 0.35 + (broad[i] - 0.5) * 0.2
        stone = rng.random()
        if stone < 0.06:
            k *= 1.45  # pale aggregate
        elif stone < 0.1:
            k *= 0.7
        pix.append(scale(base, k))
        h.append(fine[i] + (0.4 if stone < 0.06 else 0.0))
    return pix, h


def brick(name):
    brick_c, mortar = hex_rgb("#8A4B36"), hex_rgb("#B9ADA0")
    rows, cols = 8, 4  # bricks 32 x 16 px
    bw, bh = S // cols, S // rows
    rng = random.Random(seed(name))
    tint = [[0.85 + 0.3 * rng.random() for _ in range(cols)] for _ in range(rows)]
    n = fbm(S, 16, 3, seed(name) + 1)
    pix, h = [], []
    for y in range(S):
        r = y // bh
        off = (bw // 2) if r % 2 else 0
        for x in range(S):
            xx = (x + off) % S
            c = xx // bw
            lx, ly = xx % bw, y % bh
            i = y * S + x
            if lx < 2 or ly < 2:
                pix.append(scale(mortar, 0.9 + 0.2 * n[i]))
                h.append(0.1 + 0.1 * n[i])
            else:
                k = tint[r][c] * (0.85 + 0.3 * n[i])
                edge = min(lx - 2, ly - 2, bw - 1 - lx, bh - 1 - ly)
                pix.append(scale(brick_c, k))
                h.append(0.6 + 0.3 * n[i] + (0.0 if edge > 1 else -0.2))
    return pix, h


def metal(name, base_hex, brushed=True):
    base = hex_rgb(base_hex)
    streak = fbm(S, 8, 3, seed(name))
    fine = fbm(S, 64, 1, seed(name) + 1)
    rng = random.Random(seed(name) + 2)
    scratches = set()
    for _ in range(10):
        x, y, dx = rng.randrange(S), rng.randrange(S), rng.uniform(-0.4, 0.4)
        for t in range(rng.randrange(10, 40)):
            scratches.add(((y + t) % S) * S + int(x + dx * t) % S)
    pix, h = [], []
    for y in range(S):
        for x in range(S):
            i = y * S + x
            s = streak[(x * 7 + y * S // 8) % (S * S)] if brushed else streak[i]
            k = 0.9 + 0.2 * s + (fine[i] - 0.5) * 0.1
            if i in scratches:
                k *= 1.3
            pix.append(scale(base, k))
            h.append(0.5 + (fine[i] - 0.5) * 0.3 - (0.3 if i in scratches else 0.0))
    return pix, h


def painted(name, base_hex):
    """Corrugated painted sheet metal (containers, doors) with chips showing bare metal."""
    base, bare = hex_rgb(base_hex), hex_rgb("#7C8288")
    wear = fbm(S, 8, 4, seed(name))
    fine = fbm(S, 32, 2, seed(name) + 1)
    pix, h = [], []
    for y in range(S):
        for x in range(S):
            i = y * S + x
            ridge = 0.5 + 0.5 * math.cos(2 * math.pi * x / 16)
            chip = wear[i] > 0.72
            c = bare if chip else scale(base, 0.85 + 0.25 * ridge + (fine[i] - 0.5) * 0.12)
            pix.append(c)
            h.append(ridge * 0.8 + (fine[i] - 0.5) * 0.1 - (0.1 if chip else 0))
    return pix, h


def rust(name):
    a, b, dark = hex_rgb("#7A3F1E"), hex_rgb("#A65A2A"), hex_rgb("#4A2812")
    n = fbm(S, 8, 5, seed(name))
    fine = fbm(S, 32, 2, seed(name) + 1)
    pix, h = [], []
    for i in range(S * S):
        c = mix(a, b, n[i])
        if fine[i] < 0.3:
            c = mix(c, dark, 0.5)
        pix.append(scale(c, 0.9 + 0.2 * fine[i]))
        h.append(n[i] * 0.5 + fine[i] * 0.5)
    return pix, h


def wood(name, base_hex, planks=4, gaps=True):
    base = hex_rgb(base_hex)
    grain = fbm(S, 8, 3, seed(name))
    fine = fbm(S, 32, 2, seed(name) + 1)
    rng = random.Random(seed(name) + 2)
    pw = S // planks
    tints = [0.85 + 0.3 * rng.random() for _ in range(planks)]
    pix, h = [], []
    for y in range(S):
        for x in range(S):
            i = y * S + x
            p = x // pw
            g = math.sin((x * 0.9 + grain[i] * 14.0) * 1.3)
            k = tints[p] * (0.85 + 0.12 * g + (fine[i] - 0.5) * 0.15)
            gap = gaps and x % pw == 0
            pix.append(scale(base, 0.45 if gap else k))
            h.append(0.0 if gap else 0.6 + 0.15 * g + 0.1 * fine[i])
    return pix, h


def grass(name):
    a, b, dry = hex_rgb("#4E6C2E"), hex_rgb("#6C8A42"), hex_rgb("#8A8A4A")
    blades = fbm(S, 64, 1, seed(name))
    patch = fbm(S, 4, 3, seed(name) + 1)
    pix, h = [], []
    for i in range(S * S):
        c = mix(a, b, blades[i])
        if patch[i] > 0.62:
            c = mix(c, dry, (patch[i] - 0.62) * 2)
        pix.append(c)
        h.append(blades[i])
    return pix, h


def dirt(name):
    a, b = hex_rgb("#5E4C36"), hex_rgb("#7E6A4C")
    n = fbm(S, 8, 4, seed(name))
    fine = fbm(S, 32, 2, seed(name) + 1)
    rng = random.Random(seed(name) + 2)
    pix, h = [], []
    for i in range(S * S):
        c = mix(a, b, n[i])
        pebble = rng.random() < 0.02
        pix.append(scale(c, 1.25 if pebble else 0.9 + 0.2 * fine[i]))
        h.append(fine[i] * 0.6 + n[i] * 0.4 + (0.4 if pebble else 0))
    return pix, h


def glass(name):
    top, bottom = hex_rgb("#9FB8CC"), hex_rgb("#4F6F88")
    n = fbm(S, 4, 2, seed(name))
    pix, h = [], []
    for y in range(S):
        for x in range(S):
            i = y * S + x
            t = y / (S - 1)
            streak = 0.08 if (x + y) % 40 < 6 else 0.0  # a reflection band
            pix.append(tuple(clamp01(c + streak) for c in mix(top, bottom, t * 0.8 + n[i] * 0.2)))
            h.append(0.5)
    return pix, h


def camo(name, colours, cells=4):
    cols = [hex_rgb(c) for c in colours]
    layers = [fbm(S, cells, 3, seed(name) + k) for k in range(len(cols) - 1)]
    fine = fbm(S, 32, 1, seed(name) + 99)
    pix, h = [], []
    for i in range(S * S):
        c = cols[0]
        for k, layer in enumerate(layers):
            if layer[i] > 0.55:
                c = cols[k + 1]
        pix.append(scale(c, 0.95 + 0.1 * fine[i]))
        h.append(0.5 + 0.1 * fine[i])
    return pix, h


def tiger(name, colours):
    a, b = hex_rgb(colours[0]), hex_rgb(colours[1])
    warp = fbm(S, 4, 3, seed(name))
    fine = fbm(S, 32, 1, seed(name) + 1)
    pix, h = [], []
    for y in range(S):
        for x in range(S):
            i = y * S + x
            stripe = math.sin(2 * math.pi * (y / S * 6 + warp[i] * 1.5))
            pix.append(scale(b if stripe > 0.55 else a, 0.95 + 0.1 * fine[i]))
            h.append(0.5 + 0.1 * fine[i])
    return pix, h


def skin(name, base_hex, zombie=False):
    base = hex_rgb(base_hex)
    n = fbm(S, 8, 3, seed(name))
    pores = fbm(S, 64, 1, seed(name) + 1)
    blotch = fbm(S, 4, 3, seed(name) + 2)
    bruise, blood = hex_rgb("#4A4F3A"), hex_rgb("#5E0F0F")
    pix, h = [], []
    for i in range(S * S):
        c = scale(base, 0.93 + 0.1 * n[i] + (pores[i] - 0.5) * 0.05)
        if zombie:
            if blotch[i] > 0.6:
                c = mix(c, bruise, (blotch[i] - 0.6) * 2)
            if blotch[i] < 0.25:
                c = mix(c, blood, (0.25 - blotch[i]) * 3)
        pix.append(c)
        h.append(0.5 + (pores[i] - 0.5) * 0.4)
    return pix, h


def cloth(name):
    base = hex_rgb("#C8C8C8")  # tinted by the material colour
    n = fbm(S, 8, 2, seed(name))
    pix, h = [], []
    for y in range(S):
        for x in range(S):
            i = y * S + x
            weave = 0.5 + 0.5 * math.sin(x * math.pi / 2) * math.sin(y * math.pi / 2)
            pix.append(scale(base, 0.85 + 0.1 * weave + 0.1 * n[i]))
            h.append(weave * 0.6 + n[i] * 0.2)
    return pix, h


def polymer(name, base_hex, stipple=0.08):
    base = hex_rgb(base_hex)
    n = fbm(S, 64, 1, seed(name))
    broad = fbm(S, 4, 2, seed(name) + 1)
    pix, h = [], []
    for i in range(S * S):
        pix.append(scale(base, 1 + (n[i] - 0.5) * stipple * 2 + (broad[i] - 0.5) * 0.08))
        h.append(n[i] * 0.5)
    return pix, h


# name -> (generator, normal strength, sound/impact surface, metres per repeat on map geometry)
SURFACES = {
    "concrete": (lambda n: concrete(n, "#8C8A84"), 2.0, 2.0),
    "concrete_dark": (lambda n: concrete(n, "#5E5C58", 0.4), 2.0, 2.0),
    "asphalt": (asphalt, 2.5, 3.0),
    "brick": (brick, 3.0, 1.6),
    "metal": (lambda n: metal(n, "#7C8288"), 1.5, 1.0),
    "metal_painted": (lambda n: painted(n, "#4E6A58"), 3.0, 1.2),
    "metal_ochre": (lambda n: painted(n, "#A8722C"), 3.0, 1.2),
    "metal_blue": (lambda n: painted(n, "#3E5878"), 3.0, 1.2),
    "rust": (rust, 2.5, 1.0),
    "wood": (lambda n: wood(n, "#8A6238"), 2.5, 1.2),
    "grass": (grass, 2.0, 2.0),
    "dirt": (dirt, 2.5, 2.0),
    "glass": (glass, 0.5, 1.5),
    "camo_woodland": (lambda n: camo(n, ["#4B5320", "#6B5B3A", "#2F3A22", "#1E1E18"]), 1.0, 0),
    "camo_desert": (lambda n: camo(n, ["#C8B48A", "#A88B5E", "#7A6446"]), 1.0, 0),
    "camo_urban": (lambda n: camo(n, ["#8C8C8C", "#5E5E5E", "#2E2E2E", "#B8B8B8"], 6), 1.0, 0),
    "camo_tiger": (lambda n: tiger(n, ["#C87A2A", "#1E1A14"]), 1.0, 0),
    "camo_arctic": (lambda n: camo(n, ["#E6ECEF", "#A6B0B8", "#C8D0D6"]), 1.0, 0),
    "skin_light": (lambda n: skin(n, "#F1C9A5"), 1.0, 0),
    "skin_tan": (lambda n: skin(n, "#D9A27A"), 1.0, 0),
    "skin_medium": (lambda n: skin(n, "#A8714A"), 1.0, 0),
    "skin_dark": (lambda n: skin(n, "#6E4428"), 1.0, 0),
    "skin_zombie": (lambda n: skin(n, "#7E8C6A", True), 1.5, 0),
    "cloth": (cloth, 2.0, 0),
    "gunmetal": (lambda n: metal(n, "#3A3E44"), 1.0, 0),
    "gunwood": (lambda n: wood(n, "#5A3A22", 1, False), 1.5, 0),
    "polymer": (lambda n: polymer(n, "#2A2D31"), 1.0, 0),
}


# ---- effect sprites (RGBA) ----

def sprite(kind):
    size = 64
    rng = random.Random(seed(kind))
    n = fbm(size, 4, 3, seed(kind) + 1)
    pix = []
    for y in range(size):
        for x in range(size):
            dx, dy = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
            r = math.hypot(dx, dy)
            a = math.atan2(dy, dx)
            i = y * size + x
            if kind == "bullet_hole":
                if r < 0.22:
                    c, al = (0.05, 0.05, 0.05), 1.0
                elif r < 0.5 + 0.2 * n[i]:
                    c, al = (0.25, 0.24, 0.22), clamp01(1.2 - r * 1.8)
                else:
                    c, al = (0, 0, 0), 0.0
            elif kind == "blood":
                edge = 0.55 + 0.35 * n[i] + 0.1 * math.sin(a * 7)
                al = clamp01((edge - r) * 8)
                c = (0.37 * (0.8 + 0.3 * n[i]), 0.05, 0.05)
            elif kind == "scorch":
                al = clamp01((0.95 - r) * 1.6) * (0.6 + 0.4 * n[i])
                c = (0.06, 0.05, 0.05)
            elif kind == "smoke":
                al = clamp01(1 - r) ** 1.5 * (0.5 + 0.5 * n[i])
                c = (1, 1, 1)
            elif kind == "flash":
                spikes = max(0.0, math.cos(a * 3)) ** 8 * 0.6
                al = clamp01((1 - r / (0.35 + spikes)) * 1.5)
                c = (1, 0.95, 0.8)
            elif kind == "flame":
                al = clamp01(1 - r) ** 1.2 * (0.6 + 0.4 * n[i])
                c = (1, 0.7 + 0.3 * (1 - r), 0.35 * (1 - r))
            elif kind == "vignette":  # the damage flash: red at the edges, clear in the middle
                edge = max(abs(dx), abs(dy)) * 0.6 + r * 0.4
                al = clamp01((edge - 0.55) / 0.45) ** 1.5 * (0.85 + 0.15 * n[i])
                c = (0.56, 0.0, 0.0)
            else:  # spark
                al = clamp01(1 - r * 2.5)
                c = (1, 0.9, 0.6)
            pix.append((c[0], c[1], c[2], al))
    rng.random()
    return pix, size


FX = ["bullet_hole", "blood", "scorch", "smoke", "flash", "flame", "spark", "vignette"]


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as f:
        f.write(data)


# Large flat map surfaces seen up close at a grazing angle: their normal detail drawn gentler.
BUMP_SCALE = {"asphalt": 0.5, "concrete": 0.6, "concrete_dark": 0.6}


def material(name, world_uv):
    m = {
        "shader": "Standard",
        "color": [1, 1, 1, 1],
        "texture": "asset:textures/%s.png" % name,
        "textures": {"_BumpMap": "asset:textures/%s_n.png" % name},
        "floats": {"_BumpScale": BUMP_SCALE.get(name, 1)},
    }
    if world_uv:
        m["floats"]["_WorldUV"] = world_uv
    return json.dumps(m, indent=1) + "\n"


def main():
    for name, (make, strength, world_uv) in SURFACES.items():
        pix, height = make(name)
        write("textures/%s.png" % name, png_bytes(pix, S, S))
        write("textures/%s_n.png" % name, png_bytes(normal_map(height, S, strength), S, S))
        write("materials/%s.json" % name, material(name, world_uv))
    for kind in FX:
        pix, size = sprite(kind)
        write("textures/fx/%s.png" % kind, png_bytes(pix, size, size, alpha=True))


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=ROOT, help="content folder to write into (default: content/)")
    ROOT = ap.parse_args().out
    main()
