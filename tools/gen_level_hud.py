#!/usr/bin/env python3
"""Writes the in-level HUD shared by the campaign, zombie and sniper scenes:
content/prefabs/level/hud.json (its own canvas with the HUD controller: crosshair and hit marker,
ammo, grenades, health, kill/head/body/cash counters, head-shot banner, damage arrow, reload
indicator, zombie strike marks, boss and companion alerts, kill and coin effects, screen fade),
content/prefabs/level/pause_toggles.json (sound, music, vibration and auto-shoot toggles for the
pause panel), content/prefabs/level/reward_lines.json (the end-of-level reward lines of the victory
panel), content/prefabs/level/weapon_rig.json (the weapon rig on the player's eye) and
content/animators/crosshair.json (the crosshair's "ZoomIn" / "ZoomOut" states).

Run from anywhere: python3 tools/gen_level_hud.py [--out DIR]. Deterministic; the test
generator.gen_level_hud checks that the checked-in files match the output.
"""
import argparse
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

WHITE = [1, 1, 1, 1]
GREY = [0.85, 0.85, 0.85, 1]
SHADE = [0, 0, 0, 0.45]
PANEL = [0.05, 0.06, 0.08, 0.55]
YELLOW = [0.949, 0.761, 0.188, 1]
RED = [0.851, 0.227, 0.184, 1]
GREEN = [0.3, 0.75, 0.35, 1]
HUD = "/LevelHud"


def rect(anchor, pos, size, anchor_max=None):
    return {"type": "RectTransform", "fields": {"anchorMin": anchor, "anchorMax": anchor_max or anchor,
                                                 "anchoredPosition": pos, "sizeDelta": size}}


def image(colour, target=False):
    return {"type": "Image", "fields": {"color": colour, "raycastTarget": target}}


def text(s, size, colour=WHITE, align="MiddleCenter", bold=False):
    f = {"text": s, "fontSize": size, "color": colour, "alignment": align, "raycastTarget": False, "wrap": False}
    if bold:
        f["fontStyle"] = "Bold"
    return {"type": "Text", "fields": f}


def obj(name, comps, children=None, active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    o["components"] = comps
    if children:
        o["children"] = children
    return o


C = [0.5, 0.5]


def label(name, s, size, pos, box, anchor=C, colour=WHITE, align="MiddleCenter", bold=False, active=True):
    return obj(name, [rect(anchor, pos, box), text(s, size, colour, align, bold)], active=active)


def counter(name, caption, pos):
    """A caption over its number, top-left."""
    return obj(name, [rect([0, 1], pos, [300, 56]), image(PANEL)], [
        label("Label", caption, 24, [-50, 0], [190, 50], colour=GREY, align="MiddleLeft", bold=True),
        label("Count", "0", 36, [90, 0], [110, 50], align="MiddleRight", bold=True),
    ])


def arm(name, pos, size):
    w, h = size
    return obj(name, [rect(C, pos, [w + 4, h + 4])], [
        obj("Shade", [rect(C, [0, 0], [w + 4, h + 4]), image(SHADE)]),
        obj("Bar", [rect(C, [0, 0], [w, h]), image(WHITE)]),
    ])


def crosshair():
    arms = [arm("Up", [0, 22], [4, 20]), arm("Down", [0, -22], [4, 20]), arm("Left", [-22, 0], [20, 4]),
            arm("Right", [22, 0], [20, 4])]
    dot = obj("Dot", [rect(C, [0, 0], [4, 4]), image(WHITE)])
    marker = obj("HitMarker", [rect(C, [0, 0], [60, 60])], [
        obj(f"Tick{i}", [rect(C, [x * 18, y * 18], [10, 10]), image(RED)])
        for i, (x, y) in enumerate([(-1, 1), (1, 1), (-1, -1), (1, -1)])], active=False)
    return obj("Crosshair", [rect(C, [0, 0], [80, 80]),
                             {"type": "Animator", "fields": {"runtimeAnimatorController": "asset:animators/crosshair.json",
                                                             "updateMode": "UnscaledTime"}},
                             {"type": "CrosshairSpread", "fields": {
                                 "animator": f"{HUD}/Play/Crosshair#Animator",
                                 "arms": [f"{HUD}/Play/Crosshair/{a}#RectTransform" for a in ("Up", "Down", "Left", "Right")]}}],
               arms + [dot, marker])


def hud():
    play = [
        # The damage vignette: red screen edges, stretched over the screen (its colour is in the sprite).
        obj("PainFlash", [rect([0, 0], [0, 0], [0, 0], [1, 1]), {"type": "RawImage", "fields": {
            "color": [1, 1, 1, 1], "texture": "asset:textures/fx/vignette.png", "raycastTarget": False}}], active=False),
        obj("ZombieStrike", [rect([0, 0], [0, 0], [0, 0], [1, 1]), image([0.37, 0.06, 0.06, 0.35])], active=False),
        obj("HandMarks", [rect(C, [0, 0], [0, 0])], [
            obj("HandSign", [rect(C, [0, 0], [90, 120]), image([0.37, 0.06, 0.06, 0.8])], active=False)]),
        crosshair(),
        obj("DamageArrow", [rect(C, [0, 0], [10, 10]), {"type": "DamageArrowView", "fields": {
            "tip": f"{HUD}/Play/DamageArrow/Tip#RectTransform", "radius": 260}}], [
            obj("Tip", [rect(C, [0, 260], [36, 36]), image(RED)], [
                obj("Point", [rect(C, [0, 24], [14, 14]), image(RED)])])], active=False),
        obj("Ammo", [rect([1, 0], [-220, 100], [380, 120]), image(PANEL)], [
            label("Label", "AMMO", 30, [70, 0], [120, 0], anchor=[0, 0.5], colour=GREY, bold=True),
            label("Count", "--", 76, [210, 0], [150, 0], anchor=[0, 0.5], align="MiddleRight", bold=True),
            label("Slash", "/", 40, [300, 0], [30, 0], anchor=[0, 0.5], colour=GREY),
            label("Magazine", "--", 40, [350, 0], [80, 0], anchor=[0, 0.5], colour=GREY, align="MiddleLeft"),
        ]),
        obj("Grenades", [rect([1, 0], [-220, 210], [380, 80]), image(PANEL)], [
            label("Label", "GRENADES", 30, [110, 0], [200, 0], anchor=[0, 0.5], colour=GREY, bold=True),
            label("Count", "0", 50, [300, 0], [120, 0], anchor=[0, 0.5], bold=True),
        ]),
        obj("Health", [rect([0, 0], [260, 250], [440, 120]), image(PANEL)], [
            label("Label", "HEALTH", 30, [80, 25], [140, 40], anchor=[0, 0.5], colour=GREY, bold=True),
            obj("Back", [rect([0, 0.5], [220, -20], [400, 30]), image([0.2, 0.2, 0.2, 0.9])]),
            obj("Fill", [rect([0, 0.5], [220, -20], [400, 30]),
                         {"type": "Image", "fields": {"color": GREEN, "raycastTarget": False,
                                                      "type": "Filled", "fillMethod": "Horizontal", "fillAmount": 1}}]),
            label("Value", "1000", 34, [360, 25], [140, 40], anchor=[0, 0.5], bold=True),
        ]),
        counter("Kills", "KILLS", [170, -160]),
        counter("HeadShots", "HEADSHOTS", [170, -222]),
        counter("BodyShots", "BODYSHOTS", [170, -284]),
        counter("Cash", "CASH", [170, -346]),
        label("Reloading", "RELOADING...", 40, [0, -120], [500, 60], colour=YELLOW, bold=True, active=False),
        label("HeadShotBanner", "HEADSHOT!", 72, [0, 220], [800, 110], colour=RED, bold=True, active=False),
        label("BossComing", "WARNING: BOSS INCOMING", 64, [0, 300], [1200, 100], colour=RED, bold=True, active=False),
        label("CompanionDown", "YOUR PARTNER IS DOWN", 54, [0, 150], [1000, 90], colour=YELLOW, bold=True, active=False),
        obj("KillEffects", [rect(C, [0, 0], [0, 0])], [
            label(f"Kill{i}", s, 56, [0, 110], [800, 90], colour=WHITE, bold=True, active=False)
            for i, s in enumerate(["ENEMY DOWN", "ELIMINATED", "TAKEDOWN"])]),
        obj("Coins", [rect(C, [0, 0], [0, 0])], [
            label(f"Coins{i}", "+500", 50, [x, 60], [300, 80], colour=YELLOW, bold=True, active=False)
            for i, x in enumerate([-140, 0, 140])]),
    ]
    fields = {
        "screenFade": f"{HUD}/ScreenFade",
        "indicator": f"{HUD}/Play/DamageArrow#RectTransform",
        "useDirection": False,
        "normelColor": WHITE,
        "enemyPointColor": RED,
        "crossHair": [f"{HUD}/Play/Crosshair/{a}/Bar#Image" for a in ("Up", "Down", "Left", "Right")] +
                     [f"{HUD}/Play/Crosshair/Dot#Image"],
        "crossHairAnimator": f"{HUD}/Play/Crosshair#Animator",
        "hitMarker": f"{HUD}/Play/Crosshair/HitMarker",
        "headShot": [f"{HUD}/Play/HeadShots/Count#Text", "/Canvas/Victory/RewardLines/HeadShots#Text"],
        "bodyShot": [f"{HUD}/Play/BodyShots/Count#Text", "/Canvas/Victory/RewardLines/BodyShots#Text"],
        "levelRewardText": "/Canvas/Victory/RewardLines/LevelReward#Text",
        "levelBonusText": "/Canvas/Victory/RewardLines/LevelBonus#Text",
        "totalRewardText": "/Canvas/Victory/RewardLines/TotalReward#Text",
        "doubleRewardText": "/Canvas/Victory/RewardLines/DoubleButton/Amount#Text",
        "currentKill": f"{HUD}/Play/Kills/Count#Text",
        "autoShootOn": ["/Canvas/Pause/Toggles/AutoShoot/On"],
        "autoShootOff": ["/Canvas/Pause/Toggles/AutoShoot/Off"],
        "soundOn": "/Canvas/Pause/Toggles/Sound/On",
        "soundOff": "/Canvas/Pause/Toggles/Sound/Off",
        "musicOn": "/Canvas/Pause/Toggles/Music/On",
        "musicOff": "/Canvas/Pause/Toggles/Music/Off",
        "vibrationBtnOn": "/Canvas/Pause/Toggles/Vibration/On",
        "vibrationBtnOff": "/Canvas/Pause/Toggles/Vibration/Off",
        "reloadTime": f"{HUD}/Play/Reloading",
        "inventory": "/Canvas/HUD/InventoryButton#Button",
        "headShotEffect": f"{HUD}/Play/HeadShotBanner",
        "indicatorForZombies": f"{HUD}/Play/ZombieStrike#RectTransform",
        "ZombieHandSign": f"{HUD}/Play/HandMarks/HandSign#RectTransform",
        "canvas": f"{HUD}/Play/HandMarks",
        "totalGold": f"{HUD}/Play/Cash/Count#Text",
    }
    fade = obj("ScreenFade", [rect([0, 0], [0, 0], [0, 0], [1, 1]), image([0, 0, 0, 0.85])], active=False)
    return obj("LevelHud", [
        rect([0, 0], [0, 0], [100, 100]),
        {"type": "Canvas", "fields": {"sortingOrder": -1}},
        {"type": "AudioSource", "fields": {"clip": "synth:pickup", "playOnAwake": False}},
        {"type": "InGameProperties", "fields": fields},
        {"type": "RangeHud", "fields": {
            "ammoText": f"{HUD}/Play/Ammo/Count#Text", "magazineText": f"{HUD}/Play/Ammo/Magazine#Text",
            "grenadeText": f"{HUD}/Play/Grenades/Count#Text", "healthBar": f"{HUD}/Play/Health/Fill#Image",
            "healthText": f"{HUD}/Play/Health/Value#Text", "crosshair": f"{HUD}/Play/Crosshair",
            "painFlash": f"{HUD}/Play/PainFlash#RawImage"}},
        {"type": "HudFollowsPanel", "fields": {"panels": ["/Canvas/HUD"], "group": f"{HUD}/Play"}},
    ], [obj("Play", [rect([0, 0], [0, 0], [0, 0], [1, 1])], play), fade])


def toggle(name, caption, y, on_method, off_method):
    """Two faces: 'On' shows while the setting is on (tapping it switches it off), 'Off' the reverse."""
    def face(fname, s, colour, method):
        return obj(fname, [rect(C, [140, 0], [180, 70]), {"type": "Image", "fields": {"color": colour}},
                           {"type": "Button", "fields": {"onClick": {"calls": [
                               {"target": HUD, "component": "InGameProperties", "method": method}]}}}],
                   [label("Label", s, 30, [0, 0], [180, 70], bold=True)])
    return obj(name, [rect(C, [0, y], [520, 80])], [
        label("Caption", caption, 32, [-120, 0], [280, 70], align="MiddleLeft", bold=True),
        face("On", "ON", GREEN, off_method),
        face("Off", "OFF", [0.45, 0.45, 0.48, 1], on_method),
    ])


def pause_toggles():
    rows = [("Sound", "SOUND", "SfxVolumeOn", "SfxVolumeOff"), ("Music", "MUSIC", "MusicVoluneOn", "MusicVoluneOff"),
            ("Vibration", "VIBRATION", "VibrationOn", "VibrationOff"),
            ("AutoShoot", "AUTO SHOOT", "AutoShoot_Off", "AutoShoot_On")]
    children = [toggle(n, c, 150 - i * 90, on, off) for i, (n, c, on, off) in enumerate(rows)]
    reset = obj("Reset", [rect(C, [0, 150 - 4 * 90], [300, 70]), {"type": "Image", "fields": {"color": [0.2, 0.45, 0.8, 1]}},
                          {"type": "Button", "fields": {"onClick": {"calls": [
                              {"target": HUD, "component": "InGameProperties", "method": "SettingReset"}]}}}],
                [label("Label", "RESET", 30, [0, 0], [300, 70], bold=True)])
    return obj("Toggles", [rect(C, [560, 0], [560, 520]), image(PANEL)], children + [reset])


def reward_lines():
    def line(name, caption, y):
        return obj(name, [rect(C, [150, y], [200, 50]), text("0", 36, WHITE, "MiddleLeft", True)],
                   [label("Caption", caption, 30, [-260, 0], [300, 50], colour=GREY, align="MiddleRight")])
    double = obj("DoubleButton", [rect(C, [0, -300], [420, 80]), {"type": "Image", "fields": {"color": YELLOW}},
                                  {"type": "Button", "fields": {"onClick": {"calls": [
                                      {"target": HUD, "component": "InGameProperties", "method": "GetDoubleReward"}]}}}],
                 [label("Caption", "DOUBLE REWARD", 28, [-60, 0], [280, 70], colour=[0.1, 0.1, 0.1, 1], bold=True),
                  label("Amount", "0", 32, [140, 0], [140, 70], colour=[0.1, 0.1, 0.1, 1], bold=True)])
    return obj("RewardLines", [rect(C, [0, -60], [700, 300])], [
        line("HeadShots", "HEADSHOTS", 120), line("BodyShots", "BODYSHOTS", 70),
        line("LevelReward", "KILL CASH", 20), line("LevelBonus", "LEVEL BONUS", -30),
        line("TotalReward", "TOTAL", -80), double])


# The weapon rig on the player's eye: one child per carrier slot, as in the practice range.
WEAPON_PREFABS = ["pistol", "catgun", "assault_rifle", "shotgun", "tank_gun", "fists", "machine_gun",
                  "desert_pistol", "battle_rifle", "minigun"]
IMPACTS = ["Plain", "Concrete", "Wood", "Blood", "Water", "Metal", "Glass", "Melee", "ZombieBlood", "NoDecal"]


def weapon_rig():
    impacts = {f"impact{k}": f"asset:prefabs/impacts/{k.lower() if k != 'ZombieBlood' else 'zombie_blood'}.json"
               for k in IMPACTS}
    # Shots pass the player (8), Ignore Raycast (2), and the zombies' waypoint/marker (11) and sight
    # sphere (12) triggers, which would otherwise stop a shot long before it reaches a zombie.
    fire = {"layerMask": ~((1 << 2) | (1 << 8) | (1 << 11) | (1 << 12)), "tracer": "asset:prefabs/tracer.json", "useTracer": True}
    fire.update(impacts)
    links = {"player": "/Player", "rayfirer": "/WeaponRig/RayFirer", "grenadethrower": "/WeaponRig/GrenadeHand"}
    weapons = []
    for w in WEAPON_PREFABS:
        if w == "fists":
            weapons.append({"prefab": "prefabs/weapons/fists.json", "components": [{"type": "PunchHit", "fields": dict(links)}]})
        else:
            f = dict(links, meleeweapon="/WeaponRig/MeleeHand", recoilCamera="/Player/MainCamera")
            weapons.append({"prefab": f"prefabs/weapons/{w}.json", "components": [{"type": "WeaponController", "fields": f}]})
    hand = {"name": "GrenadeHand", "active": False, "transform": {"position": [0.3, -0.3, 0.6]}, "components": [
        {"type": "Animation", "fields": {"clips": [{"name": "throwAnim", "length": 0.8}], "clip": "throwAnim",
                                         "playAutomatically": False}},
        {"type": "GrenadeThrower", "fields": {"grenade": "asset:prefabs/grenade.json", "throwForce": 12, "throwLift": 3,
                                              "releaseDelay": 0.3}}],
        "children": [{"name": "Hand", "transform": {"scale": [0.1, 0.1, 0.1]}, "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "sphere", "material": {"shader": "Standard", "color": [0.85, 0.68, 0.55, 1]}}}]}]}
    melee = {"name": "MeleeHand", "active": False, "transform": {"position": [0.3, -0.3, 0.5]}, "components": [
        {"type": "Animation", "fields": {"clips": [{"name": "strike", "length": 0.6}], "clip": "strike",
                                         "playAutomatically": False}},
        {"type": "MeleeHand", "fields": {"rayfirer": "/WeaponRig/RayFirer#raycastfire", "hitDelay": 0.25}}],
        "children": [{"name": "Knife", "transform": {"position": [0, 0, 0.1], "scale": [0.03, 0.03, 0.25]}, "components": [
            {"type": "MeshRenderer", "fields": {"mesh": "cube", "material": {"shader": "Standard", "color": [0.7, 0.72, 0.75, 1]}}}]}]}
    return {"name": "WeaponRig", "components": [{"type": "WeaponViewRig", "fields": {"eye": "/Player/MainCamera", "weaponLayer": 10}}],
            "children": [{"name": "RayFirer", "components": [{"type": "raycastfire", "fields": fire}]}, hand, melee] + weapons}


def crosshair_animator():
    return {"parameters": [], "defaultState": "ZoomOut",
            "states": [{"name": "ZoomIn", "length": 0.2, "loop": True}, {"name": "ZoomOut", "length": 0.2, "loop": True}],
            "transitions": []}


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
    write(args.out, "prefabs/level/hud.json", hud())
    write(args.out, "prefabs/level/pause_toggles.json", pause_toggles())
    write(args.out, "prefabs/level/reward_lines.json", reward_lines())
    write(args.out, "prefabs/level/weapon_rig.json", weapon_rig())
    write(args.out, "animators/crosshair.json", crosshair_animator())


if __name__ == "__main__":
    main()
