#!/usr/bin/env python3
"""Kill the game while it saves, again and again, and prove that no acknowledged value is lost.

Each cycle starts `lastsquad --headless --script -` on one data folder. Its script stores numbered
values (`pref set`) and reads each back (`pref get`): a value printed back is acknowledged, since the
store commits every set before the next line runs. The run is killed with SIGKILL at a random point
of one of three phases, taken in turn: while it starts up, in the middle of its writes, or while it
exits after its last write. A second run, not killed, then reads every key back: each must hold at
least the last value acknowledged for it (a later write may have landed before the kill), never a
value that was not written, and the store must not have been found damaged.

    tools/crash_loop.py build/release/app/lastsquad                # 1,000 cycles, for releases
    tools/crash_loop.py build/release/app/lastsquad --cycles 30    # what the test suite runs

The last line is the figure: cycles, kills per phase, acknowledged writes, losses and time.
Exit status 0 only when nothing was lost and nothing went wrong.
"""
import argparse
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ACK = re.compile(r'^pref (\w+) = (?:int (-?\d+)|string "seq-(\d+)-[a-z]*")$')


class Failure(Exception):
    pass


def start(game, data, script):
    p = subprocess.Popen([game, "--headless", "--data-dir", data, "--script", "-", "--log-level", "warn"],
                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    p.stdin.write(script.encode())
    p.stdin.close()
    os.set_blocking(p.stdout.fileno(), False)
    os.set_blocking(p.stderr.fileno(), False)
    return p


def pump(p, buf, errbuf, timeout):
    """Reads what the game has printed within `timeout` seconds; returns the complete new lines."""
    ready, _, _ = select.select([p.stdout, p.stderr], [], [], max(0.0, timeout))
    lines = []
    for f in ready:
        try:
            chunk = f.read()
        except BlockingIOError:
            continue
        if not chunk:
            continue
        if f is p.stderr:
            errbuf.append(chunk)
            continue
        buf[0] += chunk
        *done, buf[0] = buf[0].split(b"\n")
        lines += [l.decode(errors="replace") for l in done]
    return lines


def parse_ack(line):
    m = ACK.match(line)
    if not m:
        return None
    return m.group(1), int(m.group(2) if m.group(2) is not None else m.group(3))


def write_script(first_seq, writes, slots, rng):
    """Writes seq numbers first_seq.. into the slots; returns (script, {key: [seqs in order]})."""
    lines, attempted = [], {}
    for i in range(writes):
        seq = first_seq + i
        if i % 4 == 3:
            key = f"note{seq % slots}"
            # Strings of varying length, so pages split and the write-ahead log grows unevenly.
            text = "seq-%d-%s" % (seq, "x" * rng.randrange(0, 600))
            lines.append(f"pref set string {key} {text}")
        else:
            key = f"slot{seq % slots}"
            lines.append(f"pref set int {key} {seq}")
        lines.append(f"pref get {key}")
        attempted.setdefault(key, []).append(seq)
    lines.append("quit")
    return "\n".join(lines) + "\n", attempted


def run_killed(game, data, script, phase, writes, timing, rng):
    """One run killed in `phase`; returns (every (key, seq) printed back in order, how it ended)."""
    p = start(game, data, script)
    t0 = time.monotonic()
    buf, err, acks = [b""], [], []
    if phase == "start-up":
        kill_at = t0 + rng.uniform(0, timing["startup"])
    elif phase == "mid-write":
        kill_after = rng.randrange(1, writes)
        kill_at = None
    else:
        kill_at = None
    last_ack_time = None
    while True:
        now = time.monotonic()
        if kill_at is not None and now >= kill_at:
            break
        if p.poll() is not None:
            acks += [a for l in pump(p, buf, err, 0) if (a := parse_ack(l))]
            break
        wait = 0.05 if kill_at is None else kill_at - now
        new = [a for l in pump(p, buf, err, wait) if (a := parse_ack(l))]
        if new:
            acks += new
            last_ack_time = time.monotonic()
        if phase == "mid-write" and len(acks) >= kill_after and kill_at is None:
            kill_at = time.monotonic() + rng.uniform(0, 0.002)
        if phase == "at exit" and len(acks) >= writes and kill_at is None:
            kill_at = last_ack_time + rng.uniform(0, timing["exit"])
        if now - t0 > 60:
            p.kill()
            raise Failure("a run did not finish within 60 s")
    ended = "exited" if p.poll() is not None else "killed"
    if ended == "killed":
        p.send_signal(signal.SIGKILL)
    p.wait()
    # What it printed before it died is acknowledged too.
    acks += [a for l in pump(p, buf, err, 0) if (a := parse_ack(l))]
    if ended == "exited" and p.returncode != 0:
        raise Failure(f"a run exited with status {p.returncode}: {b''.join(err).decode(errors='replace')[-500:]}")
    return acks, ended


def verify(game, data, keys):
    script = "".join(f"pref get {k}\n" for k in keys) + "quit\n"
    p = subprocess.run([game, "--headless", "--data-dir", data, "--script", "-", "--log-level", "warn"],
                       input=script.encode(), capture_output=True, timeout=120)
    if p.returncode != 0:
        raise Failure(f"the checking run exited with status {p.returncode}: {p.stderr.decode(errors='replace')[-500:]}")
    stored = {}
    for l in p.stdout.decode(errors="replace").splitlines():
        if (a := parse_ack(l)):
            stored[a[0]] = a[1]
        elif not l.endswith("= absent"):
            raise Failure(f"the checking run printed {l!r}")
    return stored, p.stderr.decode(errors="replace")


def calibrate(game, data, writes, slots, rng):
    """Times one clean run: start-up until the first answer, and last answer until exit."""
    script, _ = write_script(0, writes, slots, rng)
    p = start(game, data, script)
    t0 = time.monotonic()
    buf, err, first, last = [b""], [], None, None
    while p.poll() is None:
        for l in pump(p, buf, err, 0.05):
            if parse_ack(l):
                first = first or time.monotonic()
                last = time.monotonic()
    end = time.monotonic()
    for l in pump(p, buf, err, 0):
        if parse_ack(l):
            first = first or end
            last = end
    if p.returncode != 0 or first is None:
        raise Failure(f"a clean run failed (status {p.returncode}): {b''.join(err).decode(errors='replace')[-500:]}")
    return {"startup": first - t0, "exit": max(end - last, 0.001)}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("game", help="the lastsquad program")
    ap.add_argument("--cycles", type=int, default=1000)
    ap.add_argument("--writes", type=int, default=40, help="values stored per run")
    ap.add_argument("--slots", type=int, default=24, help="keys the values rotate through")
    ap.add_argument("--seed", type=int, default=None, help="random seed (default: from the clock, printed)")
    ap.add_argument("--keep", action="store_true", help="keep the data folder (its path is printed)")
    args = ap.parse_args()
    if args.cycles < 1 or args.writes < 2 or args.slots < 1:
        ap.error("--cycles must be at least 1, --writes at least 2, --slots at least 1")
    seed = args.seed if args.seed is not None else int(time.time())
    rng = random.Random(seed)
    data = tempfile.mkdtemp(prefix="ls_crash_loop_")
    began = time.monotonic()
    phases = ["start-up", "mid-write", "at exit"]
    kills = {ph: 0 for ph in phases}
    exited = 0
    acked_total = 0
    losses = []
    best = {}        # key -> the value the store must hold at least
    written = {}     # key -> every seq ever attempted
    seq = 1000
    try:
        timing = calibrate(game := args.game, data, args.writes, args.slots, rng)
        base, _ = verify(game, data, [f"slot{i}" for i in range(args.slots)] + [f"note{i}" for i in range(args.slots)])
        for k, v in base.items():
            best[k] = v
            written.setdefault(k, set()).add(v)
        for cycle in range(args.cycles):
            phase = phases[cycle % 3]
            script, attempted = write_script(seq, args.writes, args.slots, rng)
            for k, seqs in attempted.items():
                written.setdefault(k, set()).update(seqs)
            acks, ended = run_killed(game, data, script, phase, args.writes, timing, rng)
            seq += args.writes
            if ended == "killed":
                kills[phase] += 1
            else:
                exited += 1
            acked_total += len(acks)
            for k, v in acks:
                if v not in attempted.get(k, ()):
                    raise Failure(f"cycle {cycle}: the run printed {k} = {v}, which it never wrote")
                best[k] = max(best.get(k, v), v)
            stored, log = verify(game, data, sorted(written))
            if re.search(r"damaged|cannot be opened|could not be saved", log):
                raise Failure(f"cycle {cycle} ({phase}): the store was reported broken: {log[-500:]}")
            if any(n.startswith("prefs.db.corrupt") for n in os.listdir(data)):
                raise Failure(f"cycle {cycle} ({phase}): the store was moved aside as damaged")
            for k, must in best.items():
                got = stored.get(k)
                if got is None or got < must:
                    losses.append(f"cycle {cycle} ({phase}, {ended}): {k} holds {got}, acknowledged {must}")
                elif got not in written.get(k, ()):
                    raise Failure(f"cycle {cycle}: {k} holds {got}, which was never written")
                else:
                    best[k] = got  # what the store holds now must hold from now on
    except Failure as e:
        print(f"crash loop FAILED (seed {seed}, data {data}): {e}", file=sys.stderr)
        return 1
    finally:
        if not args.keep:
            shutil.rmtree(data, ignore_errors=True)
    for l in losses[:20]:
        print("LOST:", l, file=sys.stderr)
    took = time.monotonic() - began
    print(f"crash loop: {args.cycles} cycles (killed at start-up {kills['start-up']}, mid-write "
          f"{kills['mid-write']}, at exit {kills['at exit']}; {exited} finished before the kill), "
          f"{acked_total} acknowledged writes, {len(losses)} lost, {took:.1f} s, seed {seed}"
          + (f", data {data}" if args.keep else ""))
    return 1 if losses else 0


if __name__ == "__main__":
    sys.exit(main())
