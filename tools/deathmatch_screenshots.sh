#!/usr/bin/env bash
# Takes the deathmatch screenshot in docs/screenshots/ again: bots of both sides fighting in the
# arena's middle lane, seen from behind the player's squad (the player is moved up the lane and made
# hard to kill so the view holds), with the match clock, scores and kill feed on the HUD. Windowed
# runs go by real time, so the fight differs from run to run. Needs a built game and xvfb-run.
# Usage: tools/deathmatch_screenshots.sh [GAME]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="${1:-$root/build/release/app/lastsquad}"
data="$(mktemp -d)"; trap 'rm -rf "$data"' EXIT
cat >"$data/shots.script" <<SCRIPT
prefs clear
pref set string Mode TeamDeath
pref set string Weapon Pistol
pref set int AutoShoot 0
load 0
wait 4.1
load Campaign
set /Player playercontroller maxhitpoints 100000
set /Player playercontroller hitpoints 100000
set /Player Transform localPosition (157.5,0,-15)
wait 6
aim /Arena/Contested/MidNorth
wait 15
screenshot $root/docs/screenshots/deathmatch.png
quit
SCRIPT
cd "$root"
xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --data-dir "$data" --script "$data/shots.script" --width 1280 --height 720
