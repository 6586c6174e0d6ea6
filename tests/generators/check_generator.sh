#!/usr/bin/env bash
# Runs one content generator (a tools/gen_*.py script or a built tool) into a temporary folder and checks that every file it writes is
# byte-for-byte the checked-in file under content/. Usage: check_generator.sh tools/gen_X.py
set -euo pipefail
gen="$1"
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d "${TMPDIR:-/tmp}/ls_gen.XXXXXX")"
trap 'rm -rf "$out"' EXIT
case "$gen" in
  *.py) python3 "$gen" --out "$out" ;;
  *) "$gen" --out "$out" ;;
esac
count=0
bad=0
while IFS= read -r -d '' f; do
  rel="${f#"$out"/}"
  count=$((count + 1))
  if ! cmp -s "$f" "$root/content/$rel"; then
    echo "differs from the generator's output: content/$rel" >&2
    bad=$((bad + 1))
  fi
done < <(find "$out" -type f -print0)
if ((count == 0)); then
  echo "$gen wrote no files" >&2
  exit 1
fi
if ((bad)); then
  case "$gen" in
    *.py) echo "$bad of $count generated files differ; run: python3 $gen" >&2 ;;
    *) echo "$bad of $count generated files differ; run: $gen" >&2 ;;
  esac
  exit 1
fi
echo "$count files match $gen"
