"""Map surfaces for the map generators: the shared material (content/materials/NAME.json, textured,
with its normal map and world-space tiling) and the surface tag (bullet impacts, footsteps) that go
with a palette colour of docs/art-direction.md. Colours outside the table stay flat colours.
"""

# palette colour (sRGB hex) -> (shared material, surface tag)
SURFACES = {
    "3C3D40": ("asphalt", "concrete"),
    "8C8A84": ("concrete", "concrete"),
    "5E5C58": ("concrete_dark", "concrete"),
    "8A4B36": ("brick", "concrete"),
    "7C8288": ("metal", "metal"),
    "4E6A58": ("metal_painted", "metal"),
    "A8722C": ("metal_ochre", "metal"),
    "3E5878": ("metal_blue", "metal"),
    "7A3F1E": ("rust", "metal"),
    "8A6238": ("wood", "wood"),
    "5C7A38": ("grass", "dirt"),
    "6E5A40": ("dirt", "dirt"),
}


def casts_shadow(centre_y, height):
    """Ground slabs (their top at or below the ground) cast no shadow: nothing lies under them, and
    they would fill the whole shadow map for nothing."""
    return centre_y + height / 2 > 0.05


def colour_hex(colour):
    """RRGGBB of a colour given as 0..1 floats (alpha ignored)."""
    return "".join("%02X" % max(0, min(255, int(round(float(c) * 255)))) for c in colour[:3])


def surface(colour, extra=None):
    """(material, tag) for a colour: the shared material's reference and its surface tag, or an inline
    flat material and None when the colour is not a map surface. `extra` adds a generator's own
    colours (hex -> (material, tag))."""
    if len(colour) < 4 or colour[3] >= 0.999:
        key = colour_hex(colour)
        hit = (extra or {}).get(key) or SURFACES.get(key)
        if hit:
            return "asset:materials/%s.json" % hit[0], hit[1]
    return {"shader": "Standard", "color": list(colour)}, None
