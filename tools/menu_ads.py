"""Menu pieces of the ads work, used by tools/gen_menu.py: the offer board overlay (rewarded videos
that pay cash or open content), the seven-day reward calendar panel, the more-games overlay
(cross-promotion, rate us, share) and its links asset, and the no-network notice.

Each builder takes the gen_menu module (`g`) for its scene helpers and palette.
"""

# Cash of the five steps of the video ladder.
LADDER = [100, 200, 300, 400, 500]

# The board's offers: (object name, title, request operation, count label or None, flag for check marks).
OFFERS = [
    ("AllWeapons", "ALL WEAPONS", "WeaponRewardedVideo", "0 / 20", None),
    ("CatWeapon", "CAT GUN", "CatWeaponRewardedVideo", None, "cat"),
    ("TankWeapon", "TANK GUN", "TankWeaponRewardedVideo", None, "tank"),
    ("UnlockAll", "UNLOCK EVERYTHING", "UnlockAllGameVideo", "0 / 30", None),
    ("CampaignLevels", "ALL CAMPAIGN LEVELS", "IndustrialLevelsVideo", "0 / 10", None),
    ("ZombieLevels", "ALL ZOMBIE LEVELS", "ZombieLevelsVideo", "0 / 10", None),
    ("SniperLevels", "ALL SNIPER MISSIONS", "SniperLevelsVideo", "0 / 10", None),
    ("RemoveAds", "NO ADS", "RemoveAdsVideo", "0 / 25", None),
]

OFFERS_PATH = "/Canvas/OffersOverlay"
DAILY_PATH = "/Canvas/DailyReward"
MORE_PATH = "/Canvas/MoreGamesOverlay"

# The calendar's two weeks: (label, kind, index, skinIndex, cash). Kinds: cash, weapon, skin, grenades, xp.
WEEKS = [
    [("500 CASH", "cash", 0, 0, 500), ("3 GRENADES", "grenades", 3, 0, 0), ("1000 CASH", "cash", 0, 0, 1000),
     ("PISTOL SKIN", "skin", 0, 1, 0), ("200 XP", "xp", 200, 0, 0), ("2000 CASH", "cash", 0, 0, 2000),
     ("SHOTGUN", "weapon", 3, 0, 0)],
    [("750 CASH", "cash", 0, 0, 750), ("5 GRENADES", "grenades", 5, 0, 0), ("RIFLE SKIN", "skin", 2, 1, 0),
     ("1500 CASH", "cash", 0, 0, 1500), ("400 XP", "xp", 400, 0, 0), ("SHOTGUN SKIN", "skin", 3, 2, 0),
     ("BATTLE RIFLE", "weapon", 11, 0, 0)],
]

# Promoted games in the order of the CurrentGame values (index 0 is this game: no entry).
GAMES = ["LastSquad", "SkyRaiders", "TankRush", "ZombieFarm", "DesertConvoy", "HarborSiege", "NightPatrol",
         "IceFortress", "JungleStrike", "RoofRunner", "MetroDefense", "CanyonRally"]


def _title_case(name):
    out = ""
    for c in name:
        if c.isupper() and out:
            out += " "
        out += c
    return out.upper()


def home_buttons(g):
    """A row along the bottom of the home panel: offers, daily reward, more games (below and right
    enough that the first key press still picks PLAY)."""
    M = "/MenuManager"
    return g.node("SideButtons", [g.rect((0.5, 0.5), (0, -440), (1100, 70))], [
        g.button("Offers", "FREE REWARDS", (-380, 0), (310, 70), [g.call(M, "MenuManager", "CustomEnableReferece", 4)],
                 color=g.VIDEO, font=28),
        g.button("Daily", "DAILY REWARD", (-40, 0), (310, 70), [g.call(M, "MenuManager", "EnablePanel", 11)],
                 color=g.GREEN, font=28),
        g.button("MoreGames", "MORE GAMES", (300, 0), (310, 70), [g.call(M, "MenuManager", "CustomEnableReferece", 5)],
                 color=g.CARD, font=28),
    ])


def offers_overlay(g):
    R = "/RewardedMenu"
    kids = [g.heading("FREE REWARDS"), g.back([g.call("/MenuManager", "MenuManager", "BackCustom")]),
            g.top_right("FreeCash", "+200 CASH", [g.call(R, "RewardedMenu", "GetFreeCash")]),
            g.text("LadderLabel", "Watch a video for each step; the steps repeat after the fifth.", pos=(0, 370),
                   size=(1500, 50), font=28, color=g.MUTED)]
    steps = []
    for i, cash in enumerate(LADDER):
        watch = g.button("Watch", "WATCH", (0, -45), (200, 56), [g.call(R, "RewardedMenu", "RewardedVideoStore")],
                         color=g.VIDEO, font=24)
        steps.append(g.button("Step%d" % i, None, (-640 + i * 320, 0), (280, 170),
                              [g.call(R, "RewardedMenu", "RewardedVideoStore")], color=g.CARD,
                              children=[g.text("Cash", "+%d" % cash, pos=(0, 30), size=(260, 70), font=44,
                                               color=g.ACCENT, style="Bold"), watch]))
    kids.append(g.node("Ladder", [g.rect((0.5, 0.5), (0, 240), (1600, 180))], steps))
    cards = []
    for k, (name, title, op, count, checks) in enumerate(OFFERS):
        x = -690 + (k % 4) * 460
        y = -20 if k < 4 else -300
        inner = [g.text("Title", title, pos=(0, 70), size=(400, 60), font=30, style="Bold")]
        if count:
            inner.append(g.text("Count", count, pos=(0, 5), size=(300, 60), font=40, color=g.ACCENT))
        if checks:
            marks = [g.node("Check%d" % i, [g.rect((0.5, 0.5), (-120 + i * 60, 5), (44, 44)),
                                             g.image(g.ACCENT, raycast=False)], active=False) for i in range(5)]
            inner.append(g.node("Checks", [g.rect((0.5, 0.5), (0, 0), (320, 60))], marks))
        inner.append(g.text("Watch", "WATCH VIDEO", pos=(0, -70), size=(360, 50), font=26, color=g.MUTED))
        cards.append(g.button(name, None, (x, y), (420, 240), [g.call(R, "RewardedMenu", op)], color=g.VIDEO,
                              children=inner))
    kids.append(g.node("Offers", [g.rect((0.5, 0.5), (0, 0), (1800, 600))], cards))
    return g.node("OffersOverlay", [g.stretch(), g.image(g.PANEL)], kids, active=False)


def no_internet(g):
    return g.node("NoInternet", [g.rect((0.5, 0.5), (0, 0), (900, 200)), g.image([0, 0, 0, 0.85])], [
        g.text("Say", "NO INTERNET CONNECTION", pos=(0, 30), size=(860, 70), font=44, style="Bold"),
        g.text("Sub", "Videos need a network. Try again later.", pos=(0, -40), size=(860, 50), font=28,
               color=g.MUTED)], active=False)


def rewarded_menu_fields():
    o = OFFERS_PATH
    f = {"Rewards": LADDER,
         "bg": ["%s/Ladder/Step%d#Image" % (o, i) for i in range(5)],
         "bgButtons": ["%s/Ladder/Step%d/Watch#Image" % (o, i) for i in range(5)],
         "noInternet": "/Canvas/NoInternet"}
    btn = lambda n: "%s/Offers/%s#Button" % (o, n)
    label = lambda n: "%s/Offers/%s/Count#Text" % (o, n)
    f.update({
        "weaponsText": label("AllWeapons"), "buyAllWeapons": btn("AllWeapons"),
        "filledCheckCat": ["%s/Offers/CatWeapon/Checks/Check%d" % (o, i) for i in range(5)],
        "catWeaponBtn": btn("CatWeapon"),
        "filledCheckTank": ["%s/Offers/TankWeapon/Checks/Check%d" % (o, i) for i in range(5)],
        "tankWeaponBtn": btn("TankWeapon"),
        "removeAdsText": label("RemoveAds"), "removeAds": btn("RemoveAds"),
        "unlockAllGameText": label("UnlockAll"), "unloclAllGame": btn("UnlockAll"),
        "campaignLevelsText": label("CampaignLevels"), "campaignLevelsBtn": btn("CampaignLevels"),
        "sniperLevelsText": label("SniperLevels"), "sniperLevelsBtn": btn("SniperLevels"),
        "zombieLevelsText": label("ZombieLevels"), "zombieLevelsBtn": btn("ZombieLevels"),
    })
    return f


def daily_panel(g):
    D = "/DailyReward"
    days = []
    for i in range(7):
        days.append(g.button("Day%d" % i, None, (-810 + i * 270, 0), (240, 300),
                             [g.call(D, "DailyReward", "OnClaimButtonClick")], color=g.CARD, interactable=False,
                             children=[
                                 g.node("Selected", [g.rect((0, 0), (0, 0), (12, 12), anchor_max=(1, 1)),
                                                     g.image(g.ACCENT, raycast=False)], active=False),
                                 g.text("DayNumber", "DAY %d" % (i + 1), pos=(0, 110), size=(220, 50), font=30,
                                        style="Bold"),
                                 g.node("Picture", [g.rect((0.5, 0.5), (0, 20), (120, 120)),
                                                    g.image(g.LOCKED, raycast=False)]),
                                 g.text("Name", "", pos=(0, -80), size=(230, 60), font=24),
                                 g.node("Lock", [g.rect((0.5, 0.5), (0, 20), (70, 70)), g.image(g.RED, raycast=False)]),
                                 g.node("Collected", [g.rect((0.5, 0.5), (0, 20), (90, 90)),
                                                      g.image(g.GREEN, raycast=False)], [
                                     g.text("Tick", "OK", size=(90, 90), font=36, style="Bold")], active=False),
                             ]))
    kids = [g.title("DAILY REWARD"), g.back([g.call("/MenuManager", "MenuManager", "EnablePanel", 0)]),
            g.node("Days", [g.rect((0.5, 0.5), (0, 120), (1900, 320))], days),
            g.button("Claim", "CLAIM", (0, -170), (360, 110), [g.call(D, "DailyReward", "OnClaimButtonClick")],
                     color=g.GREEN, font=44, active=False),
            g.button("ClaimByVideo", "CLAIM NOW (VIDEO)", (0, -170), (460, 110),
                     [g.call(D, "DailyReward", "ShowRewarded")], color=g.VIDEO, font=32),
            g.text("WaitLabel", "NEXT REWARD IN (HOURS)", pos=(-120, -290), size=(520, 60), font=30, color=g.MUTED),
            g.text("Hrs", "", pos=(200, -290), size=(200, 60), font=40, color=g.ACCENT),
            g.text("Min", "", pos=(320, -290), size=(120, 60), font=40, color=g.ACCENT),
            g.text("Sec", "", pos=(440, -290), size=(120, 60), font=40, color=g.ACCENT),
            g.node("Debug", [g.rect((0.5, 0), (0, 80), (700, 90))], [
                g.button("Hour", "+1 HOUR", (-180, 0), (300, 80), [g.call(D, "DailyReward", "AdvanceHour")],
                         color=g.CARD, font=28),
                g.button("Day", "+1 DAY", (180, 0), (300, 80), [g.call(D, "DailyReward", "AdvanceDay")],
                         color=g.CARD, font=28)], active=False)]
    return g.panel("DailyReward", kids)


def _item(label, kind, index, skin, cash):
    return {"rewardName": label, "rewardicons": "", "weapon": kind == "weapon", "weaponskins": kind == "skin",
            "grenades": kind == "grenades", "xp": kind == "xp", "index": index, "skinIndex": skin,
            "cashReward": cash}


def daily_reward_fields():
    d = DAILY_PATH + "/Days/Day%d"
    return {
        "rewardButton": [(d % i) + "#Button" for i in range(7)],
        "LockButton": [(d % i) + "/Lock" for i in range(7)],
        "SelectedButton": [(d % i) + "/Selected" for i in range(7)],
        "Collected": [(d % i) + "/Collected" for i in range(7)],
        "Weeks": [{"Rewarditems": [_item(*it) for it in week]} for week in WEEKS],
        "dailyImage": [(d % i) + "/Picture#Image" for i in range(7)],
        "dailyReward": [(d % i) + "/Name#Text" for i in range(7)],
        "Debug": DAILY_PATH + "/Debug", "ClaimBtn": DAILY_PATH + "/Claim", "RewardedClaimBtn": DAILY_PATH + "/ClaimByVideo",
        "Hrs": DAILY_PATH + "/Hrs#Text", "Min": DAILY_PATH + "/Min#Text", "Sec": DAILY_PATH + "/Sec#Text",
        "selectedColor": [0.96, 0.58, 0.16, 1],
    }


def more_games_overlay(g):
    U = "/UTM_Manager"
    entries = []
    for k, name in enumerate(GAMES[1:]):
        x = -690 + (k % 4) * 460
        y = 250 - (k // 4) * 150
        entries.append(g.button(name, _title_case(name), (x, y), (420, 120),
                                [g.call(U, "UTM_Manager", name + "UTM", "MoreGames")], color=g.CARD, font=30))
    kids = [g.heading("MORE GAMES"), g.back([g.call("/MenuManager", "MenuManager", "BackCustom")]),
            g.node("Games", [g.rect((0.5, 0.5), (0, 0), (1800, 600))], entries),
            g.button("RateUs", "RATE US", (-420, -330), (340, 100), [g.call(U, "UTM_Manager", "RateUs")],
                     color=g.ACCENT),
            g.button("More", "ALL OUR GAMES", (0, -330), (380, 100), [g.call(U, "UTM_Manager", "More")], color=g.OPEN),
            g.button("Share", "SHARE", (420, -330), (340, 100), [g.call(U, "UTM_Manager", "Share")], color=g.GREEN)]
    return g.node("MoreGamesOverlay", [g.stretch(), g.image(g.PANEL)], kids, active=False)


def utm_fields():
    return {"container": "asset:promo/utm_data.json",
            "allUTM": ["%s/Games/%s" % (MORE_PATH, n) for n in GAMES[1:]]}


def utm_data():
    d = {"hideUTM": False, "Android": True, "Ios": False}
    for name in GAMES:
        d[name] = ("https://play.google.com/store/apps/details?id=com.lastsquadstudio.%s"
                   "&referrer=utm_source%%3D" % name.lower())
    d["_CurrentGame"] = "LastSquad"
    d["RateUS"] = "https://play.google.com/store/apps/details?id=com.lastsquad.game"
    d["More"] = "https://play.google.com/store/apps/developer?id=Last+Squad+Studio"
    return d


def scene_nodes(g):
    """Root objects holding the components (always active, so the menu finds them)."""
    return [g.node("RewardedMenu", [g.comp("RewardedMenu", **rewarded_menu_fields())]),
            g.node("DailyReward", [g.comp("DailyReward", **daily_reward_fields())]),
            g.node("UTM_Manager", [g.comp("UTM_Manager", **utm_fields())])]
