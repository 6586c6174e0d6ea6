#!/usr/bin/env python3
"""Writes the weapon content: one Weapons asset per shop weapon (content/weapons/), the weapon,
flamethrower, fists, grenade, blast, barrel, shell, impact, tracer, pickup and target-dummy prefabs
(content/prefabs/), and the headless shooting range (content/scenes/shootrange_test.json).

Run from anywhere: python3 tools/gen_weapons.py [--out DIR]. The files are plain JSON; re-running
overwrites them (the test generator.gen_weapons checks that the checked-in files match the output).
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import weaponlib  # noqa: E402  (the models: parts, muzzle and shell-eject points, moving-part tracks)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

PLAYER_LAYER = 8
IGNORE_RAYCAST = 2
RAY_MASK = ~((1 << IGNORE_RAYCAST) | (1 << PLAYER_LAYER))

# slot: (file id, display name, type, magazine, reserve, damage, range, pellets, fire clip s, reload s,
#        recoil, spread hip, spread aim, sound, extra)
WEAPONS = {
    0: ("pistol", "Pistol", "Pistol", 12, 96, 35, 100, 1, 0.25, 1.4, 1.0, 0.06, 0.015, "shot_pistol", {}),
    1: ("catgun", "Cat Gun", "Assault", 30, 240, 22, 80, 1, 0.09, 1.8, 0.6, 0.08, 0.03, "shot_rifle", {}),
    2: ("assault_rifle", "Assault Rifle", "Assault", 30, 210, 30, 120, 1, 0.11, 2.0, 0.8, 0.07, 0.02, "shot_rifle", {}),
    3: ("shotgun", "Shotgun", "ShotGun", 8, 48, 18, 40, 8, 0.8, 2.5, 2.5, 0.1, 0.06, "shotgun", {}),
    4: ("tank_gun", "Tank Gun", "Rpg", 1, 10, 200, 150, 1, 0.5, 3.0, 3.0, 0.02, 0.01, "rocket",
        {"explosion": "asset:prefabs/explosion.json"}),
    5: ("zombie_shotgun", "Zombie Shotgun", "ShotGun", 10, 120, 25, 35, 6, 0.6, 2.2, 2.0, 0.1, 0.07, "shotgun", {}),
    6: ("zombie_minigun", "Zombie Minigun", "Assault", 150, 600, 20, 80, 1, 0.06, 3.0, 0.4, 0.09, 0.05, "shot_minigun", {}),
    9: ("machine_gun", "Machine Gun", "Assault", 100, 400, 28, 110, 1, 0.1, 3.2, 0.9, 0.09, 0.04, "shot_mg", {}),
    10: ("desert_pistol", "Desert Pistol", "Pistol", 7, 56, 60, 100, 1, 0.35, 1.6, 1.8, 0.05, 0.01, "shot_heavy", {}),
    11: ("battle_rifle", "Battle Rifle", "Assault", 20, 140, 45, 140, 1, 0.16, 2.2, 1.2, 0.06, 0.015, "shot_battle", {}),
    12: ("minigun", "Minigun", "Assault", 300, 900, 18, 90, 1, 0.05, 4.0, 0.3, 0.1, 0.06, "shot_minigun", {}),
}
# The reload sound of each weapon class (the shot is in the table above).
RELOAD_SOUND = {"pistol": "reload_pistol", "desert_pistol": "reload_pistol", "shotgun": "reload_shotgun",
                "zombie_shotgun": "reload_shotgun", "tank_gun": "reload_rocket", "machine_gun": "reload_mg",
                "minigun": "reload_mg", "zombie_minigun": "reload_mg"}
FISTS_SLOT = 8
SLOTS = 13


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def comp(type_, **fields):
    c = {"type": type_}
    if fields:
        c["fields"] = fields
    return c


def obj(name, components=(), children=(), pos=None, rot=None, scale=None, **extra):
    o = {"name": name}
    o.update(extra)
    t = {}
    if pos is not None:
        t["position"] = pos
    if rot is not None:
        t["rotation"] = rot
    if scale is not None:
        t["scale"] = scale
    if t:
        o["transform"] = t
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def clip(name, length, tracks=None):
    c = {"name": name, "length": length}
    if tracks:
        c["tracks"] = tracks
    return c


# The muzzle flash: a star of three crossed quads in the flash sprite, seen down the barrel.
FLASH = {"shader": "Unlit/Transparent", "color": [1, 0.92, 0.7, 1], "texture": "asset:textures/fx/flash.png"}


SMOKE = {"shader": "Particles/Transparent", "color": [0.55, 0.53, 0.5, 0.6], "texture": "asset:textures/fx/smoke.png"}
FIRE = {"shader": "Particles/Additive", "color": [1, 0.75, 0.4, 1], "texture": "asset:textures/fx/flame.png"}
HOLE = {"shader": "Unlit/Transparent", "color": [1, 1, 1, 1], "texture": "asset:textures/fx/bullet_hole.png"}
BLOOD = {"shader": "Unlit/Transparent", "color": [1, 1, 1, 1], "texture": "asset:textures/fx/blood.png"}


def flash_quads(size):
    return [obj("Flash%d" % k, [comp("MeshRenderer", mesh="quad", material=FLASH, castShadows=False)],
                rot=[0, 0, 60 * k], scale=[size, size, size]) for k in range(3)]


def model(name, mesh, pos, scale, colour):
    return obj(name, [comp("MeshRenderer", mesh=mesh)], pos=pos, scale=scale)


def weapon_asset(slot):
    fid, name, kind, mag, reserve, dmg, rng, pellets, fire, reload_s, recoil, hip, aim, sound, extra = WEAPONS[slot]
    data = {
        "WeaponName": name,
        "weaponType": kind,
        "normalposition": [0.25, -0.25, 0.5],
        "aimposition": [0.0, -0.17, 0.35],
        "retractPos": [0.25, -0.7, 0.3],
        "runposition": [0.15, -0.35, 0.4],
        "speed": 1.5,
        "emptySound": "synth:empty_click",
        "fireSound": "synth:" + sound,
        "readySound": "synth:weapon_draw",
        "reloadSound": "synth:" + RELOAD_SOUND.get(fid, "reload_rifle"),
        "projectilecount": pellets,
        "spreadNormal": hip,
        "spreadAim": aim,
        "inaccuracy": hip,
        "force": 500 if kind != "Rpg" else 1500,
        "damage": dmg,
        "range": rng,
        "recoil": recoil,
        "fireAnimSpeed": 1.1,
        "fireAnim": [clip(fid + "_fire%d" % k, fire * 1.1, weaponlib.part_tracks(fid, "fire", fire * 1.1))
                     for k in range(2)],
        "reloadAnim": clip(fid + "_reload", reload_s, weaponlib.part_tracks(fid, "reload", reload_s)),
        "readyAnim": clip(fid + "_ready", 0.4),
        "hideAnim": clip(fid + "_hide", 0.2),
        "shell": None if kind == "Rpg" else "asset:prefabs/shell.json",
        "shellejectdelay": 0.05,
        "ammo": reserve,
        "currentammo": mag,
        "clipSize": mag,
    }
    data.update(extra)
    write("weapons/%s.json" % fid, data)


def weapon_prefab(slot):
    fid, name, kind, *_ = WEAPONS[slot]
    m = weaponlib.model(fid)
    muzzles = m.muzzles()
    if len(muzzles) == 1:
        muzzles = muzzles * 2  # both fire points of an alternating weapon use its one barrel
    eject = m.eject() or (0.03, 0.05, 0.05)
    off = weaponlib.view_offset(fid)
    muzzles = [[p[0] + off[0], p[1] + off[1], p[2] + off[2]] for p in muzzles]
    eject = [eject[0] + off[0], eject[1] + off[1], eject[2] + off[2]]
    flash = 0.12 if kind == "Pistol" else 0.3 if fid in ("machine_gun", "minigun", "zombie_minigun") else 0.2
    children = [
        {"prefab": "prefabs/weapons/models/%s.json" % fid},
        obj("Audio", [comp("AudioSource", playOnAwake=False)]),
    ]
    for i, tip in enumerate(muzzles[:2]):
        children += [
            obj("Fire%d" % i, [comp("AudioSource", playOnAwake=False)]),
            obj("Muzzle%d" % i, [], flash_quads(flash), pos=list(tip), active=False),
            obj("Smoke%d" % i, [comp("ParticleSystem", playOnAwake=False, looping=False, emissionRate=0,
                                     startLifetime=0.6, startSpeed=0.6, startSize=0.12, material=SMOKE,
                                     endSizeFactor=3)], pos=list(tip)),
            obj("ShellPos%d" % i, pos=list(eject)),
        ]
    controller = comp(
        "WeaponController",
        weapon="asset:weapons/%s.json" % fid,
    )  # sources, muzzles, smoke and shell points are found by their child names
    write("prefabs/weapons/%s.json" % fid,
          obj(name, [comp("Animation", playAutomatically=False), controller,
                     comp("WeaponSkin", weaponIndex=slot, skins="asset:skins/%s.json" % fid)],
              children, pos=[0.25, -0.25, 0.5]))


# The flame jet (docs/art-direction.md): additive orange particles growing from 0.1 to 0.8 m over
# about 6 m, a brighter short core, grey smoke over it. The flamethrower only sets the emitters'
# rate (5 a second idle, 50 firing); FlameParticles makes a low rate a pilot light at the nozzle and
# stops every particle at what it touches, the jet's dealing the flame damage.
FLAME_CORE = {"shader": "Particles/Additive", "color": [1, 0.95, 0.8, 1], "texture": "asset:textures/fx/flame.png"}
FLAME_EMITTERS = (
    # name, material, speed, lifetime, size, end size x, start colour, end colour, gravity, drag, damage,
    # pilot size (smoke first, so the fire is drawn over it)
    ("Smoke", SMOKE, 7, 1.1, 0.3, 5, [0.28, 0.27, 0.26, 0.3], [0.45, 0.44, 0.42, 0], -0.25, 0.8, 0, 0.1),
    ("Jet", FIRE, 10, 0.6, 0.1, 8, [1, 0.8, 0.45, 1], [0.85, 0.28, 0.08, 0], -0.15, 0, 5, 0.07),
    ("Core", FLAME_CORE, 9, 0.3, 0.06, 5, [1, 0.97, 0.8, 1], [1, 0.65, 0.2, 0], -0.05, 0, 0, 0.04),
)
FLAME_TANK = 40
FLAME_RESERVE = 200


def flame_emitter(name, material, speed, life, size, grow, c0, c1, gravity, drag, damage, pilot_size):
    return obj(name, [
        comp("ParticleSystem", playOnAwake=True, looping=True, emissionRate=5, maxParticles=120, shape="Cone",
             shapeAngle=5, shapeRadius=0.01, startSpeed=speed, speedRandomness=0.1, startLifetime=life,
             lifetimeRandomness=0.15, startSize=size, endSizeFactor=grow, startColor=c0, endColor=c1,
             gravityModifier=gravity, drag=drag, material=material, castShadows=False),
        comp("FlameParticles", damage=damage, pilotRate=10, pilotSpeed=0.3 if name != "Smoke" else 0.6,
             pilotLifetime=0.3 if name != "Smoke" else 0.6, pilotSize=pilot_size)])


def flamethrower_prefab():
    fid = "flamethrower"
    m = weaponlib.model(fid)
    off = weaponlib.view_offset(fid)
    tip = m.muzzles()[0]
    tip = [round(tip[0] + off[0], 4), round(tip[1] + off[1], 4), round(tip[2] + off[2], 4)]
    reload_s = 2.0
    fire = clip("flamethrower_fire", 0.5)
    fire["wrapMode"] = "Loop"
    # A slight shudder of the tanks while the jet burns.
    fire["tracks"] = [{"bone": "Magazine", "positionKeys": [
        {"time": 0.0, "value": [0, 0, 0]}, {"time": 0.12, "value": [0.002, -0.003, 0]},
        {"time": 0.25, "value": [0, 0.001, 0]}, {"time": 0.38, "value": [-0.002, -0.002, 0]},
        {"time": 0.5, "value": [0, 0, 0]}]}]
    controller = comp(
        "flamethrower",
        normalposition=[0.25, -0.25, 0.5], aimposition=[0.0, -0.19, 0.38], retractPos=[0.25, -0.7, 0.3],
        runposition=[0.15, -0.35, 0.4], speed=2,
        myAudioSource="./Audio#AudioSource", fireAudioSource="./FireAudio#AudioSource",
        emptySound="synth:empty_click", fireSound="synth:flame", readySound="synth:weapon_draw",
        reloadSound="synth:reload_rifle", flames="./Flames",
        ammo=FLAME_RESERVE, currentammo=FLAME_TANK, clipSize=FLAME_TANK,
        fireAnim=fire, fireAnimSpeed=1.1,
        reloadAnim=clip("flamethrower_reload", reload_s, weaponlib.part_tracks(fid, "reload", reload_s)),
        readyAnim=clip("flamethrower_ready", 0.4), hideAnim=clip("flamethrower_hide", 0.2))
    write("prefabs/weapons/flamethrower.json", obj(
        "Flamethrower", [comp("Animation", playAutomatically=False), controller],
        [{"prefab": "prefabs/weapons/models/flamethrower.json"},
         obj("Audio", [comp("AudioSource", playOnAwake=False)]),
         obj("FireAudio", [comp("AudioSource", playOnAwake=False, loop=True, clip="synth:flame")]),
         obj("Flames", [], [flame_emitter(*e) for e in FLAME_EMITTERS], pos=tip)],
        pos=[0.25, -0.25, 0.5]))


def fists_prefab():
    write("prefabs/weapons/fists.json", obj(
        "Fists",
        [comp("Animation", playAutomatically=False),
         comp("PunchHit", normalposition=[0, -0.3, 0.4], retractPos=[0, -0.8, 0.2], runposition=[0, -0.4, 0.3],
              fireAnimsA=clip("punch", 0.55), hideA=clip("fists_hide", 0.2))],
        [model("LeftFist", "cube", [-0.2, 0, 0.1], [0.1, 0.1, 0.14], None),
         model("RightFist", "cube", [0.2, 0, 0.1], [0.1, 0.1, 0.14], None),
         obj("Audio", [comp("AudioSource", playOnAwake=False, clip="synth:click")]),
         obj("Punch", [comp("AudioSource", playOnAwake=False, clip="synth:punch")])],
        pos=[0, -0.3, 0.4]))


def effect_prefabs():
    write("prefabs/shell.json", obj(
        "Shell", [comp("Rigidbody", mass=1), comp("BoxCollider", size=[0.015, 0.015, 0.04]),
                  comp("MeshRenderer", mesh="cylinder"), comp("waitAndDestroy", waitTime=2)],
        layer=IGNORE_RAYCAST, scale=[0.015, 0.02, 0.015]))
    for kind, sound in (("plain", "impact_concrete"), ("concrete", "impact_concrete"), ("wood", "impact_wood"),
                        ("blood", "impact_flesh"), ("water", "impact_water"), ("metal", "impact_metal"),
                        ("glass", "impact_glass"), ("melee", "punch"), ("zombie_blood", "impact_flesh"),
                        ("nodecal", "impact_dirt")):
        write("prefabs/impacts/%s.json" % kind, obj(
            "Impact_" + kind,
            [comp("AudioSource", clip="synth:" + sound, playOnAwake=True, spatialBlend=1),
             comp("ParticleSystem", looping=False, duration=0.1, emissionRate=60, startLifetime=0.4,
                  startSpeed=2, startSize=0.05, gravityModifier=1),
             comp("waitAndDestroy", waitTime=1.5)],
            [] if kind == "nodecal" else [obj("Decal", [comp("MeshRenderer", mesh="quad", castShadows=False,
                                                              material=BLOOD if "blood" in kind else HOLE)],
                                              pos=[0, 0.01, 0], scale=[0.08, 0.08, 0.08])],
            layer=IGNORE_RAYCAST))
    write("prefabs/tracer.json", obj(
        "Tracer", [comp("LineRenderer", startWidth=0.02, endWidth=0.01, startColor=[1, 0.84, 0.42, 0.9],
                        endColor=[1, 0.54, 0.16, 0.3], material={"shader": "Particles/Additive", "color": [1, 1, 1, 1]}),
                   comp("waitAndDestroy", waitTime=0.05)],
        layer=IGNORE_RAYCAST))
    write("prefabs/explosion.json", obj(
        "Explosion",
        [comp("AudioSource", playOnAwake=False, spatialBlend=1),
         comp("explosionForce", radius=5, power=200, damage=150, waitTime=5,
              explodeSounds=["synth:explosion", "synth:rocket"], myrotation=[-90, 0, 0]),
         comp("waitAndDestroy", waitTime=5),
         comp("ParticleSystem", looping=False, duration=0.3, emissionRate=200, startLifetime=0.6, startSpeed=6,
              startSize=0.8, endSizeFactor=2, startColor=[1, 0.9, 0.6, 1], endColor=[0.8, 0.25, 0.05, 0], drag=3,
              material=FIRE),
         comp("Light", type="Point", intensity=2, range=8),
         comp("Lightflicker")],
        [obj("Smoke", [comp("ParticleSystem", looping=False, duration=0.6, emissionRate=60, startLifetime=3,
                            startSpeed=2, startSize=1.2, endSizeFactor=3, gravityModifier=-0.05, drag=1,
                            startColor=[0.35, 0.33, 0.3, 0.8], endColor=[0.5, 0.48, 0.45, 0], material=SMOKE)])],
        layer=IGNORE_RAYCAST))
    write("prefabs/grenade.json", obj(
        "Grenade", [comp("Rigidbody", mass=0.4, drag=1.5, angularDrag=2), comp("SphereCollider", radius=0.5),
                    comp("MeshRenderer", mesh="sphere"),
                    comp("Grenade", fuseTime=2.5, explosion="asset:prefabs/explosion.json")],
        scale=[0.12, 0.12, 0.12]))
    write("prefabs/barrel.json", obj(
        "Barrel", [comp("CapsuleCollider", radius=0.35, height=1.2), comp("MeshRenderer", mesh="cylinder"),
                   comp("ExplosiveProp", health=100, explosion="asset:prefabs/explosion.json")],
        tag="Barrel", layer=14, scale=[0.7, 0.6, 0.7]))


def pickup_prefabs():
    for slot, (fid, name, *_rest) in WEAPONS.items():
        write("prefabs/pickups/%s.json" % fid, obj(
            "Pickup " + name, [comp("BoxCollider", isTrigger=True, size=[1.2, 1.2, 1.2]), comp("WeaponPickup", slot=slot)],
            [{"prefab": "prefabs/weapons/models/%s.json" % fid, "transform": {"rotation": [0, 90, 0]}}]))
    write("prefabs/pickups/grenades.json", obj(
        "Grenade Pickup", [comp("BoxCollider", isTrigger=True, size=[0.8, 0.8, 0.8]), comp("MeshRenderer", mesh="cube")],
        tag="Gernade", scale=[0.4, 0.3, 0.3]))
    write("prefabs/pickups/health.json", obj(
        "Health Pickup", [comp("BoxCollider", isTrigger=True, size=[0.8, 0.8, 0.8]), comp("MeshRenderer", mesh="cube")],
        tag="Health", scale=[0.4, 0.4, 0.2]))


def dummy_prefab():
    def box(name, pos, size, mult, head=False):
        return obj(name, [comp("BoxCollider", size=size), comp("HitBox", damageMultiplier=mult, isHead=head),
                          comp("MeshRenderer", mesh="sphere" if head else "cube")],
                   pos=pos, tag="HitBox", layer=14)
    write("prefabs/target_dummy.json", obj(
        "Target Dummy", [comp("TargetDummy", health=300)],
        [box("mixamorig:Head", [0, 1.65, 0], [0.3, 0.3, 0.3], 2.0, True),
         box("mixamorig:Spine", [0, 1.2, 0], [0.5, 0.6, 0.3], 1.0),
         box("mixamorig:Hips", [0, 0.8, 0], [0.45, 0.2, 0.3], 1.0),
         box("mixamorig:LeftUpLeg", [-0.12, 0.4, 0], [0.18, 0.6, 0.2], 0.7),
         box("mixamorig:RightUpLeg", [0.12, 0.4, 0], [0.18, 0.6, 0.2], 0.7)]))


def shootrange_scene():
    weapons = [None] * SLOTS
    mags = [0] * SLOTS
    camera_children = [
        obj("RayFirer", [comp(
            "raycastfire", layerMask=RAY_MASK, tracer="asset:prefabs/tracer.json",
            impactPlain="asset:prefabs/impacts/plain.json", impactConcrete="asset:prefabs/impacts/concrete.json",
            impactWood="asset:prefabs/impacts/wood.json", impactBlood="asset:prefabs/impacts/blood.json",
            impactWater="asset:prefabs/impacts/water.json", impactMetal="asset:prefabs/impacts/metal.json",
            impactGlass="asset:prefabs/impacts/glass.json", impactMelee="asset:prefabs/impacts/melee.json",
            impactZombieBlood="asset:prefabs/impacts/zombie_blood.json",
            impactNoDecal="asset:prefabs/impacts/nodecal.json", useTracer=True)]),
        obj("GrenadeHand", [comp("Animation", clips=[clip("throwAnim", 0.8)], clip="throwAnim", playAutomatically=False),
                            comp("GrenadeThrower", grenade="asset:prefabs/grenade.json", throwForce=12, throwLift=3,
                                 releaseDelay=0.3)],
            [model("Hand", "sphere", [0, 0, 0], [0.1, 0.1, 0.1], None)], pos=[0.3, -0.3, 0.6], active=False),
        obj("MeleeHand", [comp("Animation", clips=[clip("strike", 0.6)], clip="strike", playAutomatically=False),
                          comp("MeleeHand", rayfirer="/Player/Camera/RayFirer#raycastfire", hitDelay=0.25)],
            [model("Knife", "cube", [0, 0, 0.1], [0.03, 0.03, 0.25], None)], pos=[0.3, -0.3, 0.5], active=False),
    ]
    for slot, w in WEAPONS.items():
        fid, name, _kind, mag = w[0], w[1], w[2], w[3]
        camera_children.append({"prefab": "prefabs/weapons/%s.json" % fid})
        weapons[slot] = "/Player/Camera/" + name
        mags[slot] = mag
    camera_children.append({"prefab": "prefabs/weapons/fists.json"})
    weapons[FISTS_SLOT] = "/Player/Camera/Fists"

    hud = obj("HUD", [], [obj("Ammo0", [comp("Text")]), obj("Ammo1", [comp("Text")]),
                          obj("TotalAmmo0", [comp("Text")]), obj("TotalAmmo1", [comp("Text")]),
                          obj("Grenades", [comp("Text")]), obj("AIM", [comp("Image")])])
    player = obj(
        "Player",
        [comp("CharacterController", center=[0, 1, 0], height=2, radius=0.4),
         comp("weaponselector", Weapons=weapons, weaponsMagSize=mags,
              AI_WeaponDrop=["asset:prefabs/pickups/%s.json" % WEAPONS[s][0] for s in (0, 2, 3)],
              pickupGrenade="asset:prefabs/pickups/grenades.json", pickupHealth="asset:prefabs/pickups/health.json",
              Ammo=["/HUD/Ammo0#Text", "/HUD/Ammo1#Text"], TotalAmmo=["/HUD/TotalAmmo0#Text", "/HUD/TotalAmmo1#Text"],
              grenadetext="/HUD/Grenades#Text", AIM="/HUD/AIM")],
        [obj("Camera", [comp("Camera", fieldOfView=65), comp("AudioListener")], camera_children,
             pos=[0, 1.75, 0], tag="MainCamera")],
        tag="Player", layer=PLAYER_LAYER, pos=[0, 0, 0])
    scene = {
        "name": "shootrange_test",
        "objects": [
            obj("Floor", [comp("BoxCollider"), comp("MeshRenderer", mesh="cube")], pos=[0, -0.1, 10],
                scale=[40, 0.2, 60], tag="concrete", static=True),
            hud,
            player,
            {"prefab": "prefabs/target_dummy.json", "name": "Dummy", "transform": {"position": [0, 0, 12]}},
            obj("ConcreteWall", [comp("BoxCollider"), comp("MeshRenderer", mesh="cube")], pos=[8, 1.5, 12],
                scale=[4, 3, 0.3], tag="concrete", static=True),
            {"prefab": "prefabs/barrel.json", "name": "Barrel", "transform": {"position": [-6, 0.6, 10]}},
            {"prefab": "prefabs/pickups/shotgun.json", "name": "ShotgunPickup", "transform": {"position": [6, 1, 0]}},
        ],
    }
    write("scenes/shootrange_test.json", scene)


def main():
    for slot in WEAPONS:
        weapon_asset(slot)
        weapon_prefab(slot)
    flamethrower_prefab()
    fists_prefab()
    effect_prefabs()
    pickup_prefabs()
    dummy_prefab()
    shootrange_scene()


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=ROOT, help="content folder to write into (default: content/)")
    ROOT = ap.parse_args().out
    main()
