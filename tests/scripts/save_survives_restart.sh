#!/usr/bin/env bash
# A value saved by one run of the game is read by the next run on the same data folder,
# and a damaged save store is moved aside with a fresh one in its place.
set -euo pipefail
exe="$1"
data="$(mktemp -d)"; trap 'rm -rf "$data"' EXIT
printf 'pref set int Cash 350\npref set string Name "GUEST PLAYER"\npref set float TouchSens 2.5\n' |
  "$exe" --headless --data-dir "$data" --script - >/dev/null
got="$(printf 'pref get Cash\npref get Name\npref get TouchSens\n' | "$exe" --headless --data-dir "$data" --script -)"
want=$'pref Cash = int 350\npref Name = string "GUEST PLAYER"\npref TouchSens = float 2.5'
if [[ "$got" != "$want" ]]; then
  echo "second run read:"; echo "$got"; echo "expected:"; echo "$want"; exit 1
fi
# Damage the file: the next run starts fresh and keeps the damaged copy.
printf 'this is not a database at all, just garbage bytes....................................' > "$data/prefs.db"
got="$(printf 'pref get Cash\n' | "$exe" --headless --data-dir "$data" --script - 2>"$data/err.txt")"
[[ "$got" == "pref Cash = absent" ]] || { echo "after damage: $got"; exit 1; }
ls "$data"/prefs.db.corrupt-* >/dev/null 2>&1 || { echo "damaged store was not kept aside"; ls "$data"; exit 1; }
grep -q "prefs.db.corrupt-" "$data/err.txt" || { echo "the log does not name the moved file"; cat "$data/err.txt"; exit 1; }
echo ok
