#!/usr/bin/env bash
# Windowed smoke test: the practice range in a real window under Xvfb (Mesa's software rasteriser),
# one screenshot after 2 s, then pixel checks by png_probe (built next to the game):
# sky at the top, floor at the bottom, the crosshair in the middle, the HUD in its corners.
# Usage: run_smoke.sh PATH/TO/lastsquad [KEEP_DIR]. Skips (exit 0) only when xvfb-run is missing.
# A failed run's log and screenshot are moved to KEEP_DIR (default ./smoke-failed): never left in
# TMPDIR, which the tests must leave empty.
set -uo pipefail
game="${1:?usage: run_smoke.sh PATH/TO/lastsquad [KEEP_DIR]}"
keepdir="${2:-$PWD/smoke-failed}"
probe="${PNG_PROBE:-$(dirname "$game")/png_probe}"

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "smoke: SKIPPED: xvfb-run is not installed (Debian packages xvfb and xauth)"
  exit 0
fi
if [[ ! -x "$probe" ]]; then
  echo "smoke: FAIL: no png_probe at $probe (build the png_probe target)"
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
shot="$work/out.png"
# keep: the failed run's files go to KEEP_DIR (the previous failure there is replaced).
keep() {
  rm -rf "$keepdir" && mkdir -p "$keepdir" && cp -r "$work"/. "$keepdir"/ ||
    echo "smoke: (could not keep the failed run's files in $keepdir)"
}

xvfb-run -a -s "-screen 0 1280x720x24" \
  "$game" --data-dir "$work/data" --scene range --screenshot "$shot" --after 2 >"$work/game.log" 2>&1
status=$?
if [[ $status -ne 0 || ! -s "$shot" ]]; then
  keep
  echo "smoke: FAIL: the game exited with status $status without a screenshot; its output ($keepdir/game.log):"
  cat "$work/game.log"
  exit 1
fi

# Boxes are fractions of the picture (x0,y0,x1,y1 from the top-left). The sun sits top-centre and the
# title top-left, so the sky is probed either side of the sun.
checks=(
  "varied@0,0,1,1:20"                  # not blank
  "sky@0.25,0.02,0.40,0.20"            # sky, top left of the sun
  "sky@0.70,0.02,0.95,0.20"            # sky, top right
  "ground@0.30,0.86,0.70,0.98"         # floor along the bottom
  "white@0.485,0.45,0.515,0.55:12"     # crosshair ticks round the centre
  "nowhite@0.40,0.42,0.46,0.47"        # ... and nothing white just beside it
  "white@0.01,0.02,0.20,0.07:40"       # title, top left
  "green@0.05,0.86,0.26,0.95:500"      # health bar, bottom left
  "white@0.80,0.75,0.99,0.98:40"       # grenade and magazine counts, bottom right
)
if ! "$probe" "$shot" "${checks[@]}"; then
  keep
  echo "smoke: FAIL: the screenshot does not look right: $keepdir/out.png; the game's output:"
  cat "$work/game.log"
  exit 1
fi
echo "smoke: passed"
