"""Small helpers for the texture generator: seeded tileable noise, colour mixing, a height-to-normal
filter and a PNG writer (zlib, standard library only). Images are flat lists, row by row from the
top; RGB(A) pixels are tuples of floats 0..1."""
import random
import struct
import zlib


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in range(0, 6, 2))


def lerp(a, b, t):
    return a + (b - a) * t


def mix(c1, c2, t):
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def scale(c, k):
    return tuple(v * k for v in c)


def clamp01(v):
    return 0.0 if v < 0 else 1.0 if v > 1 else v


def value_noise(size, cells, rng):
    """Tileable value noise: a cells x cells grid of random values, smoothly interpolated."""
    grid = [[rng.random() for _ in range(cells)] for _ in range(cells)]
    step = cells / size
    xs = []
    for x in range(size):
        gx = x * step
        x0 = int(gx)
        t = gx - x0
        xs.append((x0 % cells, (x0 + 1) % cells, t * t * (3 - 2 * t)))
    out = []
    for y in range(size):
        gy = y * step
        y0 = int(gy)
        t = gy - y0
        wy = t * t * (3 - 2 * t)
        r0, r1 = grid[y0 % cells], grid[(y0 + 1) % cells]
        row = [a + (b - a) * wy for a, b in zip(r0, r1)]
        out.extend(row[i0] + (row[i1] - row[i0]) * wx for i0, i1, wx in xs)
    return out


def fbm(size, cells, octaves, seed, gain=0.5):
    """Sum of octaves of tileable value noise, normalised to 0..1."""
    rng = random.Random(seed)
    total = [0.0] * (size * size)
    amp, norm = 1.0, 0.0
    c = cells
    for _ in range(octaves):
        if c > size:
            break
        n = value_noise(size, c, rng)
        total = [t + v * amp for t, v in zip(total, n)]
        norm += amp
        amp *= gain
        c *= 2
    return [t / norm for t in total]


def normal_map(height, size, strength):
    """Tangent-space normals from a tileable height field (0..1), +Y (green) up, as RGB tuples."""
    out = []
    for y in range(size):
        up = ((y - 1) % size) * size
        dn = ((y + 1) % size) * size
        row = y * size
        for x in range(size):
            l = height[row + (x - 1) % size]
            r = height[row + (x + 1) % size]
            u = height[up + x]
            d = height[dn + x]
            nx = (l - r) * strength
            ny = (d - u) * strength
            inv = 1.0 / (nx * nx + ny * ny + 1.0) ** 0.5
            out.append((nx * inv * 0.5 + 0.5, ny * inv * 0.5 + 0.5, inv * 0.5 + 0.5))
    return out


def png_bytes(pixels, width, height, alpha=False):
    """PNG image of float RGB(A) pixels (rows from the top)."""
    channels = 4 if alpha else 3
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for p in pixels[y * width:(y + 1) * width]:
            for c in range(channels):
                v = p[c] if c < len(p) else 1.0
                raw.append(int(clamp01(v) * 255 + 0.5))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))
