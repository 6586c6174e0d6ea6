#!/usr/bin/env bash
# The tests' temporary folder: `prepare DIR` empties it before the tests run, `check DIR` fails
# (listing what is there) when a test left something behind, then empties it for the next run.
set -euo pipefail
mode="${1:?usage: test_tmp.sh prepare|check DIR}"
dir="${2:?usage: test_tmp.sh prepare|check DIR}"
case "$mode" in
  prepare)
    rm -rf "$dir"
    mkdir -p "$dir"
    ;;
  check)
    mkdir -p "$dir"
    # pulse-*: the sound server's client library keeps its runtime folder in TMPDIR when the
    # session has no XDG_RUNTIME_DIR (a CI machine run as root); it is not a test's leftover.
    left="$(cd "$dir" && find . -mindepth 1 -maxdepth 2 -not -path './pulse-*' | sort | head -50)"
    rm -rf "${dir:?}"/* "${dir:?}"/.[!.]* 2>/dev/null || true
    if [[ -n "$left" ]]; then
      echo "tests left these behind in their temporary folder ($dir):"
      echo "$left"
      exit 1
    fi
    echo "nothing left behind"
    ;;
  *)
    echo "usage: test_tmp.sh prepare|check DIR" >&2
    exit 2
    ;;
esac
