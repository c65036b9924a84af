#!/usr/bin/env python3
"""Input floods: the CPU the program's input path spends per MB of input, for printable
text, a control byte, ESC-heavy bytes and random bytes.

    bench/flood.py [--megabytes 4] [--runs 3] [--json FILE] PATH/TO/key_probe

The key probe (tests/e2e/key_probe, built with the tests) reads keys through the same path
as zentrel-setup: the terminal host, the decoder, the platform's keyboard buffer and the
key input, and shows each code it gets. It runs in a pseudo-terminal of the tests'
harness (tests/e2e/pty_harness.py), 80 x 25, TERM=xterm-256color, LANG=C.UTF-8. Each
flood is written as fast as the pty takes it; the program keeps what its buffers hold
and drops the rest. Once it has gone quiet, its run time (schedstat, tests/e2e/
process_stats.py) is divided by the megabytes sent. Each figure is the median of the
runs, with [min-max].

No flood holds 'q' (two in a row end the probe) nor the bytes the terminal turns into
signals in raw mode (Ctrl-C, Ctrl-\\ and Ctrl-Z).
"""
import argparse
import json
import os
import random
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import process_stats  # noqa: E402
import pty_harness  # noqa: E402

BLOCK = 1 << 20
EXCLUDED = {ord("q"), 0x03, 0x1C, 0x1A}
QUIET_S = 0.6  # longer than the longest wait of an unfinished sequence (500 ms)


def printable_block():
    text = (b"The sysop keeps the door's time slots, paths and errorlevels in ZENTREL.CFG; "
            b"1234567890 !\"#$%&'()*+,-./:<=>?@[\\]^_`{|}~ ")
    return (text * (BLOCK // len(text) + 1))[:BLOCK]


def control_block():
    return b"\x01" * BLOCK


def esc_block(rng):
    # Half of the bytes ESC, the rest what key sequences are made of: '[' and 'O', numbers
    # and ';', final letters and '~'.
    parts = b"[O0123456789;;ABCDFHPQRS~~"
    return bytes(0x1B if rng.random() < 0.5 else parts[rng.randrange(len(parts))]
                 for _ in range(BLOCK))


def random_block(rng):
    allowed = [b for b in range(256) if b not in EXCLUDED]
    return bytes(allowed[rng.randrange(len(allowed))] for _ in range(BLOCK))


def floods():
    rng = random.Random(12)
    return {"printable": printable_block(), "control (0x01)": control_block(),
            "ESC-heavy": esc_block(rng), "random": random_block(rng)}


def wait_quiet(pid, quiet_s):
    """Waits until the process has not run for quiet_s; answers its run time in ns."""
    last = process_stats.run_ns(pid)
    still = time.monotonic()
    while time.monotonic() - still < quiet_s:
        time.sleep(0.05)
        now = process_stats.run_ns(pid)
        if now != last:
            last, still = now, time.monotonic()
    return last


def one_flood(probe, block, megabytes):
    """(CPU seconds per MB, wall seconds of the writing, peak resident kB)."""
    with tempfile.TemporaryDirectory(prefix="zentrel-flood-") as cwd:
        p = pty_harness.PtyProgram([probe], cwd, pty_harness.program_environment(), screen=False)
        try:
            p.wait_output(b"waiting")
            before = wait_quiet(p.process.pid, 0.3)
            start = time.monotonic()
            for _ in range(megabytes):
                view = memoryview(block)
                while view:
                    view = view[os.write(p.master, view[:65536]):]
            wall = time.monotonic() - start
            after = wait_quiet(p.process.pid, QUIET_S)
            peak = process_stats.peak_resident_kb(p.process.pid)
            if p.process.poll() is not None:
                raise RuntimeError("the probe ended during the flood")
            return (after - before) / 1e9 / (megabytes * BLOCK / 1e6), wall, peak
        finally:
            p.close()


def summary(values, unit):
    med = statistics.median(values)
    text = "%.3f %s" % (med, unit)
    if len(values) > 1 and min(values) != max(values):
        text += " [%.3f-%.3f]" % (min(values), max(values))
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("probe", help="the key probe: BUILD/tests/e2e/key_probe")
    parser.add_argument("--megabytes", type=int, default=4, help="MB of each flood (default 4)")
    parser.add_argument("--runs", type=int, default=3, help="repetitions (default 3)")
    parser.add_argument("--json", help="write every figure to this file")
    args = parser.parse_args()

    results = {name: [] for name in floods()}
    blocks = floods()
    for run in range(args.runs):
        for name, block in blocks.items():
            cpu, wall, peak = one_flood(os.path.abspath(args.probe), block, args.megabytes)
            results[name].append({"cpu_s_per_mb": cpu, "wall_s": wall, "peak_kb": peak})
            print("run %d %-15s %.3f s CPU/MB, %.1f MB/s written, peak %d kB"
                  % (run + 1, name, cpu, args.megabytes * BLOCK / 1e6 / wall, peak), file=sys.stderr)

    base = statistics.median(r["cpu_s_per_mb"] for r in results["printable"])
    print("| flood (%d MB, median of %d) | CPU per MB | against printable | written at | peak resident |"
          % (args.megabytes, args.runs))
    print("|---|---:|---:|---:|---:|")
    for name, runs in results.items():
        cpu = [r["cpu_s_per_mb"] for r in runs]
        rate = [args.megabytes * BLOCK / 1e6 / r["wall_s"] for r in runs]
        print("| %s | %s | %.1f x | %s | %d kB |"
              % (name, summary(cpu, "s"), statistics.median(cpu) / base, summary(rate, "MB/s"),
                 max(r["peak_kb"] for r in runs)))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"megabytes": args.megabytes, "runs": results}, f, indent=1)


if __name__ == "__main__":
    main()
