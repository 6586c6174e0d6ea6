#!/usr/bin/env bash
# Takes docs/screenshots/zombie_flamethrower.png again: zombie level 1 with the flamethrower, its jet
# burning the first walker of the wave up the street. Needs a built game and xvfb-run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
exe="${1:-$root/build/release/app/lastsquad}"
data="$(mktemp -d)"; trap 'rm -rf "$data"' EXIT
cat >"$data/shot.script" <<SCRIPT
prefs clear
pref set string Mode Zombie
pref set int LevelZombie 1
pref set int zombiegun 3
pref set int AutoShoot 0
load 0
wait 4.1
load Zombie
wait 7.1
set /Player Transform position (3, 0.05, 8)
set /Player playerrotate rotationX 0
set /Player/MainCamera camerarotate rotationY -2
wait 7.6
input button Fire1 down
frames 40
screenshot $root/docs/screenshots/zombie_flamethrower.png
quit
SCRIPT
xvfb-run -a -s "-screen 0 1280x720x24" "$exe" --width 1280 --height 720 --data-dir "$data" --script "$data/shot.script" \
  >/dev/null
echo "wrote docs/screenshots/zombie_flamethrower.png"
