"""A lone Esc in real GNU screen reaches the program as Esc, on its own and at once.

GNU screen (4.9) holds a lone Esc back for as long as the program in the window has mouse
reporting on, until the next key comes, which turns Esc and that key into Alt with the key;
so inside screen the program leaves the mouse off. Screen itself also holds a lone Esc for
its maptimeout (300 ms unless set), as it does for any program: with "maptimeout 10", as the
README recommends, Esc reaches the program within 100 ms of the key.

Screen runs in a tmux pane as the user's terminal, started without TMUX in its environment,
as from a plain terminal window; the key probe logs the codes with their times."""

import os
import re
import shutil
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402


def probe_path(name):
    """A probe built beside the program: tests/e2e/NAME of the same build."""
    binary = os.environ.get("ZENTREL_BINARY", "")
    return os.path.join(os.path.dirname(binary), "tests", "e2e", name) if binary else ""


PROBE = os.environ.get("ZENTREL_KEY_PROBE") or probe_path("key_probe")


@unittest.skipUnless(shutil.which("screen"), "GNU screen is not installed (Debian: screen)")
@unittest.skipUnless(PROBE and os.access(PROBE, os.X_OK), "key_probe is not built")
class GnuScreenEsc(unittest.TestCase):
    def start(self, screenrc):
        directory = h.temporary_directory()
        self.addCleanup(directory.cleanup)
        self.log = os.path.join(directory.name, "keys.log")
        rc = os.path.join(directory.name, "screenrc")
        with open(rc, "w") as f:
            f.write(screenrc)
        command = "env -u TMUX -u STY ZENTREL_KEY_LOG=%s screen -U -c %s %s" % (self.log, rc, PROBE)
        self.pane = h.Pane(command, cwd=directory.name)
        self.addCleanup(self.pane.close)
        self.pane.wait_for(r"#0 waiting")
        self.count = 0
        # The probe is up and reading once a first key comes back.
        self.pane.send_keys("a")
        self.assertEqual(self.next_code()[0], ord("a"))

    def lines(self):
        try:
            with open(self.log) as f:
                return [line.split() for line in f.read().split("\n") if line]
        except FileNotFoundError:
            return []

    def next_code(self, timeout=5.0):
        """The next code the probe logs, and when (ms on the monotonic clock)."""
        self.count += 1
        deadline = time.monotonic() + timeout
        while len(self.lines()) < self.count:
            if time.monotonic() > deadline:
                self.fail("no code number %d; the screen shows:\n%s"
                          % (self.count, "\n".join(self.pane.capture())))
            time.sleep(0.005)
        line = self.lines()[self.count - 1]
        return int(line[2]), int(line[4])

    def esc_latencies(self, times=5):
        """Sends a lone Esc `times` times, each followed by an x after a pause; answers the ms
        from each Esc to the probe's reading it, and checks both codes."""
        latencies = []
        for _ in range(times):
            sent = time.monotonic() * 1000
            self.pane.send_keys("Escape")
            code, at = self.next_code()
            self.assertEqual(code, 27, "a lone Esc is Esc, not Alt with the next key")
            latencies.append(at - sent)
            time.sleep(0.1)
            self.pane.send_keys("x")
            self.assertEqual(self.next_code()[0], ord("x"))
        return latencies

    def assert_no_mouse_reporting(self):
        for flag in ("mouse_standard_flag", "mouse_button_flag", "mouse_any_flag"):
            self.assertEqual(self.pane.info(flag), "0", "screen was asked for no mouse: " + flag)

    def end(self):
        self.pane.send_text("qq")
        deadline = time.monotonic() + 5
        while not self.pane.dead() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(self.pane.dead(), "the probe ended and screen with it")

    def test_a_lone_esc_comes_within_100_ms_with_screens_maptimeout_short(self):
        self.start("maptimeout 10\n")
        latencies = self.esc_latencies()
        self.assert_no_mouse_reporting()
        print("\n  Esc in GNU screen (maptimeout 10): %s ms"
              % " ".join("%.0f" % t for t in latencies), file=sys.stderr)
        self.assertLess(sorted(latencies)[len(latencies) // 2], 100)
        self.end()

    def test_a_lone_esc_is_esc_with_screens_own_settings(self):
        # Screen's own 300 ms come on top; the Esc still comes alone, well before the x.
        self.start("")
        latencies = self.esc_latencies(times=3)
        self.assert_no_mouse_reporting()
        print("\n  Esc in GNU screen (its default maptimeout): %s ms"
              % " ".join("%.0f" % t for t in latencies), file=sys.stderr)
        self.assertLess(max(latencies), 1000)
        self.end()


if __name__ == "__main__":
    unittest.main(verbosity=2)
