#!/usr/bin/env bash
# Takes the sniper screenshots in docs/screenshots/ again: the scope view on mission 1's first guard
# and the bullet-time camera beside the round of the kill shot. Needs a built game and xvfb-run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="${1:-$root/build/release/app/lastsquad}"
head="Armature/mixamorig:Hips/mixamorig:Spine/mixamorig:Spine1/mixamorig:Spine2/mixamorig:Neck/mixamorig:Head"
data="$(mktemp -d)"; trap 'rm -rf "$data"' EXIT
cat >"$data/shots.script" <<SCRIPT
prefs clear
pref set string Mode Sniper
pref set int LevelSniper 1
pref set int sfxvolume 1
pref set float TouchSens 2
load Sniper
click /SniperUI/DialoguePanel/SkipButton
frames 5
slide /SniperPlayer/RigUI/ZoomSlider 16
call @SniperMouseLook SniperMouseLook AimAt /SniperMissions/Mission1/Target1/$head
wait 2.5
call @SniperMouseLook SniperMouseLook AimAt /SniperMissions/Mission1/Target1/$head
frames 3
screenshot $root/docs/screenshots/sniper_scope.png
input button Fire2 down
frames 1
input button Fire2 up
wait 1.2
screenshot $root/docs/screenshots/sniper_bullet_time.png
quit
SCRIPT
cd "$root"
xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --data-dir "$data" --script "$data/shots.script" --width 1280 --height 720
