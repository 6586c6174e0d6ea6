"""Minimal PNG encoder for the content generators (Python standard library only).

png_bytes(rows) takes rows of (r, g, b) or (r, g, b, a) tuples, first row at the top, and returns the
bytes of an 8-bit RGBA PNG. The output depends only on the pixels, so generators stay deterministic.
"""
import struct
import zlib


def png_bytes(rows):
    height = len(rows)
    width = len(rows[0]) if rows else 0
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw.extend((px[0], px[1], px[2], px[3] if len(px) > 3 else 255))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))
