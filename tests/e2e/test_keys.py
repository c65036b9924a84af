"""Real keys and clicks typed into tmux reach the program's key input as the PC key codes:
function keys, Shift-Tab, Alt and Ctrl combinations, the cursor block, a lone Esc, clicks
and double clicks at their cells. While it waits for a key the program sleeps."""

import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import process_stats  # noqa: E402
import pty_harness as ph  # noqa: E402
import tmux_harness as h  # noqa: E402


def probe_path(name):
    """A probe built beside the program: tests/e2e/NAME of the same build."""
    binary = os.environ.get("ZENTREL_BINARY", "")
    return os.path.join(os.path.dirname(binary), "tests", "e2e", name) if binary else ""


PROBE = os.environ.get("ZENTREL_KEY_PROBE") or probe_path("key_probe")

# tmux key names and the codes the program must see for them.
KEYS = [
    ("F10", 324),
    ("BTab", 271),     # Shift-Tab
    ("C-F5", 354),
    ("C-s", 19),       # Ctrl-S, the second save key
    ("M-d", 288),      # Alt-D
    ("S-Up", 428),
    ("C-Home", 375),
    ("IC", 338),       # Ins
    ("DC", 339),       # Del
    ("Home", 327),
    ("End", 335),
    ("BSpace", 8),
    ("Escape", 27),
    ("Enter", 13),
    ("Up", 328),
    ("a", 97),
]


def sgr_click(column, row, button=0):
    """The bytes of a press and a release at a cell, as a terminal reports them."""
    return "\x1b[<%d;%d;%dM\x1b[<%d;%d;%dm" % (button, column, row, button, column, row)


@unittest.skipUnless(PROBE and os.access(PROBE, os.X_OK), "key_probe is not built")
class KeyProbeTest(unittest.TestCase):
    def setUp(self):
        self.dir, self.pane = h.probe_pane(self, PROBE, r"#0 waiting")
        self.count = 0

    def next_report(self, timeout=5.0):
        """Waits until the probe has reported one more code: (count, code, cell or None)."""
        self.count += 1
        report = re.compile(r"(?m)^#(\d+) code (\d+)(?: at (\d+),(\d+))?$")
        found = []

        def arrived():
            m = report.search("\n".join(self.pane.capture()))
            if m and int(m.group(1)) >= self.count:
                found.append(m)
            return bool(found)

        self.pane.wait_until(arrived, "code number %d" % self.count, timeout)
        m = found[0]
        cell = (int(m.group(3)), int(m.group(4))) if m.group(3) else None
        return int(m.group(1)), int(m.group(2)), cell

    def assert_next(self, code, at=None):
        count, seen, cell = self.next_report()
        self.assertEqual((count, seen), (self.count, code), "the next code, and no other before it")
        if at:
            self.assertEqual(cell, at)

    def end_probe(self):
        self.pane.send_text("qq")
        h.assert_probe_ended(self, self.pane, "Key probe done")

    def test_keys_give_their_pc_codes(self):
        for name, code in KEYS:
            with self.subTest(key=name):
                self.pane.send_keys(name)
                self.assert_next(code)
        self.end_probe()

    def test_clicks_give_their_codes_at_the_pointer_cell(self):
        cases = [
            ("left click", sgr_click(10, 5), 513, (10, 5)),
            ("left click at the far corner", sgr_click(80, 25), 513, (80, 25)),
            ("left double click", sgr_click(12, 7) + sgr_click(12, 7), 523, (12, 7)),
            ("right click", sgr_click(30, 9, button=2), 514, None),
        ]
        for what, report, code, at in cases:
            with self.subTest(what):
                # A press within 300 ms of the last one seen held counts as the button
                # still held (the click rules of the key input); a user's next click
                # somewhere else comes later than that.
                time.sleep(0.4)
                self.pane.send_text(report)
                self.assert_next(code, at)
        # A double click is one code: the key after it is the very next one.
        self.pane.send_keys("x")
        self.assert_next(ord("x"))
        self.end_probe()

    def test_a_lone_esc_arrives_soon(self):
        def latency(key, code):
            self.count += 1
            pattern = re.compile(r"(?m)^#%d code %d$" % (self.count, code))
            start = time.monotonic()
            self.pane.send_keys(key)
            while not pattern.search("\n".join(self.pane.capture())):
                self.assertLess(time.monotonic() - start, 5.0, "no %s" % key)
            return (time.monotonic() - start) * 1000

        plain = min(latency("x", ord("x")) for _ in range(3))
        esc = [latency("Escape", 27) for _ in range(5)]
        print("\n  Esc latency: %s ms (median %.0f); a plain key: %.0f ms"
              % (" ".join("%.0f" % t for t in esc), sorted(esc)[2], plain), file=sys.stderr)
        self.assertLess(sorted(esc)[2], 300)
        self.end_probe()

    def test_waiting_for_input_takes_no_cpu_and_does_not_wake_up(self):
        pid = process_stats.pane_program_pid(self.pane)
        self.assertEqual(process_stats.command_name(pid), os.path.basename(PROBE)[:15])
        self.pane.send_keys("F1")  # the program has drawn and waits again
        self.assert_next(315)
        time.sleep(0.2)
        ticks, wakeups = process_stats.idle_figures(pid, 3.0)
        print("\n  idle over 3 s: %d CPU ticks, %d wake-ups (%.2f per second)"
              % (ticks, wakeups, wakeups / 3.0), file=sys.stderr)
        self.assertEqual(ticks, 0)
        self.assertLessEqual(wakeups, 1)
        self.end_probe()


@unittest.skipUnless(PROBE and os.access(PROBE, os.X_OK), "key_probe is not built")
class TypedAheadTest(unittest.TestCase):
    """Keys typed before the program starts wait in the terminal with its answer after them,
    and come out in order, read with the entry's key strings (xterm's ESC O w is its Home;
    without the entry it would be the keypad's 7)."""

    def test_keys_typed_before_the_start_come_in_order_as_the_entry_names_them(self):
        for answer in ("xterm", None):
            with self.subTest(answer=answer):
                with ph.PtyProgram([PROBE], "/", ph.program_environment(),
                                   answers=ph.ANSWERS[answer] if answer else None,
                                   typed_ahead=b"a\x1bOwb") as p:
                    p.wait_for(r"(?m)^#3 code 98 *$")
                    self.assertIn("97 327 98 ", p.text())
                    p.send("qq")
                    self.assertEqual(p.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
