"""Low-poly mesh building for the model generators: convex boxes, extruded convex profiles and
cylinders with flat (per-face) normals and box-projected texture coordinates, gathered into named
meshes and written as one glTF 2.0 file with an embedded buffer.

Shapes are authored in the game's space (left-handed: +x right, +y up, +z forward, metres); the
writer mirrors x into glTF's right-handed space, which the game's loader mirrors back.
"""
import base64
import json
import math
import struct

UV_PER_METRE = 4.0  # one texture repeat every 25 cm on model parts


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _norm(a):
    l = math.sqrt(_dot(a, a)) or 1.0
    return (a[0] / l, a[1] / l, a[2] / l)


class Mesh:
    def __init__(self, name):
        self.name = name
        self.pos, self.nrm, self.uv, self.idx = [], [], [], []

    def face(self, pts, inside):
        """A flat convex polygon; wound so its normal points away from `inside` (the shape's centre)."""
        n = (0.0, 0.0, 0.0)
        for i in range(len(pts)):  # Newell's normal
            a, b = pts[i], pts[(i + 1) % len(pts)]
            n = (n[0] + (a[1] - b[1]) * (a[2] + b[2]), n[1] + (a[2] - b[2]) * (a[0] + b[0]),
                 n[2] + (a[0] - b[0]) * (a[1] + b[1]))
        centre = tuple(sum(p[k] for p in pts) / len(pts) for k in range(3))
        # Newell's normal follows the right-hand rule; our winding wants cross(b - a, c - a) outwards
        # in our left-handed sense, which is the same arithmetic: orient by the centre.
        if _dot(n, _sub(centre, inside)) < 0:
            pts = list(reversed(pts))
            n = (-n[0], -n[1], -n[2])
        n = _norm(n)
        ax = max(range(3), key=lambda k: abs(n[k]))
        u_axis, v_axis = {0: (2, 1), 1: (0, 2), 2: (0, 1)}[ax]
        base = len(self.pos)
        for p in pts:
            self.pos.append(p)
            self.nrm.append(n)
            self.uv.append((p[u_axis] * UV_PER_METRE, p[v_axis] * UV_PER_METRE))
        # Fan triangles, each with cross(b - a, c - a) along n.
        for i in range(1, len(pts) - 1):
            a, b, c = base, base + i, base + i + 1
            if _dot(_cross(_sub(pts[i], pts[0]), _sub(pts[i + 1], pts[0])), n) < 0:
                b, c = c, b
            self.idx += [a, b, c]

    def box(self, lo, hi):
        (x0, y0, z0), (x1, y1, z1) = lo, hi
        c = ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2)
        v = [(x, y, z) for x in (x0, x1) for y in (y0, y1) for z in (z0, z1)]
        for quad in ((0, 1, 3, 2), (4, 5, 7, 6), (0, 1, 5, 4), (2, 3, 7, 6), (0, 2, 6, 4), (1, 3, 7, 5)):
            self.face([v[i] for i in quad], c)
        return self

    def extrude(self, axis, profile, lo, hi):
        """A convex profile (2D points in the plane across `axis`) swept from lo to hi along it.
        axis "x": profile points are (z, y); "z": (x, y); "y": (x, z)."""
        def put(p, t):
            a, b = p
            return {"x": (t, b, a), "z": (a, b, t), "y": (a, t, b)}[axis]
        ca = sum(p[0] for p in profile) / len(profile)
        cb = sum(p[1] for p in profile) / len(profile)
        centre = put((ca, cb), (lo + hi) / 2)
        self.face([put(p, lo) for p in profile], centre)
        self.face([put(p, hi) for p in profile], centre)
        for i in range(len(profile)):
            a, b = profile[i], profile[(i + 1) % len(profile)]
            self.face([put(a, lo), put(b, lo), put(b, hi), put(a, hi)], centre)
        return self

    def cylinder(self, axis, centre, radius, lo, hi, sides=8, radius_hi=None):
        """A prism of `sides` faces along `axis` through `centre` (the two other coordinates), from lo
        to hi; `radius_hi` tapers it (a cone when 0)."""
        r1 = radius if radius_hi is None else radius_hi
        ring0 = [(centre[0] + radius * math.cos(2 * math.pi * (k + 0.5) / sides),
                  centre[1] + radius * math.sin(2 * math.pi * (k + 0.5) / sides)) for k in range(sides)]
        ring1 = [(centre[0] + r1 * math.cos(2 * math.pi * (k + 0.5) / sides),
                  centre[1] + r1 * math.sin(2 * math.pi * (k + 0.5) / sides)) for k in range(sides)]

        def put(p, t):
            a, b = p
            return {"x": (t, b, a), "z": (a, b, t), "y": (a, t, b)}[axis]
        mid = put(centre, (lo + hi) / 2)
        self.face([put(p, lo) for p in ring0], mid)
        if r1 > 1e-6:
            self.face([put(p, hi) for p in ring1], mid)
        for i in range(sides):
            j = (i + 1) % sides
            quad = [put(ring0[i], lo), put(ring0[j], lo), put(ring1[j], hi), put(ring1[i], hi)]
            if r1 <= 1e-6:
                quad = quad[:3]
            self.face(quad, mid)
        return self

    def triangles(self):
        return len(self.idx) // 3


def write_gltf(meshes, points, generator):
    """glTF JSON text holding the meshes (one node each) and empty nodes named by `points`
    ({name: (x, y, z)}, e.g. muzzle and shell-eject points)."""
    buf = bytearray()
    views, accessors, gl_meshes, nodes = [], [], [], []

    def add(data, fmt, count, kind, target, minmax=None, comp=5126):
        while len(buf) % 4:
            buf.append(0)
        off = len(buf)
        buf.extend(data)
        views.append({"buffer": 0, "byteOffset": off, "byteLength": len(data), "target": target})
        acc = {"bufferView": len(views) - 1, "componentType": comp, "count": count, "type": kind}
        if minmax:
            acc["min"], acc["max"] = minmax
        accessors.append(acc)
        return len(accessors) - 1

    for m in meshes:
        pos = [(-p[0], p[1], p[2]) for p in m.pos]
        nrm = [(-n[0], n[1], n[2]) for n in m.nrm]
        idx = []
        for t in range(0, len(m.idx), 3):  # mirroring turns the winding round
            idx += [m.idx[t], m.idx[t + 2], m.idx[t + 1]]
        lo = [round(min(p[k] for p in pos), 6) for k in range(3)]
        hi = [round(max(p[k] for p in pos), 6) for k in range(3)]
        pa = add(b"".join(struct.pack("<3f", *p) for p in pos), "3f", len(pos), "VEC3", 34962, (lo, hi))
        na = add(b"".join(struct.pack("<3f", *n) for n in nrm), "3f", len(nrm), "VEC3", 34962)
        ua = add(b"".join(struct.pack("<2f", u, 1.0 - v) for u, v in m.uv), "2f", len(m.uv), "VEC2", 34962)
        ia = add(struct.pack("<%dH" % len(idx), *idx), "H", len(idx), "SCALAR", 34963, comp=5123)
        gl_meshes.append({"name": m.name, "primitives": [
            {"attributes": {"POSITION": pa, "NORMAL": na, "TEXCOORD_0": ua}, "indices": ia, "mode": 4}]})
        nodes.append({"name": m.name, "mesh": len(gl_meshes) - 1})
    for name, p in points.items():
        nodes.append({"name": name, "translation": [round(-p[0], 6), round(p[1], 6), round(p[2], 6)]})
    doc = {
        "asset": {"version": "2.0", "generator": generator},
        "scene": 0,
        "scenes": [{"nodes": list(range(len(nodes)))}],
        "nodes": nodes,
        "meshes": gl_meshes,
        "accessors": accessors,
        "bufferViews": views,
        "buffers": [{"byteLength": len(buf),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(buf)).decode()}],
    }
    return json.dumps(doc, separators=(",", ":")) + "\n"
