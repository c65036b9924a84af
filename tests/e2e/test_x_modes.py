"""What the program leaves behind in real X terminals: xterm with metaSendsEscape on and
off sends the same bytes for Alt-d after a run as before it, xterm reports the same
cursor shape after a run as before it, whatever shape the user had, and rxvt-unicode's
own steady cursor, which cannot be asked, is steady after a run.

The terminal runs tty_reporter.py, which reads a key and asks the cursor shape, runs the
program (left with Enter, q and Esc), and does both again."""

import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x_harness as x  # noqa: E402

BINARY = os.environ.get("ZENTREL_BINARY", "")
REPORTER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tty_reporter.py")
MISSING = x.missing()


def blinking(terminal):
    """Whether the window changes back and forth by itself over 1.2 s, while nothing is
    written to it: its cursor blinks (rxvt-unicode blinks twice a second). A window that
    changes once and stays so is still being drawn (a loaded machine), not blinking."""
    pictures = []
    for _ in range(8):
        picture = hash(terminal.picture())
        if not pictures or pictures[-1] != picture:
            pictures.append(picture)
        time.sleep(0.15)
    return len(pictures) > len(set(pictures))  # a picture came back after another


@unittest.skipIf(MISSING, "real X terminal tests need the packages: %s" % " ".join(MISSING))
@unittest.skipUnless(BINARY and os.access(BINARY, os.X_OK), "ZENTREL_BINARY is not built")
class ModesAsFound(x.DisplayTest):
    def lines(self):
        try:
            with open(self.log) as f:
                return f.read().split("\n")
        except FileNotFoundError:
            return []

    def wait_line(self, prefix, timeout=15.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for line in self.lines():
                if line.startswith(prefix):
                    return line.split()[2:] if len(line.split()) > 2 else []
            time.sleep(0.02)
        self.fail("no %r from the reporter; it wrote: %s" % (prefix, self.lines()))

    def run_in(self, kind, options=(), shape=None):
        directory = tempfile.TemporaryDirectory(prefix="zentrel-x-modes-")
        self.addCleanup(directory.cleanup)
        self.log = os.path.join(directory.name, "report.log")
        env = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        if shape:
            env["REPORTER_SHAPE"] = shape
        terminal = x.Terminal(self.display, kind, "python3 %s %s %s" % (REPORTER, self.log, BINARY),
                              term="xterm-256color" if kind == "xterm" else "rxvt-unicode-256color",
                              env=env, cwd=directory.name, options=options)
        self.addCleanup(terminal.close)
        seen = {}
        self.blinks = {}
        for n in (1, 2):
            self.wait_line("ready %d" % n)
            self.blinks[n] = blinking(terminal)
            terminal.keys("alt+d")
            seen[n] = (self.wait_line("key %d" % n), self.wait_line("shape %d" % n))
            if n == 1:
                self.wait_line("run")
                time.sleep(1.0)  # the credit box is up
                for key in ("Return", "q", "Escape"):
                    terminal.keys(key)
                    time.sleep(0.5)
        self.wait_line("done")
        terminal.close()  # gone before the next window takes the keyboard
        return seen

    def test_alt_d_is_sent_after_a_run_as_before_it(self):
        for meta in ("true", "false"):
            with self.subTest(metaSendsEscape=meta):
                seen = self.run_in("xterm", ["-xrm", "XTerm*metaSendsEscape: %s" % meta])
                self.assertEqual(seen[2][0], seen[1][0], "Alt-d after the run as before it")
                if meta == "true":
                    self.assertEqual(seen[1][0], ["1b64"], "ESC d with metaSendsEscape")

    def test_xterm_keeps_the_cursor_shape_it_had(self):
        for shape in (None, "4", "1"):
            with self.subTest(shape=shape):
                seen = self.run_in("xterm", shape=shape)
                self.assertNotEqual(seen[1][1], ["none"], "xterm reports its cursor shape")
                if shape:
                    self.assertEqual(seen[1][1], ["%s_q" % shape])
                self.assertEqual(seen[2][1], seen[1][1], "the same shape after the run")

    def test_rxvt_unicode_keeps_its_steady_cursor(self):
        # rxvt-unicode cannot be asked for its shape, and its DECSCUSR 0 is a blinking block:
        # its own default, a steady block, is given back.
        self.run_in("urxvt", ["-xrm", "URxvt.cursorBlink: false"])
        self.assertFalse(self.blinks[1], "steady before the run")
        self.assertFalse(self.blinks[2], "steady after the run")


if __name__ == "__main__":
    unittest.main(verbosity=2)
