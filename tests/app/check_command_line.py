#!/usr/bin/env python3
"""The command line: a bad number says what is wrong with it (status 2), and --help lists every scene
of the build table with every option's description starting in the same column."""
import json
import re
import subprocess
import sys
import tempfile

game, build_table = sys.argv[1], sys.argv[2]
failures = []

def run(*args):
    with tempfile.TemporaryDirectory() as data:
        p = subprocess.run([game, "--headless", "--data-dir", data, *args],
                           capture_output=True, text=True, timeout=60)
    return p.returncode, p.stdout, p.stderr

# option, value, what the error line must say
BAD = [
    ("--fps", "abc", '--fps: "abc" is not a number'),
    ("--fps", "", '--fps: "" is not a number'),
    ("--fps", "2.5", "--fps: 2.5 is not a whole number"),
    ("--fps", "0", "--fps: 0 is out of range (1 to 1000)"),
    ("--fps", "1e300", "--fps: 1e300 is out of range (1 to 1000)"),
    ("--fps", "nan", '--fps: "nan" is not a number'),
    ("--seed", "-1", "--seed: -1 is out of range (0 to 4294967295)"),
    ("--seed", "seven", '--seed: "seven" is not a number'),
    ("--frames", "x", '--frames: "x" is not a number'),
    ("--memory-mb", "12MB", '--memory-mb: "12MB" is not a number'),
    ("--width", "1e9", "--width: 1e9 is out of range (160 to 16384)"),
    ("--after", "soon", '--after: "soon" is not a number'),
]
for option, value, message in BAD:
    args = [option, value]
    if option == "--after":
        args = ["--screenshot", "x.png"] + args
    code, out, err = run(*args)
    if code != 2:
        failures.append(f"{option} {value!r}: exit status {code}, expected 2")
    if message not in err:
        failures.append(f"{option} {value!r}: stderr {err!r} does not say {message!r}")

code, out, err = run("--help")
if code != 0:
    failures.append(f"--help: exit status {code}")
lines = out.splitlines()

# Every scene of the build table, by index and name, after the options.
scenes = json.load(open(build_table))["scenes"]
try:
    start = next(i for i, l in enumerate(lines) if l.startswith("Scenes"))
except StopIteration:
    failures.append("--help has no list of scenes")
    start = len(lines)
listed = [l.split() for l in lines[start + 1:] if l.strip()]
for i, s in enumerate(scenes):
    name = s["name"] if isinstance(s, dict) and "name" in s else None
    if [str(i), name] not in listed:
        failures.append(f"--help does not list scene {i} {name}")

# Every option line: "  --name VALUE   Description", the description in one shared column.
try:
    opts = lines[lines.index("Options:") + 1:start]
except ValueError:
    failures.append("--help has no Options: section")
    opts = []
columns = set()
for l in opts:
    if not l.strip():
        continue
    m = re.match(r"^  (-\S*(?: \S+)?)( {2,})(\S.*)$", l)
    if not m:
        failures.append(f"--help: misaligned line {l!r}")
        continue
    columns.add(len(m.group(1)) + len(m.group(2)) + 2)
if len(columns) > 1:
    failures.append(f"--help: descriptions start in columns {sorted(columns)}")
if len([l for l in opts if l.strip()]) < 20:
    failures.append(f"--help lists only {len(opts)} option lines")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
