#!/usr/bin/env bash
# Re-takes the menu screenshots in docs/screenshots/ (home, campaign grid, shop at 1280x720; home and
# shop at a phone's 2400x1080) from a fresh data folder. Needs xvfb-run. Usage: tools/menu_screenshots.sh [GAME]
set -euo pipefail
source "$(dirname "$0")/screenshot_common.sh" "$@"
shoot() {  # WIDTH HEIGHT SUFFIX PANELS...
  local w="$1" h="$2" suffix="$3"; shift 3
  local data script
  data="$(mktemp -d)"; script="$data/shots.script"
  {
    echo "frames 10"
    for p in "$@"; do
      case "$p" in
        home) echo "screenshot $out/menu_home$suffix.png" ;;
        grid) printf 'click /Canvas/Home/Buttons/Play\nframes 3\nclick /Canvas/Modes/Campaign\nframes 3\nscreenshot %s\n' "$out/menu_grid$suffix.png" ;;
        shop) printf 'click /Canvas/CampaignLevels/Grid/Level1\nframes 30\nscreenshot %s\n' "$out/menu_shop$suffix.png" ;;
        nav) printf 'click /Canvas/Home/Buttons/Play\nframes 3\nclick /Canvas/Modes/Campaign\nframes 3\n' ;;
      esac
    done
    echo "quit"
  } >"$script"
  xvfb-run -a -s "-screen 0 ${w}x${h}x24" "$game" --data-dir "$data" --scene 1 --width "$w" --height "$h" \
    --script "$script" >"$data/game.log" 2>&1 || failed "$data"
  rm -rf "$data"
}
shoot 1280 720 "" home grid shop
shoot 2400 1080 "_2400x1080" home nav shop
