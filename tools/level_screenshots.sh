#!/usr/bin/env bash
# Takes the level screenshots in docs/screenshots/ again at 1280x720 in a window (Mesa's software
# rasteriser under xvfb-run): the practice range, campaign level 5, zombie level 10 at dusk, the
# sniper city from mission 1's nest, the deathmatch arena, the zombie yard, and the range with the
# damage vignette of a hit; and the menu, campaign and zombie scenes as they open (--after 4).
# Usage: tools/level_screenshots.sh [GAME]
set -euo pipefail
source "$(dirname "$0")/screenshot_common.sh" "$@"
shoot() {  # NAME, then the script's lines on standard input (the screenshot and quit are added)
  local name="$1" data
  data="$(mktemp -d)"
  { cat; printf 'screenshot %s\nquit\n' "$out/$name.png"; } >"$data/shot.script"
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" "$game" --data-dir "$data" \
    --width 1280 --height 720 --script "$data/shot.script" >"$data/game.log" 2>&1 || failed "$data"
  rm -rf "$data"
}
shoot range <<'S'
load range
wait 2
S
shoot range_hurt <<'S'
load range
wait 2
call /Player playercontroller Damage 30
frames 3
S
shoot campaign_level5 <<'S'
prefs clear
pref set string Mode Campaign
pref set int LevelIndustrial 5
pref set int Weapon 0
load Campaign
wait 3
S
shoot zombie_level10 <<'S'
prefs clear
load 0
wait 4.1
set @ApplicationController ApplicationController modeTypes Zombie
pref set int LevelZombie 10
load Zombie
wait 8
S
shoot sniper <<'S'
prefs clear
pref set string Mode Sniper
pref set int LevelSniper 1
load Sniper
click /SniperUI/DialoguePanel/SkipButton
wait 2
S
shoot arena <<'S'
prefs clear
pref set string Mode TeamDeath
pref set string Weapon Pistol
load 0
wait 4.1
load Campaign
wait 3
S
shoot zombie_yard <<'S'
load zombie_yard
wait 2
S
for pair in menu:Menu campaign:Campaign zombie:Zombie; do
  data="$(mktemp -d)"
  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" "$game" --data-dir "$data" --width 1280 \
    --height 720 --scene "${pair#*:}" --screenshot "$out/${pair%%:*}.png" --after 4 >"$data/game.log" 2>&1 || failed "$data"
  rm -rf "$data"
done
