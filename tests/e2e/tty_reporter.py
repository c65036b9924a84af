"""Run in a real terminal window by test_x_modes.py: what the terminal sends for a key and
what it says of its cursor shape, before and after a run of the program.

    [REPORTER_SHAPE=N] tty_reporter.py LOG PROGRAM ...

Writes one line a step to LOG: "ready N" when it waits for the key of round N, then
"key N HEX" (the bytes of the key), "shape N TEXT" (the terminal's report of its cursor
shape, DECRQSS, or "none" when it does not answer), "run" while the program runs, "done"."""

import os
import select
import subprocess
import sys
import termios
import tty


def log(line):
    with open(sys.argv[1], "a") as f:
        f.write(line + "\n")


def read_some(fd, timeout):
    data = b""
    while select.select([fd], [], [], timeout)[0]:
        data += os.read(fd, 64)
        timeout = 0.2
    return data


def round_(fd, n):
    old = termios.tcgetattr(fd)
    tty.setraw(fd)
    try:
        log("ready %d" % n)
        key = read_some(fd, 30)
        log("key %d %s" % (n, key.hex()))
        os.write(1, b"\x1bP$q q\x1b\\")
        reply = read_some(fd, 1.0)
        text = reply[5:-2].decode(errors="replace") if reply.startswith(b"\x1bP1$r") else "none"
        log("shape %d %s" % (n, text.replace(" ", "_")))
    finally:
        termios.tcsetattr(fd, termios.TCSANOW, old)


def main():
    fd = sys.stdin.fileno()
    shape = os.environ.get("REPORTER_SHAPE")
    if shape:  # a cursor shape of the user's own first (DECSCUSR)
        os.write(1, b"\x1b[%s q" % shape.encode())
    round_(fd, 1)
    log("run")
    subprocess.run(sys.argv[2:])
    round_(fd, 2)
    log("done")


if __name__ == "__main__":
    main()
