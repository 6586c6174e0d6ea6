#!/usr/bin/env python3
"""Writes the menu scene (scenes/menu.json) and its pictures: the home panel with the 3D menu
character, the mode cards, the campaign (60), zombie (50) and sniper (50) level grids, the weapon
shop with its rotating preview and skin buttons, the settings, profile, avatar and controls overlays,
the loading panel with its pictures, the deathmatch waiting panel and the quit confirmation; and the
pause-panel additions the level scenes include (prefabs/frontend/pause_extras*.json: quit, and home for
the practice range, plus the movement-speed slider).

The shop's names and statistic bars come from the weapons' data assets in content/weapons/ (read,
never written), so a retuned weapon shows its new figures after a re-run. Pictures (avatars, loading
pictures, the scrolling backdrop) go under textures/menu/ and the backdrop material under
materials/menu/.

Run from anywhere: python3 tools/gen_menu.py [--out DIR]. Deterministic; the test generator.gen_menu
checks that the checked-in files match the output.
"""
import argparse
import json
import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in tools/
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import png_bytes  # noqa: E402
import rig  # noqa: E402
import menu_ads  # noqa: E402

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# ---- palette (stylised, flat) ----
BG = [0.07, 0.09, 0.12, 1]
PANEL = [0.12, 0.15, 0.19, 0.94]
CARD = [0.17, 0.21, 0.27, 1]
LOCKED = [0.22, 0.24, 0.27, 1]
OPEN = [0.2, 0.42, 0.72, 1]
ACCENT = [0.96, 0.58, 0.16, 1]
GREEN = [0.28, 0.66, 0.34, 1]
RED = [0.78, 0.26, 0.22, 1]
VIDEO = [0.55, 0.3, 0.75, 1]
WHITE = [1, 1, 1, 1]
MUTED = [0.72, 0.76, 0.82, 1]
CLEAR = [0, 0, 0, 0]

# ---- shop weapons: index -> (data asset id or None, shown in the normal list) ----
SLOTS = 13
WEAPON_FILES = {0: "pistol", 1: "catgun", 2: "assault_rifle", 3: "shotgun", 4: "tank_gun", 5: "zombie_shotgun",
                9: "machine_gun", 10: "desert_pistol", 11: "battle_rifle", 12: "minigun"}
# Zombie weapon 6 is the flamethrower, whose tuning lives on its prefab (tools/gen_weapons.py).
FLAMETHROWER_SLOT = 6
FLAMETHROWER_PREFAB = "prefabs/weapons/flamethrower.json"
EXTRA_NAMES = {7: "Sniper Rifle", 8: "Bare Hands"}
IN_NORMAL_LIST = [0, 1, 2, 3, 4, 9, 10, 11, 12]
PRICES = {0: 0, 1: 0, 2: 3000, 3: 2500, 4: 0, 5: 0, 6: 6000, 7: 0, 8: 0, 9: 5000, 10: 2000, 11: 4000, 12: 8000}
SKINNED = sorted(WEAPON_FILES)  # weapons with skin assets (tools/gen_skins.py)
SKIN_SLOTS = 4
AVATARS = 6
LOADING_PICTURES = 3

# The menu character's figure stands where the menu puts it back (MenuManager.Character_Reset).
FIGURE_POS = [-8, -64.8, 92]
CAMERA_POS = [-9.5, -63.35, 98.4]
PREVIEW_POS = [-11.9, -63.5, 93.4]


# ---------------------------------------------------------------------------------------------------
# Scene building helpers

def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def call(target, component, method, argument=None):
    c = {"target": target, "component": component, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), anchor_max=None, pivot=None):
    f = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor), "anchoredPosition": list(pos),
         "sizeDelta": list(size)}
    if pivot is not None:
        f["pivot"] = list(pivot)
    return comp("RectTransform", **f)


def stretch():
    return rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1))


def node(name, components=(), children=(), active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    o.update(extra)
    if components:
        o["components"] = list(components)
    if children != ():
        o["children"] = children if isinstance(children, list) else list(children)
    return o


def image(color, raycast=True, sprite=None, **extra):
    f = {"color": color}
    if not raycast:
        f["raycastTarget"] = False
    if sprite:
        f["sprite"] = sprite
    f.update(extra)
    return comp("Image", **f)


def text(name, s, pos=(0, 0), size=(400, 60), font=32, color=WHITE, align="MiddleCenter", anchor=(0.5, 0.5),
         active=True, style=None):
    f = {"text": s, "fontSize": font, "alignment": align, "color": color, "raycastTarget": False}
    if style:
        f["fontStyle"] = style
    return node(name, [rect(anchor, pos, size), comp("Text", **f)], active=active)


def button(name, label, pos, size, calls, color=OPEN, anchor=(0.5, 0.5), font=34, children=(), active=True,
           interactable=True, click=True, label_color=WHITE):
    """A button: its image is the target graphic, a Label child carries the text (last, so it draws on top)."""
    calls = list(calls)
    if click and interactable:
        calls.append(call("/Setting", "Setting", "ClickAudio", 0))
    fields = {"onClick": {"calls": calls}}
    if not interactable:
        fields["interactable"] = False
    kids = list(children)
    if label is not None:
        kids.append(text("Label", label, size=size, font=font, color=label_color))
    return node(name, [rect(anchor, pos, size), image(color), comp("Button", **fields)], kids, active=active)


def panel(name, children, active=False, color=BG, extra=()):
    return node(name, [stretch(), image(color)] + list(extra), children, active=active)


# Headers hang from the top edge: wide screens have less canvas height than the 1080 reference.
TOP = (0.5, 1)
TOP_Y = -85


def title(s, y=None):
    if y is not None:
        return text("Title", s, pos=(0, y), size=(1400, 110), font=72, style="Bold")
    return text("Title", s, pos=(0, TOP_Y), size=(1400, 110), font=72, style="Bold", anchor=TOP)


def back(target_calls):
    return button("Back", "< BACK", (150, TOP_Y), (220, 90), target_calls, color=CARD, font=30, anchor=(0, 1))


def heading(s):
    return text("Heading", s, pos=(0, TOP_Y), size=(900, 100), font=64, style="Bold", anchor=TOP)


def top_right(name, label, calls):
    return button(name, label, (-190, TOP_Y), (300, 90), calls, color=ACCENT, anchor=(1, 1))


def slider(path, pos, size, lo, hi, value, calls=(), interactable=True, color=ACCENT, whole=False):
    """A slider at the absolute scene path `path` (its fill and handle are referenced from there)."""
    name = path.rsplit("/", 1)[1]
    fill = node("Fill", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)), image(color, raycast=False)])
    handle = node("Handle", [rect((0, 0.5), (0, 0), (26, size[1] + 18), anchor_max=(0, 0.5)),
                             image(WHITE, raycast=False)], active=interactable)
    fields = {"minValue": lo, "maxValue": hi, "value": value, "wholeNumbers": whole,
              "fillRect": path + "/Fill#RectTransform", "handleRect": path + "/Handle#RectTransform",
              "onValueChanged": {"calls": list(calls)}}
    if not interactable:
        fields["interactable"] = False
    return node(name, [rect((0.5, 0.5), pos, size), image(LOCKED), comp("Slider", **fields)], [fill, handle])


# ---------------------------------------------------------------------------------------------------
# Weapon data (read from the weapons' assets)

def weapon_info(content):
    info = {}
    for slot in range(SLOTS):
        fid = WEAPON_FILES.get(slot)
        if fid:
            with open(os.path.join(content, "weapons", fid + ".json")) as f:
                w = json.load(f)
            dmg = float(w.get("damage", 0)) * int(w.get("projectilecount", 1))
            damage = min(100, int(round(dmg / 2)))
            grip = max(5, min(100, int(round(100 - float(w.get("recoil", 0)) * 15 - float(w.get("spreadNormal", 0)) * 250))))
            rng = min(100, int(round(float(w.get("range", 0)) * 2 / 3)))
            info[slot] = (w.get("WeaponName", fid), damage, grip, rng)
        elif slot == FLAMETHROWER_SLOT:
            info[slot] = flamethrower_info(content)
        else:
            info[slot] = (EXTRA_NAMES[slot], 0, 0, 0)
    return info


def flamethrower_info(content):
    """Name and bars of the flamethrower: damage from what its jet can land in a second (every particle
    that touches deals its damage), no recoil or spread, and the jet's reach as the range."""
    with open(os.path.join(content, FLAMETHROWER_PREFAB)) as f:
        prefab = json.load(f)
    flames = next(c for c in prefab["children"] if c.get("name") == "Flames")
    jet = next(c for c in flames["children"] if c["name"] == "Jet")
    ps = next(c["fields"] for c in jet["components"] if c["type"] == "ParticleSystem")
    hurt = next(c["fields"] for c in jet["components"] if c["type"] == "FlameParticles")
    per_second = float(hurt["damage"]) * 50  # the jet's rate while firing (player/flamethrower.h)
    damage = min(100, int(round(per_second / 2)))
    reach = float(ps["startSpeed"]) * float(ps["startLifetime"])
    return (prefab["name"], damage, 100, min(100, int(round(reach * 2 / 3))))


# ---------------------------------------------------------------------------------------------------
# Panels

def home_panel():
    left = [
        button("Play", "PLAY", (0, 120), (520, 140), [call("/MenuManager", "MenuManager", "EnablePanel", 1)],
               color=ACCENT, font=56),
        button("Settings", "SETTINGS", (0, -50), (520, 110), [call("/MenuManager", "MenuManager", "CustomEnableReferece", 0)],
               color=CARD),
        button("Profile", "PROFILE", (0, -180), (520, 110), [call("/MenuManager", "MenuManager", "CustomEnableReferece", 1)],
               color=CARD),
        button("Quit", "QUIT", (0, -310), (520, 110), [call("/MenuManager", "MenuManager", "Exit")], color=CARD),
    ]
    buttons = node("Buttons", [rect((0.5, 0.5), (520, -40), (560, 760))], left)
    header = node("Header", [rect((0, 1), (0, 0), (0, 140), anchor_max=(1, 1), pivot=(0.5, 1)), image([0, 0, 0, 0.35])], [
        node("Avatar", [rect((0, 0.5), (90, 0), (100, 100)), image(WHITE, raycast=False, sprite=avatar_ref(0))]),
        text("PlayerName", "GUEST PLAYER", pos=(440, 0), size=(560, 80), font=40, align="MiddleLeft", anchor=(0, 0.5)),
        text("Game", "LAST SQUAD", pos=(0, 0), size=(700, 110), font=78, style="Bold", anchor=(0.5, 0.5)),
        node("CashIcon", [rect((1, 0.5), (-330, 0), (60, 60)), image(ACCENT, raycast=False)]),
        text("Cash", "0", pos=(-160, 0), size=(260, 80), font=46, align="MiddleLeft", anchor=(1, 0.5)),
    ])
    hint = node("TutorialHint", [rect((0.5, 0.5), (520, 255), (700, 130)), image([0, 0, 0, 0.75]), comp("ShowHide")], [
        text("Say", "Pick a mode and a level, then equip a weapon.", pos=(0, 28), size=(660, 60), font=28),
        button("Ok", "GOT IT", (0, -32), (200, 56), [call("/MenuTutorial", "MenuTutorial", "TutorialOne"),
                                                      call("/Canvas/Home/TutorialHint", "ShowHide", "Hide")],
               color=GREEN, font=26),
    ], active=False)
    help_ = text("Keys", "Arrows / d-pad move   Enter / A confirm   Esc / B back", pos=(0, 40), size=(1400, 50),
                 font=26, color=MUTED, anchor=(0.5, 0))
    side = menu_ads.home_buttons(sys.modules[__name__])
    return node("Home", [stretch(), image(CLEAR, raycast=False)], [header, buttons, side, hint, help_], active=True)


def mode_panel():
    modes = [("Campaign", "CAMPAIGN", "60 missions against soldiers", 0),
             ("TeamDeath", "TEAM DEATHMATCH", "You and 3 bots against 4", 1),
             ("Zombie", "ZOMBIES", "50 levels of waves", 2),
             ("Sniper", "SNIPER", "50 scoped missions", 3)]
    cards = []
    for i, (name, label, blurb, _) in enumerate(modes):
        x = -630 + i * 420
        kids = [
            node("Clicked", [rect((0.5, 0), (0, -18), (360, 14)), image(ACCENT, raycast=False)], active=False),
            text("Blurb", blurb, pos=(0, -90), size=(340, 120), font=26, color=MUTED),
        ]
        if name == "Zombie":
            kids += progress("Zombie")
        if name == "Sniper":
            kids += progress("Sniper")
        cards.append(button(name, None, (x, -20), (380, 520), [call("/MenuManager", "MenuManager", "SelectMode")],
                            color=CARD, children=kids + [text("Label", label, pos=(0, 170), size=(360, 90), font=38,
                                                              style="Bold")]))
    wallet = node("Wallet", [rect((1, 1), (-200, -80), (320, 70)), image([0, 0, 0, 0.35], raycast=False)], [
        node("Scrub", [rect((0.5, 0.5), (10, 0), (280, 60)),
                       comp("Text", text="", fontSize=38, alignment="MiddleCenter", color=ACCENT, raycastTarget=False),
                       comp("CashScrub")]),
    ])
    return panel("Modes", [title("CHOOSE A MODE"), back([call("/MenuManager", "MenuManager", "EnablePanel", 0)]),
                           wallet] + cards)


def progress(kind):
    return [
        node("ProgressBack", [rect((0.5, 0), (0, 70), (300, 24)), image(LOCKED, raycast=False)], [
            node("Fill", [stretch(), image(GREEN, raycast=False, type="Filled", fillMethod="Horizontal", fillOrigin=0,
                                           fillAmount=0)]),
        ]),
        text("ProgressText", "00%", pos=(0, 110), size=(300, 44), font=28, anchor=(0.5, 0)),
    ]


def waiting_panel():
    return panel("Waiting", [title("TEAM DEATHMATCH"),
                             text("Status", "Finding players...", pos=(0, 40), size=(1000, 80), font=48),
                             text("Sub", "Your squad: you and three bots. The match starts in a moment.", pos=(0, -60),
                                  size=(1400, 60), font=30, color=MUTED)])


def quit_panel():
    return panel("QuitConfirm", [
        title("QUIT LAST SQUAD?", 160),
        button("Yes", "QUIT", (-200, -40), (320, 110), [call("/MenuManager", "MenuManager", "GameQuit")], color=RED),
        button("Back", "STAY", (200, -40), (320, 110), [call("/MenuManager", "MenuManager", "EnablePanel", 0)],
               color=GREEN),
    ], extra=[comp("Banner")])  # the medium-rectangle ad while the question is up


def help_panel():
    lines = ["Menus: arrow keys or d-pad move the focus, Enter or A confirms, Esc or B goes back.",
             "Mouse and touch: tap a button; drag the shop's weapon or the soldier to turn them.",
             "In a level: WASD move, mouse look, left click fire, right click aim, R reload,",
             "G grenade, F melee, Space jump, C crouch, Esc pause (Home and Quit are there)."]
    kids = [title("CONTROLS"), back([call("/MenuManager", "MenuManager", "EnablePanel", 0)])]
    for i, line in enumerate(lines):
        kids.append(text("Line%d" % i, line, pos=(0, 160 - i * 80), size=(1700, 60), font=32, color=MUTED))
    return panel("Controls", kids)


def loading_panel():
    pics = []
    for i in range(LOADING_PICTURES):
        pics.append(node("Picture%d" % i, [stretch(), image(WHITE, raycast=False, sprite=loading_ref(i))], active=False))
    return panel("Loading", pics + [
        node("Bar", [rect((0.5, 0), (0, 120), (900, 90)), image([0, 0, 0, 0.6], raycast=False)], [
            text("Label", "LOADING...", size=(900, 90), font=52, style="Bold")])], extra=[comp("Banner")])


def level_entry(name, number, calls):
    kids = [
        node("Current", [rect((0.5, 0.5), (0, 0), (148, 118)), image(ACCENT, raycast=False)], active=False),
        node("Tick", [rect((1, 1), (-20, -18), (34, 30)), image(GREEN, raycast=False)], [
            text("Mark", "WON", size=(34, 30), font=12)], active=False),
        node("Open", [rect((0.5, 0.5), (0, 0), (128, 98)), image(OPEN, raycast=False)], active=False),
        text("Label", str(number), size=(128, 98), font=40, style="Bold"),
    ]
    return node(name, [rect((0.5, 0.5), (0, 0), (128, 98)), image(LOCKED),
                       comp("Button", onClick={"calls": calls + [call("/Setting", "Setting", "ClickAudio", 0)]},
                            interactable=False)], kids)


def grid(name, count, cols, method, y_top=300):
    entries = []
    step_x, step_y = 160, 120
    for i in range(count):
        r, c = divmod(i, cols)
        e = level_entry("Level%d" % (i + 1), i + 1, [call("/MenuManager", "MenuManager", method, i + 1)])
        e["components"][0]["fields"]["anchoredPosition"] = [(c - (cols - 1) / 2) * step_x, y_top - r * step_y]
        entries.append(e)
    return node(name, [rect((0.5, 0.5), (0, -20), (cols * step_x, 800))], entries)


def campaign_panel():
    return panel("CampaignLevels", [
        title("CAMPAIGN"), back([call("/MenuManager", "MenuManager", "EnablePanel", 1)]),
        top_right("Continue", "CONTINUE", [call("/MenuManager", "MenuManager", "SetLevelIndustrial")]),
        grid("Grid", 60, 10, "LevelIndexIndustrial", 280)])


def zombie_panel():
    return panel("ZombieLevels", [
        title("ZOMBIE LEVELS"), back([call("/MenuManager", "MenuManager", "EnablePanel", 3)]),
        top_right("Continue", "CONTINUE", [call("/MenuManager", "MenuManager", "SetZombieLevel")]),
        grid("Grid", 50, 10, "LevelsIndexZombie", 240)])


def sniper_panel():
    return panel("SniperLevels", [
        title("SNIPER MISSIONS"), back([call("/MenuManager", "MenuManager", "EnablePanel", 1)]),
        top_right("Continue", "CONTINUE", [call("/MenuManager", "MenuManager", "SetSniperLevel")]),
        grid("Grid", 50, 10, "LevelsIndexSniper", 240)])


def daily_panel():
    return menu_ads.daily_panel(sys.modules[__name__])


def reserved(name):
    return node(name, [stretch()], active=False)


def shop_panel(info):
    W = "/Shop"
    normal_btns = []
    for k, slot in enumerate(range(SLOTS)):
        name, *_ = info[slot]
        shown = slot in IN_NORMAL_LIST
        order = IN_NORMAL_LIST.index(slot) if shown else 0
        r, c = divmod(order, 3)
        normal_btns.append(button(
            "Weapon%d" % slot, name.upper(), (-210 + c * 210, 200 - r * 130), (196, 112),
            [call(W, "Weapon_Manager", "CustomSelect", slot)], color=CARD, font=22, active=shown,
            children=[
                node("Lock", [rect((1, 1), (-26, -18), (44, 28)), image(RED, raycast=False)],
                     [text("Mark", "LOCK", size=(44, 28), font=12)]),
                node("Border", [rect((0.5, 0), (0, -8), (196, 10)), image(ACCENT, raycast=False)], active=False),
            ]))
    normal = node("NormalList", [rect((0.5, 0.5), (0, 0), (1920, 1080))], [
        node("List", [rect((0, 0.5), (380, 40), (640, 520))], normal_btns),
        button("Previous", "<", (-340, 90), (90, 90), [call(W, "Weapon_Manager", "PreviousWeapon")], color=CARD,
               anchor=(0.75, 0.5)),
        button("Next", ">", (340, 90), (90, 90), [call(W, "Weapon_Manager", "NextWeapon")], color=CARD,
               anchor=(0.75, 0.5)),
        node("PriceParent", [rect((0.75, 0), (-250, 130), (260, 90)), image([0, 0, 0, 0.4], raycast=False)], [
            node("Icon", [rect((0, 0.5), (40, 0), (44, 44)), image(ACCENT, raycast=False)]),
            text("Price", "0", pos=(30, 0), size=(220, 70), font=42, color=ACCENT)]),
        button("Buy", "BUY", (30, 130), (220, 100), [call(W, "Weapon_Manager", "BuyWeapon")], color=GREEN,
               anchor=(0.75, 0), font=40),
        button("FreeByVideo", "FREE (VIDEO)", (270, 130), (240, 100), [call(W, "Weapon_Manager", "BuyForAds")],
               color=VIDEO, anchor=(0.75, 0), font=28),
        button("Equip", "EQUIP & PLAY", (0, 130), (440, 110), [call(W, "Weapon_Manager", "_Equiped")], color=ACCENT,
               anchor=(0.75, 0), font=40),
        button("CatVideo", "5 VIDEOS IN OFFERS", (0, 130), (440, 100), [], color=VIDEO, anchor=(0.75, 0),
               font=28, interactable=False),
        button("TankVideo", "5 VIDEOS IN OFFERS", (0, 130), (440, 100), [], color=VIDEO, anchor=(0.75, 0),
               font=28, interactable=False),
    ])
    zbtns = []
    for k, (slot, gun) in enumerate(((5, 0), (6, 3))):
        calls = [call(W, "Weapon_Manager", "SetPlayerPrefZombie", gun)]
        calls += [call(W, "Weapon_Manager", "CustomShotgun")] if k == 0 else [call(W, "Weapon_Manager", "ZombieMini")]
        kids = []
        if k == 1:
            kids.append(node("Lock", [rect((1, 1), (-26, -18), (44, 28)), image(RED, raycast=False)],
                             [text("Mark", "LOCK", size=(44, 28), font=12)]))
        kids.append(node("Border", [rect((0.5, 0), (0, -8), (300, 10)), image(ACCENT, raycast=False)], active=False))
        zbtns.append(button("ZombieGun%d" % k, info[slot][0].upper(), (0, 150 - k * 150), (300, 120), calls,
                            color=CARD, font=26, children=kids))
    zombie = node("ZombieList", [rect((0.5, 0.5), (0, 0), (1920, 1080))], [
        node("List", [rect((0, 0.5), (380, 40), (640, 520))], zbtns),
        button("Play", "PLAY", (0, 130), (440, 110), [call(W, "Weapon_Manager", "_Equiped")], color=ACCENT,
               anchor=(0.75, 0), font=44),
        button("FreeZombieWeapon", "UNLOCK (VIDEO)", (-80, 130), (340, 100),
               [call(W, "Weapon_Manager", "WatchRewardedVideo")], color=VIDEO, anchor=(0.25, 0), font=28, active=False),
        button("Levels", "LEVELS", (-80, 260), (340, 100), [call("/MenuManager", "MenuManager", "EnablePanel", 8)],
               color=CARD, font=30, anchor=(0.25, 0)),
    ], active=False)
    stats = node("Stats", [rect((0.75, 0.5), (0, -190), (620, 230)), image([0, 0, 0, 0.35], raycast=False)], [])
    for i, label in enumerate(("DAMAGE", "GRIP", "RANGE")):
        y = 70 - i * 70
        stats["children"].append(text(label.title() + "Label", label, pos=(-215, y), size=(170, 50), font=26,
                                      align="MiddleLeft", color=MUTED))
        stats["children"].append(slider("/Canvas/Shop/Stats/" + label.title(), (40, y), (300, 22), 0, 150, 0, interactable=False))
        stats["children"].append(text(label.title() + "Value", "0", pos=(250, y), size=(90, 50), font=28))
    skins = node("Skins", [rect((0.75, 0.5), (0, 290), (620, 150))], [])
    for s in range(SKIN_SLOTS):
        skins["children"].append(button(
            "Skin%d" % s, None, (-225 + s * 150, 0), (120, 120), [call("/Skins", "SkinsHandler", "SelectSkin", s)],
            color=CARD, active=False,
            children=[node("Picture", [rect((0.5, 0.5), (0, 0), (96, 96)), image(WHITE, raycast=False)]),
                      text("Number", str(s + 1), pos=(-40, -40), size=(30, 30), font=20),
                      node("Lock", [rect((1, 1), (-20, -16), (36, 26)), image(RED, raycast=False)],
                           [text("Mark", "LOCK", size=(36, 26), font=10)], active=False)]))
    skins["children"].append(button("UnlockSkin", "SKIN (VIDEO)", (0, -110), (300, 70),
                                    [call("/Skins", "SkinsHandler", "ShowRewardedSkin")], color=VIDEO, font=26,
                                    active=False))
    not_enough = node("NotEnoughCash", [stretch(), image([0, 0, 0, 0.8])], [
        text("Say", "NOT ENOUGH CASH", pos=(0, 80), size=(1000, 100), font=64, color=ACCENT, style="Bold"),
        text("Hint", "Win levels to earn more.", pos=(0, -10), size=(1000, 60), font=32, color=MUTED),
        button("Back", "OK", (0, -130), (260, 100), [call(W, "Weapon_Manager", "Not_EnoughcashPanel")], color=GREEN),
    ], active=False)
    header = [
        text("WeaponName", "PISTOL", pos=(0, TOP_Y), size=(900, 90), font=60, style="Bold", anchor=(0.75, 1)),
        text("WeaponNumber", "1", pos=(-330, TOP_Y), size=(100, 90), font=44, color=ACCENT, anchor=(0.75, 1)),
        text("ShopTitle", "ARMORY", pos=(460, TOP_Y), size=(400, 90), font=56, style="Bold", anchor=(0, 1)),
        back([call("/MenuManager", "MenuManager", "BackToWeapons")]),
    ]
    return panel("Shop", header + [stats, skins, normal, zombie, not_enough], color=[0.07, 0.09, 0.12, 0.55])


def settings_overlay():
    S = "/Setting"
    rows = [
        heading("SETTINGS"),
        back([call("/MenuManager", "MenuManager", "BackCustom")]),
        text("MusicLabel", "MUSIC", pos=(-420, 280), size=(300, 70), font=34, align="MiddleLeft"),
        button("MusicOn", "ON", (0, 280), (240, 80), [call(S, "Setting", "MusicVoluneOff")], color=GREEN),
        button("MusicOff", "OFF", (0, 280), (240, 80), [call(S, "Setting", "MusicVoluneOn")], color=LOCKED),
        text("SoundLabel", "EFFECTS", pos=(-420, 180), size=(300, 70), font=34, align="MiddleLeft"),
        button("SoundOn", "ON", (0, 180), (240, 80), [call(S, "Setting", "SfxVolumeOff")], color=GREEN),
        button("SoundOff", "OFF", (0, 180), (240, 80), [call(S, "Setting", "SfxVolumeOn")], color=LOCKED),
        text("SensLabel", "LOOK SENSITIVITY", pos=(-420, 80), size=(400, 70), font=34, align="MiddleLeft"),
        slider("/Canvas/SettingsOverlay/Sensitivity", (60, 80), (440, 26), 0.5, 10, 2, [call(S, "Setting", "SensValue")]),
        text("SensValue", "20%", pos=(380, 80), size=(140, 70), font=34, color=ACCENT),
        text("DifficultyLabel", "DIFFICULTY", pos=(-420, -30), size=(300, 70), font=34, align="MiddleLeft"),
        text("QualityLabel", "GRAPHICS", pos=(-420, -150), size=(300, 70), font=34, align="MiddleLeft"),
        button("Controls", "CONTROLS", (0, -300), (320, 90), [call("/MenuManager", "MenuManager", "CustomEnableReferece", 2)],
               color=CARD),
    ]
    diff = node("Difficulty", [rect((0.5, 0.5), (120, -30), (720, 90))], [])
    for i, (name, method) in enumerate((("Easy", "DifficultyEasy"), ("Medium", "DifficultyMedium"), ("Hard", "DifficultyHard"))):
        diff["children"].append(button(name, name.upper(), (-230 + i * 230, 0), (210, 80), [call(S, "Setting", method)],
                                       color=CARD, children=[node("Selected", [rect((0.5, 0), (0, -8), (210, 10)),
                                                                               image(ACCENT, raycast=False)], active=False)]))
    qual = node("Quality", [rect((0.5, 0.5), (120, -150), (720, 90))], [])
    for i, (name, method) in enumerate((("Low", "QualityLow"), ("Medium", "QualityMedium"), ("High", "QualityHigh"))):
        qual["children"].append(button(name, name.upper(), (-230 + i * 230, 0), (210, 80), [call(S, "Setting", method)],
                                       color=CARD, children=[node("Selected", [rect((0.5, 0), (0, -8), (210, 10)),
                                                                               image(ACCENT, raycast=False)], active=False)]))
    return node("SettingsOverlay", [stretch(), image(PANEL)], rows + [diff, qual], active=False)


def profile_overlay():
    S = "/Setting"
    field_text = node("Text", [stretch(), comp("Text", text="", fontSize=36, alignment="MiddleLeft", color=WHITE,
                                               raycastTarget=False)])
    placeholder = node("Placeholder", [stretch(), comp("Text", text="Type your name", fontSize=36, alignment="MiddleLeft",
                                                       color=MUTED, raycastTarget=False)])
    field = node("NameField", [rect((0.5, 0.5), (60, 250), (560, 80)), image(LOCKED),
                               comp("InputField", characterLimit=24, textComponent="/Canvas/ProfileOverlay/NameField/Text#Text",
                                    placeholder="/Canvas/ProfileOverlay/NameField/Placeholder#Text",
                                    onEndEdit={"calls": [call(S, "Setting", "PlayerProfile")]})],
                 [field_text, placeholder])
    kids = [
        heading("PROFILE"),
        back([call("/MenuManager", "MenuManager", "BackCustom")]),
        node("Avatar", [rect((0.5, 0.5), (-420, 250), (180, 180)), image(WHITE, raycast=False, sprite=avatar_ref(0))]),
        field,
        text("NameHint", "Up to 24 characters; Enter keeps it.", pos=(60, 170), size=(560, 60), font=26, color=MUTED,
             align="MiddleLeft"),
        button("ChangeAvatar", "AVATAR", (-420, 110), (220, 80), [call("/MenuManager", "MenuManager", "CustomEnableReferece", 3)],
               color=CARD, font=30),
    ]
    for i, (label, key) in enumerate((("HEAD SHOTS", "HeadShots"), ("BODY SHOTS", "BodyShots"), ("WINS", "Wins"),
                                      ("RANK POINTS", "Rank"))):
        y = -30 - i * 80
        kids.append(text(key + "Label", label, pos=(-200, y), size=(400, 60), font=34, align="MiddleLeft", color=MUTED))
        kids.append(text(key, "0", pos=(250, y), size=(240, 60), font=38, color=ACCENT))
    return node("ProfileOverlay", [stretch(), image(PANEL)], kids, active=False)


def controls_overlay():
    lines = ["Menus: arrows or d-pad move, Enter or A confirms, Esc or B goes back.",
             "Mouse and touch: tap; drag the shop weapon or the soldier to turn them.",
             "Level: WASD move, mouse look, left click fire, right click aim, R reload,",
             "G grenade, F melee, Space jump, C crouch, Esc pause (Home, Quit, speed)."]
    kids = [heading("CONTROLS"),
            back([call("/MenuManager", "MenuManager", "CustomEnableReferece", 0)])]
    for i, line in enumerate(lines):
        kids.append(text("Line%d" % i, line, pos=(0, 200 - i * 90), size=(1700, 70), font=34, color=MUTED))
    return node("ControlsOverlay", [stretch(), image(PANEL)], kids, active=False)


def avatar_overlay():
    S = "/Setting"
    kids = [
        heading("AVATAR"),
        back([call(S, "Setting", "CurrentUnlockedAvatar"), call("/MenuManager", "MenuManager", "CustomEnableReferece", 1)]),
        node("Preview", [rect((0.5, 0.5), (0, 200), (220, 220)), image(WHITE, raycast=False, sprite=avatar_ref(0))]),
        button("Select", "SELECT", (-170, -330), (300, 100), [call(S, "Setting", "SelectAvatar")], color=GREEN),
        button("Unlock", "UNLOCK (VIDEO)", (170, -330), (340, 100), [call(S, "Setting", "BuyAvatar")], color=VIDEO,
               font=28, active=False),
    ]
    for i in range(AVATARS):
        kids.append(button("Avatar%d" % i, None, (-450 + i * 180, -80), (150, 150),
                           [call(S, "Setting", "SelectedAvatar", i)], color=CARD,
                           children=[node("Picture", [rect((0.5, 0.5), (0, 0), (130, 130)),
                                                      image(WHITE, raycast=False, sprite=avatar_ref(i))])]))
    return node("AvatarOverlay", [stretch(), image(PANEL)], kids, active=False)


def focus_frame():
    edges = []
    for name, amin, amax, size in (("Top", (0, 1), (1, 1), (0, 6)), ("Bottom", (0, 0), (1, 0), (0, 6)),
                                   ("Left", (0, 0), (0, 1), (6, 0)), ("Right", (1, 0), (1, 1), (6, 0))):
        edges.append(node(name, [rect(amin, (0, 0), size, anchor_max=amax), image(WHITE, raycast=False)]))
    return node("FocusFrame", [rect((0, 0), (0, 0), (100, 100), pivot=(0, 0))], edges, active=False)


# ---------------------------------------------------------------------------------------------------
# 3D: camera, light, menu character, weapon preview

def mat(color):
    return {"shader": "Standard", "color": color}


def box(name, pos, scale, color, mesh="cube", material=None):
    return node(name, [comp("MeshRenderer", mesh=mesh, material=material or mat(color))],
                transform={"position": pos, "scale": scale})


def figure():
    """The squad's blue-capped companion on the shared character rig (tools/rig.py), idling; its
    materials are the companion's (tools/gen_characters.py)."""
    look = rig.Look("companion", helmet="cap", vest=(0.44, 0.66, 0.86), gun="rifle")
    hero = rig.character(look, root_components=[
        comp("Animator", runtimeAnimatorController="asset:" + rig.CONTROLLER),
        comp("BoxCollider", size=[0.9, 2.0, 0.6], center=[0, 1.0, 0]),
        comp("CharacterPointHandler", menuPanels=["/Canvas/Home/Buttons"], Scale=0.08, ObjectRotation=[0, 6, 0]),
    ], root_name="Figure")
    hero["transform"] = {"position": FIGURE_POS, "rotation": [0, 20, 0], "scale": [1.1, 1.1, 1.1]}
    return node("MenuCharacter", [], [
        hero,
        box("Ground", [FIGURE_POS[0], FIGURE_POS[1] - 0.05, FIGURE_POS[2]], [2.4, 0.1, 2.4], [0.2, 0.24, 0.28, 1],
            mesh="cylinder"),
    ])


def preview_model(slot, kind_len):
    fid = WEAPON_FILES.get(slot)
    skin = "asset:materials/weapons/%s.json" % fid if fid else None
    dark = [0.1, 0.1, 0.11, 1]
    length = kind_len
    parts = [box("Body", [0, 0, 0], [0.16, 0.22, length], None, material=skin or mat([0.3, 0.3, 0.32, 1])),
             box("Barrel", [0, 0.05, length * 0.5 + 0.15], [0.06, 0.06, 0.3], dark, mesh="cube"),
             box("Grip", [0, -0.2, -length * 0.25], [0.1, 0.26, 0.12], None, material=skin or mat(dark))]
    comps = []
    if fid:
        comps.append(comp("WeaponSkin", weaponIndex=slot, skins="asset:skins/%s.json" % fid))
    return node("Gun%d" % slot, comps, parts, active=False, transform={"rotation": [0, 90, 0]})


def preview():
    lengths = {0: 0.45, 10: 0.5, 1: 0.9, 2: 1.0, 3: 1.0, 4: 1.2, 5: 1.0, 6: 1.1, 7: 1.3, 8: 0.3, 9: 1.1, 11: 1.05,
               12: 1.15}
    guns = [preview_model(s, lengths[s]) for s in range(SLOTS)]
    spinner = node("Spinner", [comp("BoxCollider", size=[1.6, 0.7, 0.7]),
                               comp("WeaponPointHandler", ObjectRotation=[0, 12, 0])], guns,
                   transform={"scale": [1.5, 1.5, 1.5]})
    return node("WeaponPreview", [], [spinner], active=False, transform={"position": PREVIEW_POS})


def scene_objects(info):
    canvas_children = [
        home_panel(), mode_panel(), waiting_panel(), shop_panel(info), quit_panel(), help_panel(), loading_panel(),
        campaign_panel(), zombie_panel(), reserved("Reserved9"), sniper_panel(), daily_panel(),
        settings_overlay(), profile_overlay(), controls_overlay(), avatar_overlay(),
        menu_ads.offers_overlay(sys.modules[__name__]), menu_ads.more_games_overlay(sys.modules[__name__]),
        menu_ads.no_internet(sys.modules[__name__]), focus_frame(),
    ]
    canvas = node("Canvas", [rect(), comp("Canvas")], canvas_children)
    panels = ["/Canvas/" + n for n in ("Home", "Modes", "Waiting", "Shop", "QuitConfirm", "Controls", "Loading",
                                         "CampaignLevels", "ZombieLevels", "Reserved9", "SniperLevels", "DailyReward")]
    overlays = ["/Canvas/" + n for n in ("SettingsOverlay", "ProfileOverlay", "ControlsOverlay", "AvatarOverlay",
                                           "OffersOverlay", "MoreGamesOverlay")]

    shop = "/Canvas/Shop"
    nl = shop + "/NormalList"
    fields_shop = {
        "weapons": ["/WeaponPreview/Spinner/Gun%d" % s for s in range(SLOTS)],
        "weaponsBtn": ["%s/List/Weapon%d" % (nl, s) for s in range(SLOTS)],
        "ZombieWeaponsBtn": ["%s/ZombieList/List/ZombieGun%d" % (shop, k) for k in range(2)],
        "equiped": nl + "/Equip", "buy": nl + "/Buy", "getForFree": nl + "/FreeByVideo",
        "damage": shop + "/Stats/Damage#Slider", "grip": shop + "/Stats/Grip#Slider", "range": shop + "/Stats/Range#Slider",
        "damageStat": [info[s][1] for s in range(SLOTS)],
        "gripStat": [info[s][2] for s in range(SLOTS)],
        "rangeStat": [info[s][3] for s in range(SLOTS)],
        "specsValue": [shop + "/Stats/%sValue#Text" % k for k in ("Damage", "Grip", "Range")],
        "weaponsNameText": shop + "/WeaponName#Text", "weaponNumber": shop + "/WeaponNumber#Text",
        "weaponsName": [info[s][0] for s in range(SLOTS)],
        "weaponPrices": [PRICES[s] for s in range(SLOTS)],
        "weaponPrice": nl + "/PriceParent/Price#Text", "weaponPriceParent": nl + "/PriceParent",
        "notEnoughCash": shop + "/NotEnoughCash", "weaponPanel": nl, "parentObject": "/WeaponPreview",
        "freeZombieWeapon": shop + "/ZombieList/FreeZombieWeapon",
        "selectedBorder": ["%s/List/Weapon%d/Border" % (nl, s) for s in range(SLOTS)],
        "selectedBorderZombie": ["%s/ZombieList/List/ZombieGun%d/Border" % (shop, k) for k in range(2)],
        "catRewarded": nl + "/CatVideo", "tankRewarded": nl + "/TankVideo",
        "skinsHandler": "/Skins#SkinsHandler",
    }
    skin_slots = ["%s/Skins/Skin%d" % (shop, s) for s in range(SKIN_SLOTS)]
    fields_skins = {
        "weaponsSkins": [("asset:skins/%s.json" % WEAPON_FILES[s]) if s in SKINNED else None for s in range(SLOTS)],
        "weaponsSkinsLock": skin_slots, "skinsButtons": skin_slots, "checkWeaponCustomization": [FLAMETHROWER_SLOT, 7, 8],
        "buySkin": shop + "/Skins/UnlockSkin", "damageSlider": shop + "/Stats/Damage#Slider",
    }
    st = "/Canvas/SettingsOverlay"
    pr = "/Canvas/ProfileOverlay"
    av = "/Canvas/AvatarOverlay"
    fields_setting = {
        "soundOn": st + "/SoundOn", "soundOff": st + "/SoundOff", "musicOn": st + "/MusicOn", "musicOff": st + "/MusicOff",
        "musicSource": "/Setting/Music#AudioSource", "sfxSource": "/Setting/Sfx#AudioSource",
        "uiClips": ["synth:click", "synth:click", "synth:reward"], "menuMusic": ["synth:music_menu"],
        "sensitivityBar": st + "/Sensitivity#Slider", "sensPercenetage": st + "/SensValue#Text",
        "difficultyClicked": [st + "/Difficulty/%s/Selected" % n for n in ("Easy", "Medium", "Hard")],
        "qualityClicked": [st + "/Quality/%s/Selected" % n for n in ("Low", "Medium", "High")],
        "userName": "/Canvas/Home/Header/PlayerName#Text", "userInputField": pr + "/NameField#InputField",
        "userAvatar": [pr + "/Avatar#Image", av + "/Preview#Image"],
        "avatars": [avatar_ref(i) for i in range(AVATARS)],
        "totalHeadShot": pr + "/HeadShots#Text", "totalBodyShot": pr + "/BodyShots#Text", "totalGameWins": pr + "/Wins#Text",
        "rankupText": pr + "/Rank#Text", "seletAvatar": av + "/Select", "buyAvatar": av + "/Unlock",
        "audioSources": ["/Setting/Sfx#AudioSource"],
    }
    fields_menu = {
        "reference": panels, "customPanelRef": overlays, "cashText": "/Canvas/Home/Header/Cash#Text",
        "weaponPanels": [nl, shop + "/ZombieList"],
        "loadingPanels": ["/Canvas/Loading/Picture%d" % i for i in range(LOADING_PICTURES)],
        "modeClicked": ["/Canvas/Modes/%s/Clicked" % m for m in ("Campaign", "TeamDeath", "Zombie", "Sniper")],
        "industrialButton": ["/Canvas/CampaignLevels/Grid/Level%d" % (i + 1) for i in range(60)],
        "levelsSniper": ["/Canvas/SniperLevels/Grid/Level%d" % (i + 1) for i in range(50)],
        "sniperProgressImg": "/Canvas/Modes/Sniper/ProgressBack/Fill#Image",
        "sniperProgressText": "/Canvas/Modes/Sniper/ProgressText#Text",
        "levelsZombie": ["/Canvas/ZombieLevels/Grid/Level%d" % (i + 1) for i in range(50)],
        "zombieProgressImg": "/Canvas/Modes/Zombie/ProgressBack/Fill#Image",
        "zombieProgressText": "/Canvas/Modes/Zombie/ProgressText#Text",
        "weaponManager": "/Shop#Weapon_Manager", "menuCharacter": "/MenuCharacter",
    }
    return [
        node("RenderSettings", [comp("SceneRenderSettings", ambientIntensity=1.1, fog=True, fogMode="Linear",
                                     fogColor=[0.09, 0.11, 0.15, 1], fogStartDistance=12, fogEndDistance=60)]),
        node("MenuCamera", [comp("Camera", fieldOfView=50, clearFlags="SolidColor", backgroundColor=[0.09, 0.11, 0.15, 1])],
             tag="MainCamera", transform={"position": CAMERA_POS, "rotation": [6, 180, 0]}),
        node("Sun", [comp("Light", type="Directional", intensity=1.2)], transform={"rotation": [40, 150, 0]}),
        node("Backdrop", [comp("MeshRenderer", mesh="quad", material="asset:materials/menu/backdrop.json"),
                          comp("TextureScroll", uvAnimationRate=[0.02, 0], scrollerMat="asset:materials/menu/backdrop.json")],
             transform={"position": [-9.5, -62.5, 84], "rotation": [0, 180, 0], "scale": [40, 20, 1]}),
        figure(),
        preview(),
        canvas,
        node("MenuManager", [comp("MenuManager", **fields_menu)]),
        node("Shop", [comp("Weapon_Manager", **fields_shop)]),
        node("Skins", [comp("SkinsHandler", **fields_skins)]),
        node("Setting", [comp("Setting", **fields_setting)], [
            node("Music", [comp("AudioSource", clip="synth:music_menu", loop=True, playOnAwake=True, volume=0.5)]),
            node("Sfx", [comp("AudioSource", playOnAwake=False)]),
        ]),
        node("MenuTutorial", [comp("MenuTutorial", FirstStep={"calls": [
            call("/Canvas/Home/TutorialHint", "ShowHide", "Show")]})]),
        node("MenuNavigator", [comp("MenuNavigator", focusFrame="/Canvas/FocusFrame#RectTransform",
                                    onCancel={"calls": [call("/MenuManager", "MenuManager", "Exit")]}),
                               comp("MenuWorldPicker")]),
        node("ScreenResolution", [comp("ScreenResolution")]),
    ] + menu_ads.scene_nodes(sys.modules[__name__])


# ---------------------------------------------------------------------------------------------------
# Pictures

def avatar_ref(i):
    return "asset:textures/menu/avatar_%d.png" % i


def loading_ref(i):
    return "asset:textures/menu/loading_%d.png" % i


AVATAR_COLOURS = [((70, 110, 160), (226, 180, 140)), ((150, 70, 60), (200, 150, 110)), ((60, 120, 80), (240, 200, 160)),
                  ((120, 90, 160), (170, 120, 90)), ((200, 150, 40), (230, 190, 150)), ((50, 50, 60), (210, 170, 130))]


def avatar_pixels(i):
    bg, face = AVATAR_COLOURS[i]
    n = 32
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            dx, dy = x - 15.5, y - 14
            px = bg
            if dx * dx + dy * dy < 90:
                px = face
            if 4 <= y <= 9 and abs(dx) < 10 - (9 - y) * 0.3:  # helmet
                px = tuple(max(0, c - 50) for c in bg)
            if y == 14 and (x in (11, 12, 19, 20)):
                px = (30, 30, 30)
            if y >= 25 and abs(dx) < 13:  # shoulders
                px = tuple(min(255, c + 40) for c in bg)
            row.append(px)
        rows.append(row)
    return rows


def loading_pixels(i):
    w, h = 96, 54
    skies = [((40, 60, 100), (210, 130, 80)), ((20, 30, 50), (80, 110, 150)), ((90, 120, 90), (200, 200, 150))]
    top, bottom = skies[i]
    rows = []
    for y in range(h):
        t = y / (h - 1)
        sky = tuple(int(top[k] + (bottom[k] - top[k]) * t) for k in range(3))
        row = []
        for x in range(w):
            ridge = 34 + int(6 * ((x * (i + 3)) % 17) / 17) + (4 if (x // (7 + i)) % 2 else 0)
            if y > ridge:
                row.append((22 + 8 * i, 26 + 6 * i, 30))
            elif y > ridge - 10 and (x + 5 * i) % 29 < 4:  # towers
                row.append((34, 38, 44))
            else:
                row.append(sky)
        rows.append(row)
    return rows


def stripes_pixels():
    n = 64
    return [[(28, 34, 44) if ((x + y) // 8) % 2 else (22, 27, 36) for x in range(n)] for y in range(n)]


def pause_extras(with_home):
    """The ways out and the movement-speed slider of a level's pause panel (a prefab the level scenes
    append to their pause panels; "./" paths start at its root)."""
    root = "./"
    kids = []
    if with_home:
        kids.append(button("HomeButton", "HOME", (-480, -200), (300, 110), [call(root, "PauseExits", "Home")],
                           color=CARD, click=False))
        quit_pos = (480, -200)
        speed_y = -340
    else:
        quit_pos = (0, -320)
        speed_y = -460
    kids.append(button("QuitButton", "QUIT GAME", quit_pos, (300 if with_home else 320, 110 if with_home else 100),
                       [call(root, "PauseExits", "Quit")], color=RED, click=False))
    kids.append(text("SpeedLabel", "MOVE SPEED", pos=(-330, speed_y), size=(300, 60), font=30, align="MiddleRight"))
    fill = node("Fill", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1)), image(ACCENT, raycast=False)])
    handle = node("Handle", [rect((0, 0.5), (0, 0), (26, 44), anchor_max=(0, 0.5)), image(WHITE, raycast=False)])
    kids.append(node("SpeedSlider", [rect((0.5, 0.5), (40, speed_y), (400, 26)), image(LOCKED),
                                     comp("Slider", minValue=1, maxValue=10, value=5,
                                          fillRect="./SpeedSlider/Fill#RectTransform",
                                          handleRect="./SpeedSlider/Handle#RectTransform",
                                          onValueChanged={"calls": [call(root, "PauseExits", "SpeedChanged")]})],
                      [fill, handle]))
    kids.append(text("SpeedValue", "50%", pos=(330, speed_y), size=(160, 60), font=30, color=ACCENT))
    return node("PauseExtras", [stretch(), comp("GameBanner"), comp("PauseExits", speedSlider="./SpeedSlider#Slider",
                                                speedLabel="./SpeedValue#Text")], kids)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=CONTENT, help="content folder to write into (default: content/)")
    out = ap.parse_args().out

    def path(rel):
        p = os.path.join(out, rel)
        os.makedirs(os.path.dirname(p), exist_ok=True)
        return p

    def write_json(rel, data):
        with open(path(rel), "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")

    def write_png(rel, rows):
        with open(path(rel), "wb") as f:
            f.write(png_bytes(rows))

    for i in range(AVATARS):
        write_png("textures/menu/avatar_%d.png" % i, avatar_pixels(i))
    for i in range(LOADING_PICTURES):
        write_png("textures/menu/loading_%d.png" % i, loading_pixels(i))
    write_png("textures/menu/stripes.png", stripes_pixels())
    write_json("materials/menu/backdrop.json", {"shader": "Unlit", "color": [1, 1, 1, 1],
                                                "texture": "asset:textures/menu/stripes.png",
                                                "mainTextureScale": [6, 3]})
    write_json("prefabs/frontend/pause_extras.json", pause_extras(False))
    write_json("prefabs/frontend/pause_extras_range.json", pause_extras(True))
    write_json("promo/utm_data.json", menu_ads.utm_data())
    write_json("scenes/menu.json", {"name": "Menu", "objects": scene_objects(weapon_info(CONTENT))})


if __name__ == "__main__":
    main()
