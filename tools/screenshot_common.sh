# Shared by the screenshot tools, sourced after `set -euo pipefail` with the tool's arguments:
# sets root (the checkout), game (the game to run: the first argument, or the release build) and
# out (docs/screenshots, made if missing), and defines failed DATA, which shows a failed run's output
# (a crash says why only there), removes DATA and stops with the run's status.
failed() {
  local status=$? data="$1"
  echo "$(basename "$0"): the game failed with status $status; its output:" >&2
  cat "$data/game.log" >&2
  rm -rf "$data"
  exit "$status"
}
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="${1:-$root/build/release/app/lastsquad}"
out="$root/docs/screenshots"
mkdir -p "$out"
