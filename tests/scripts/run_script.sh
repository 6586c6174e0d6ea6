#!/usr/bin/env bash
# Runs one automation script headless in a fresh data directory and compares standard output
# with the .expected file next to it. A script may carry a first-line "# args: ..." for extra flags.
set -euo pipefail
exe="$1"; script="$2"
expected="${script%.script}.expected"
data="$(mktemp -d)"; trap 'rm -rf "$data"' EXIT
args=()
first="$(head -n1 "$script")"
if [[ "$first" == "# args:"* ]]; then read -r -a args <<<"${first#\# args:}"; fi
status=0
"$exe" --headless --data-dir "$data" --script "$script" "${args[@]}" >"$data/out.txt" 2>"$data/err.txt" || status=$?
want_status=0
[[ -f "${script%.script}.status" ]] && want_status="$(cat "${script%.script}.status")"
if ! diff -u "$expected" "$data/out.txt"; then
  echo "--- stderr:"; cat "$data/err.txt"; exit 1
fi
if [[ "$status" != "$want_status" ]]; then
  echo "exit status $status, expected $want_status"; cat "$data/err.txt"; exit 1
fi
if [[ -f "${script%.script}.stderr" ]] && ! diff -u "${script%.script}.stderr" "$data/err.txt"; then exit 1; fi
