#!/usr/bin/env python3
"""Generates the team deathmatch arena beside the campaign yard: content/prefabs/arena/arena.json.

The arena lies east of the yard (centre x = 160): a walled field with the player's base in the
south and the enemy base in the north, three lanes split by two long walls with crossings in the
middle, low cover along every lane, spawn points per side and the contested points the bots walk
between (two in each lane, one in each crossing). The prefab's root holds the match controller and
its clock; the geometry and the match HUD (clock, scores, kill feed, respawn count-down) are shown
only in a match.

Run from anywhere: python3 tools/gen_arena.py [--out DIR]. Deterministic; re-running overwrites
the file with identical bytes.
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from maplib import casts_shadow, surface  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")


def hexcolor(h, a=1.0):
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)] + [a]


GROUND = hexcolor("5E5A52")
WALL = hexcolor("8C8A84")
LANE_WALL = hexcolor("6E7478")
COVER = hexcolor("8A6238")
BLUE = hexcolor("3E5878")
RED = hexcolor("8A3A2E")
# The arena's own greys: a dark concrete floor and sheet-metal lane walls.
ARENA_SURFACES = {"5E5A52": ("concrete_dark", "concrete"), "6E7478": ("metal", "metal")}

CX, CZ = 160.0, 0.0   # arena centre
HALF_X, HALF_Z = 30.0, 40.0
WALL_H, WALL_T = 3.2, 0.5
LANE_X = 10.0          # the two lane walls stand at CX -/+ this
LANE_WALL_Z = 22.0     # each lane wall runs z in [-22, 22] with a crossing gap around z = 0
GAP = 3.0              # half-width of the crossing
COVER_H = 1.1          # low enough to shoot over standing

# Cover blocks: (x offset from CX, z, width, depth).
COVERS = [(-20, -14, 2.4, 0.8), (-20, 14, 2.4, 0.8), (-16, 0, 0.8, 2.4), (-24, 4, 1.6, 1.6), (-24, -6, 1.6, 1.6),
          (0, -16, 3.0, 0.8), (0, 16, 3.0, 0.8), (-4, -6, 1.6, 1.6), (4, 6, 1.6, 1.6), (0, 0, 2.0, 2.0),
          (20, -14, 2.4, 0.8), (20, 14, 2.4, 0.8), (16, 0, 0.8, 2.4), (24, -4, 1.6, 1.6), (24, 6, 1.6, 1.6)]

# Spawn points: (name, x offset, z, yaw).
PLAYER_SPAWNS = [("P0", -3, -35, 0), ("P1", 3, -35, 0), ("P2", 0, -37, 0)]
FRIEND_SPAWNS = [("F0", -20, -33, 0), ("F1", 0, -31, 0), ("F2", 20, -33, 0), ("F3", -12, -36, 0), ("F4", 12, -36, 0)]
ENEMY_SPAWNS = [("E0", -20, 33, 180), ("E1", 0, 31, 180), ("E2", 20, 33, 180), ("E3", -8, 36, 180),
                ("E4", 8, 36, 180), ("E5", -14, 30, 180)]

# Contested points the bots roam between: (name, x offset, z).
CONTESTED = [("WestSouth", -20, -8), ("WestNorth", -20, 8), ("MidSouth", 0, -10), ("MidNorth", 0, 10),
             ("EastSouth", 20, -8), ("EastNorth", 20, 8), ("CrossWest", -10, 0), ("CrossEast", 10, 0)]
FEED_LINES = 4

ENEMY_TEMPLATE = "asset:prefabs/soldiers/bot_red.json"
FRIEND_TEMPLATE = "asset:prefabs/soldiers/bot_blue.json"
MATCH_SECONDS = 300


def r3(v):
    return [round(float(x), 4) for x in v]


def box(name, centre, size, colour):
    material, tag = surface(colour, ARENA_SURFACES)
    o = {"name": name, "static": True}
    if tag:
        o["tag"] = tag
    renderer = {"mesh": "cube", "material": material}
    if not casts_shadow(centre[1], size[1]):
        renderer["castShadows"] = False
    o.update({"transform": {"position": r3(centre), "scale": r3(size)},
              "components": [{"type": "MeshRenderer", "fields": renderer},
                             {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]})
    return o


def point(name, x, z, yaw):
    return {"name": name, "transform": {"position": r3([CX + x, 0, CZ + z]), "rotation": r3([0, yaw, 0])}}


def geometry():
    parts = [box("Ground", [CX, -0.5, CZ], [HALF_X * 2 + 2, 1, HALF_Z * 2 + 2], GROUND)]
    y = WALL_H / 2
    parts += [box("WallN", [CX, y, CZ + HALF_Z], [HALF_X * 2, WALL_H, WALL_T], WALL),
              box("WallS", [CX, y, CZ - HALF_Z], [HALF_X * 2, WALL_H, WALL_T], WALL),
              box("WallW", [CX - HALF_X, y, CZ], [WALL_T, WALL_H, HALF_Z * 2], WALL),
              box("WallE", [CX + HALF_X, y, CZ], [WALL_T, WALL_H, HALF_Z * 2], WALL)]
    # Lane walls, each in two pieces around its crossing.
    seg = LANE_WALL_Z - GAP
    for side, sx in (("W", -LANE_X), ("E", LANE_X)):
        for half, sz in (("S", -1), ("N", 1)):
            parts.append(box(f"Lane{side}{half}", [CX + sx, y, CZ + sz * (GAP + seg / 2)], [WALL_T, WALL_H, seg], LANE_WALL))
    # Bases: a low wall in front of each, open at the lane mouths.
    for name, z, colour in (("BaseSouth", -27, BLUE), ("BaseNorth", 27, RED)):
        parts.append(box(name + "W", [CX - 15, COVER_H / 2, CZ + z], [6, COVER_H, 0.6], colour))
        parts.append(box(name + "E", [CX + 15, COVER_H / 2, CZ + z], [6, COVER_H, 0.6], colour))
        parts.append(box(name + "C", [CX, COVER_H / 2, CZ + z], [4, COVER_H, 0.6], colour))
    for i, (x, z, w, d) in enumerate(COVERS):
        parts.append(box(f"Cover{i}", [CX + x, COVER_H / 2, CZ + z], [w, COVER_H, d], COVER))
    return {"name": "Map", "children": parts}


def label(name, text, anchor, pos, size=30, width=220, align="MiddleCenter"):
    return {"name": name, "components": [
        {"type": "RectTransform", "fields": {"anchorMin": anchor, "anchorMax": anchor, "anchoredPosition": pos, "sizeDelta": [width, 44]}},
        {"type": "Text", "fields": {"text": text, "fontSize": size, "color": [0.95, 0.95, 0.95, 1], "alignment": align,
                                    "raycastTarget": False, "wrap": False, "fontStyle": "Bold"}}]}


def kill_feed():
    """Lines at the top right, under the pause button, each on a dark backing shown with it."""
    top_right = [1, 1]
    children = []
    for i in range(FEED_LINES):
        y = -250 - 34 * i
        children.append({"name": f"Back{i}", "active": False, "components": [
            {"type": "RectTransform", "fields": {"anchorMin": top_right, "anchorMax": top_right,
                                                 "anchoredPosition": [-190, y], "sizeDelta": [364, 30]}},
            {"type": "Image", "fields": {"color": [0.08, 0.09, 0.1, 0.6], "raycastTarget": False}}]})
        children.append(label(f"Line{i}", "", top_right, [-196, y], 22, 360, "MiddleRight"))
    return {"name": "KillFeed", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}},
        {"type": "KillFeed", "fields": {"lines": [f"/Arena/MatchHud/KillFeed/Line{i}#Text" for i in range(FEED_LINES)],
                                        "backs": [f"/Arena/MatchHud/KillFeed/Back{i}" for i in range(FEED_LINES)],
                                        "holdSeconds": 5}}],
        "children": children}


def hud():
    top = [0.5, 1]
    return {"name": "MatchHud", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [0, 0], "sizeDelta": [100, 100]}},
        {"type": "Canvas", "fields": {"sortingOrder": -1}}],
        "children": [label("Clock", "05:00", top, [0, -30]),
                     label("OursCaption", "SQUAD", top, [-170, -30], 22),
                     label("Ours", "0", top, [-170, -62]),
                     label("TheirsCaption", "ENEMY", top, [170, -30], 22),
                     label("Theirs", "0", top, [170, -62]),
                     kill_feed(),
                     dict(label("Respawn", "RESPAWN IN 2", [0.5, 0.5], [0, 60], 36, 420), active=False)]}


def arena():
    def spawns(group, pts):
        return {"name": group, "children": [point(n, x, z, yaw) for n, x, z, yaw in pts]}

    fields = {
        "enemyTeam": ENEMY_TEMPLATE,
        "playerTeam": FRIEND_TEMPLATE,
        "player": "/Player",
        "playerSpawnPoints": ["/Arena/Spawns/Player/" + p[0] for p in PLAYER_SPAWNS],
        "enemyTeamSpawnPoints": ["/Arena/Spawns/Enemy/" + p[0] for p in ENEMY_SPAWNS],
        "playerTeamSpawnPoints": ["/Arena/Spawns/Friend/" + p[0] for p in FRIEND_SPAWNS],
        "reference": ["/Canvas/Victory", "/Canvas/Defeat"],
        "playerStats": ["/Arena/MatchHud/Ours#Text"],
        "enemyStats": ["/Arena/MatchHud/Theirs#Text"],
        "playerMulti": "/Arena/MatchHud/Respawn",
        "contestedPoints": ["/Arena/Contested/" + p[0] for p in CONTESTED],
        "killFeed": "/Arena/MatchHud/KillFeed#KillFeed",
        "respawnCountdown": "/Arena/MatchHud/Respawn#Text",
        # The campaign's objectives, level number and enemy count, and the level HUD's counters,
        # which a match does not keep (its scores are on the match HUD).
        "controller": ["/Canvas/Objectives", "/Canvas/HUD/LevelNumber", "/Canvas/HUD/TotalKill",
                       "/LevelHud/Play/Kills", "/LevelHud/Play/HeadShots", "/LevelHud/Play/BodyShots",
                       "/LevelHud/Play/Cash"],
        "tDmEnable": ["/Arena/Map", "/Arena/MatchHud"],
    }
    return {"name": "Arena", "components": [
        {"type": "TeamDeathManager", "fields": fields},
        {"type": "Timer", "fields": {"enabled": False, "totalTime": MATCH_SECONDS, "timer": "/Arena/MatchHud/Clock#Text"}}],
        "children": [geometry(), hud(),
                     {"name": "Spawns", "children": [spawns("Player", PLAYER_SPAWNS), spawns("Friend", FRIEND_SPAWNS),
                                                     spawns("Enemy", ENEMY_SPAWNS)]},
                     {"name": "Contested", "children": [point(n, x, z, 0) for n, x, z in CONTESTED]}]}


def write(out, rel, data):
    path = os.path.join(out, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=ROOT, help="content folder to write into (default: content/)")
    args = ap.parse_args()
    write(args.out, "prefabs/arena/arena.json", arena())


if __name__ == "__main__":
    main()
