#!/usr/bin/env python3
"""Writes the sound-controller prefabs (content/prefabs/audio/): one per scene kind, each with the
scene's music loop and the pool of one-shot effects for every AudioType, wired to the synthesised
clips (engine/audio/synth.cpp makes them by name at load, so no sound files are shipped).

A scene takes its controller with one object entry: {"prefab": "prefabs/audio/sound_campaign.json"}.

Run from anywhere: python3 tools/gen_audio.py [--out DIR].
"""
import argparse
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# AudioType -> (clips played in turn, minimum seconds between two plays)
POOL = [
    ("Grenade", ["explosion", "explosion_small"], 0.1),
    ("HeadShot", ["impact_flesh"], 0.05),
    ("BodyShot", ["death", "shout_hit"], 0.2),
    ("HealthPickup", ["pickup"], 0.1),
    ("HealHealth", ["heal"], 0.3),
    ("LevelCompleteAudio", ["level_complete"], 0),
    ("LevelFailAudio", ["level_fail"], 0),
    ("GameStartAudio", ["game_start"], 0),
    ("BossComing", ["alarm"], 0),
    ("BossDead", ["boss_dead"], 0),
    ("Jump", ["jump"], 0.1),
    ("Realod", ["reload"], 0.1),
    ("UI_Click", ["click"], 0),
    ("UI_Click2", ["click2"], 0),
    ("UI_Click3", ["click3"], 0),
    ("WeaponBuy", ["buy"], 0),
    ("TdmVoice", ["shout_alert", "shout_cover", "shout_grenade", "shout_reload"], 1.5),
    ("Cardopen", ["card_open"], 0),
    ("RankUp", ["rank_up"], 0),
    ("BulletHit", ["bullet_hit", "impact_concrete", "impact_metal"], 0.05),
    ("FemaleDeath", ["female_death"], 0.2),
    ("DeathVoices", ["death", "hurt"], 0.2),
    ("SnowManDeath", ["snowman_death"], 0),
]

# prefab name -> music loop
SCENES = {
    "sound_menu": "music_menu",
    "sound_campaign": "music_campaign",
    "sound_zombie": "music_zombie",
    "sound_sniper": "music_sniper",
    "sound_arena": "music_arena",
    "sound_range": "music_level",
}


def write(rel, data):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def controller(name, music):
    pool = [{"name": t, "type": t, "clips": ["synth:" + c for c in clips], "minInterval": gap}
            for t, clips, gap in POOL]
    return {
        "name": "SoundController",
        "components": [
            {"type": "AudioSource", "fields": {"clip": "synth:" + music, "loop": True, "playOnAwake": False}},
            {"type": "SoundController", "fields": {
                "audioMusic": ".#AudioSource",
                "musicSounds": ["synth:" + music],
                "pool": pool,
            }},
        ],
    }


def main():
    for name, music in SCENES.items():
        write("prefabs/audio/%s.json" % name, controller(name, music))


if __name__ == "__main__":
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=ROOT, help="content folder to write into (default: content/)")
    ROOT = ap.parse_args().out
    main()
