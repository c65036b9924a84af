"""Real keys in real X terminals: xterm and rxvt-unicode on an Xvfb display of their own,
the keys typed as X key events with xdotool, reach the key probe as the PC key codes:
F1-F12 alone and with Shift, Ctrl and Alt, the cursor block, Shift-Tab, Alt with letters,
Ctrl-F5 (the window move key), Ctrl-S (the second save key), Esc, and the keypad with
NumLock off (its cursor keys) and on (its digits)."""

import os
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x_harness as x  # noqa: E402


def probe_path(name):
    """A probe built beside the program: tests/e2e/NAME of the same build."""
    binary = os.environ.get("ZENTREL_BINARY", "")
    return os.path.join(os.path.dirname(binary), "tests", "e2e", name) if binary else ""


PROBE = os.environ.get("ZENTREL_KEY_PROBE") or probe_path("key_probe")
MISSING = x.missing()

F_KEYS = ["F%d" % n for n in range(1, 13)]
PLAIN_F = list(range(315, 325)) + [389, 390]
CTRL_F = list(range(350, 360)) + [393, 394]
ALT_F = list(range(360, 370)) + [395, 396]
SHIFT_F = list(range(340, 350)) + [391, 392]

# Keys both terminals send the same way to the program, and their codes.
COMMON = (
    list(zip(F_KEYS, PLAIN_F))
    + list(zip(["ctrl+" + k for k in F_KEYS], CTRL_F))
    + list(zip(["alt+" + k for k in F_KEYS], ALT_F))
    + [("Home", 327), ("End", 335), ("Insert", 338), ("Delete", 339), ("Prior", 329),
       ("Next", 337), ("Up", 328), ("Down", 336), ("Left", 331), ("Right", 333),
       ("shift+Up", 428), ("ctrl+Home", 375), ("shift+Tab", 271), ("alt+d", 288),
       ("alt+x", 301), ("alt+b", 304), ("ctrl+s", 19), ("Return", 13), ("BackSpace", 8),
       ("Tab", 9)]
)

# xterm spells Shift with every F key; rxvt-unicode sends F11 and F12 for Shift-F1 and
# Shift-F2 (its keyboard has one row of twenty F keys), then Shift-F3 and on.
SHIFTED = {
    "xterm": list(zip(["shift+" + k for k in F_KEYS], SHIFT_F)),
    "urxvt": list(zip(["shift+" + k for k in F_KEYS], [389, 390] + SHIFT_F[2:])),
}

KEYPAD_ORDER = ["7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "."]
# NumLock off: Home, Up, PgUp, Left, the centre key, Right, End, Down, PgDn, Ins, Del.
KEYPAD_CURSOR = [327, 328, 329, 331, 332, 333, 335, 336, 337, 338, 339]
KEYPAD_DIGITS = [ord(c) for c in KEYPAD_ORDER]
KEYPAD_OPERATORS = [("+", ord("+")), ("-", ord("-")), ("*", ord("*")), ("/", ord("/")),
                    ("Enter", 13)]


@unittest.skipIf(MISSING, "real X terminal tests need the packages: %s" % " ".join(MISSING))
@unittest.skipUnless(PROBE and os.access(PROBE, os.X_OK), "key_probe is not built")
class RealXTerminalKeys(x.DisplayTest):
    def start(self, kind, term):
        directory = tempfile.TemporaryDirectory(prefix="zentrel-x-")
        self.addCleanup(directory.cleanup)
        self.log = os.path.join(directory.name, "keys.log")
        terminal = x.Terminal(self.display, kind, PROBE, term=term, cwd=directory.name,
                              env={"ZENTREL_KEY_LOG": self.log, "LANG": "C.UTF-8",
                                   "LC_ALL": "C.UTF-8"})
        self.addCleanup(terminal.close)
        self.addCleanup(terminal.numlock, False)
        # The probe is up once a first key comes back.
        terminal.keys("a")
        self.assertEqual(self.codes_after(0, 1), [ord("a")])
        return terminal

    def lines(self):
        try:
            with open(self.log) as f:
                return [line.split() for line in f.read().split("\n") if line]
        except FileNotFoundError:
            return []

    def codes_after(self, count, more, timeout=5.0):
        """Waits until the probe has logged `more` codes after the first `count`."""
        deadline = time.monotonic() + timeout
        while len(self.lines()) < count + more and time.monotonic() < deadline:
            time.sleep(0.02)
        return [int(line[2]) for line in self.lines()[count:]]

    def check(self, cases, send):
        """Sends the cases' keys in one go and compares the codes that came, in order."""
        count = len(self.lines())
        send([name for name, _ in cases])
        got = self.codes_after(count, len(cases))
        time.sleep(0.1)  # one key too many would show here
        got = [int(line[2]) for line in self.lines()[count:]]
        wanted = [code for _, code in cases]
        if got != wanted:
            rows = ["%-12s %-6s %s" % (name, code, got[i] if i < len(got) else "-")
                    for i, (name, code) in enumerate(cases)]
            self.fail("codes differ (key, wanted, got in order):\n" + "\n".join(rows) +
                      ("\nand more: %s" % got[len(cases):] if len(got) > len(cases) else ""))

    def end(self, terminal):
        terminal.keys("q", "q")
        deadline = time.monotonic() + 5
        while terminal.alive() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertFalse(terminal.alive(), "the probe ended on q q and its terminal closed")

    def run_terminal(self, kind, term):
        terminal = self.start(kind, term)
        self.check(COMMON + SHIFTED[kind], lambda names: terminal.keys(*names))
        # A lone Esc: on its own, since a key within 50 ms of it would make it Alt.
        self.check([("Escape", 27)], lambda names: terminal.keys(*names))
        for numlock, cursor in ((False, KEYPAD_CURSOR), (True, KEYPAD_DIGITS)):
            with self.subTest(numlock="on" if numlock else "off"):
                terminal.numlock(numlock)
                keypad = list(zip(KEYPAD_ORDER, cursor)) + KEYPAD_OPERATORS
                self.check(keypad, lambda names: terminal.keycodes(*[x.KEYPAD[n] for n in names]))
        terminal.numlock(False)
        self.end(terminal)

    def test_xterm(self):
        self.run_terminal("xterm", "xterm-256color")

    def test_rxvt_unicode(self):
        self.run_terminal("urxvt", "rxvt-unicode-256color")


if __name__ == "__main__":
    unittest.main(verbosity=2)
