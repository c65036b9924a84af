"""A movable window in tmux, moved as a user moves it: dragged by its top frame with the
mouse, and moved with Ctrl-F5, the arrows and Enter. Its frame and text land at the right
offset, the pattern under its old place comes back, and its shadow follows it."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402
from test_keys import probe_path  # noqa: E402

PROBE = os.environ.get("ZENTREL_WINDOW_PROBE") or probe_path("window_probe")

WIDTH, HEIGHT = 31, 9          # the probe's window: (20, 6)-(50, 14)
BACKGROUND_ATTR = 0x30         # black on cyan
SHADOW_ATTR = 0x07             # light grey on black, over the characters underneath


def background_char(column, row):
    """The probe's pattern: shading, with a letter where column + row is a multiple of 7."""
    if (column + row) % 7 == 0:
        return chr(ord("A") + (column * 3 + row) % 26)
    return "\u2592"


def look(ch, fg, bg):
    """A cell as seen: its character and colours; a blank shows no foreground."""
    return (ch, (None if ch == " " else fg, bg))


def seen(ch, style):
    fg, bg = style.shown()
    return look(ch, 7 if fg is None else fg, 0 if bg is None else bg)


def wanted(ch, attr):
    return look(ch, *h.expected_colours(attr))


def press(column, row):
    return "\x1b[<0;%d;%dM" % (column, row)


def drag(column, row):
    return "\x1b[<32;%d;%dM" % (column, row)


def release(column, row):
    return "\x1b[<0;%d;%dm" % (column, row)


@unittest.skipUnless(PROBE and os.access(PROBE, os.X_OK), "window_probe is not built")
class WindowMoveTest(unittest.TestCase):
    def setUp(self):
        self.dir, self.pane = h.probe_pane(self, PROBE, r"(?m)^#0 ready")
        h.eventually(self.take_image)

    def take_image(self):
        """The window as first drawn, frame and text, to be found again after each move."""
        cells = self.pane.cells()
        self.image = [[seen(ch, style) for ch, style in cells[row][19:19 + WIDTH]]
                      for row in range(5, 5 + HEIGHT)]
        self.assertIn("Probe", "".join(ch for ch, _ in self.image[0]))
        self.assertIn("Drag me by the top", "".join(ch for ch, _ in self.image[2]))

    # --- What the screen must show ---
    def mismatches(self, x1, y1, shadow):
        """Cells of rows 1-24 that differ from the window at (x1, y1) over the pattern."""
        cells = self.pane.cells()
        wrong = []
        for row in range(1, 25):
            for column in range(1, 81):
                cell = seen(*cells[row - 1][column - 1])
                if x1 <= column < x1 + WIDTH and y1 <= row < y1 + HEIGHT:
                    want = self.image[row - y1][column - x1]
                elif shadow and (x1 + WIDTH <= column < x1 + WIDTH + 2 and y1 < row <= y1 + HEIGHT
                                 or x1 + 2 <= column < x1 + WIDTH + 2 and row == y1 + HEIGHT):
                    want = wanted(background_char(column, row), SHADOW_ATTR)
                else:
                    want = wanted(background_char(column, row), BACKGROUND_ATTR)
                if cell != want:
                    wrong.append("(%d, %d): saw %r, wanted %r" % (column, row, cell, want))
        return wrong

    def wait_window(self, x1, y1, shadow=True, timeout=5.0):
        deadline = time.monotonic() + timeout
        while True:
            wrong = self.mismatches(x1, y1, shadow)
            if not wrong:
                return
            if time.monotonic() > deadline:
                self.fail("the window is not at (%d, %d)%s: %d cells differ, first %s\n%s" % (
                    x1, y1, " with its shadow" if shadow else " without shadow", len(wrong),
                    "; ".join(wrong[:5]), "\n".join(self.pane.capture())))
            time.sleep(0.05)

    def assert_cursor_inside(self, x1, y1):
        """The cursor at interior cell (5, 7) of the window at (x1, y1), shown (once the
        frame that puts it there has come)."""
        def there():
            self.assertEqual(self.pane.info("cursor_flag"), "1", "the cursor is shown")
            at = (int(self.pane.info("cursor_x")) + 1, int(self.pane.info("cursor_y")) + 1)
            self.assertEqual(at, (x1 + 5, y1 + 7))
        h.eventually(there)

    def wait_status(self, text):
        self.pane.wait_for(r"(?m)^%s$" % text)

    def test_drag_by_the_top_frame_and_move_with_the_keys(self):
        self.wait_window(20, 6)
        self.assert_cursor_inside(20, 6)

        # Press on the top frame (the close icon is at column 23): the move starts and the
        # shadow goes while the window follows the pointer.
        self.pane.send_text(press(30, 6))
        self.wait_window(20, 6, shadow=False)
        self.pane.send_text(drag(33, 8))
        self.wait_window(23, 8, shadow=False)
        # Down to row 25 would take the window off the screen: that axis stays, the other
        # one moves.
        self.pane.send_text(drag(28, 25))
        self.wait_window(18, 8, shadow=False)
        # One row back up moves the window up at once.
        self.pane.send_text(drag(28, 24))
        self.wait_window(18, 7, shadow=False)
        self.pane.send_text(release(28, 24))
        self.wait_status(r"#1 code 601")
        self.wait_window(18, 7)
        self.assert_cursor_inside(18, 7)

        # Ctrl-F5, then the arrows: one cell a key, Enter ends the move.
        self.pane.send_keys("C-F5")
        self.wait_window(18, 7, shadow=False)
        self.pane.send_keys("Left", "Left", "Left", "Up", "Down", "Down")
        self.wait_window(15, 8, shadow=False)
        self.pane.send_keys("Enter")
        self.wait_status(r"#2 code 354")
        self.wait_window(15, 8)
        self.assert_cursor_inside(15, 8)

        # Against the left edge the window stops; Up still works; Esc keeps the place.
        self.pane.send_keys("C-F5")
        self.wait_window(15, 8, shadow=False)
        self.pane.send_keys(*(["Left"] * 20 + ["Up"]))
        self.wait_window(1, 7, shadow=False)
        self.pane.send_keys("Escape")
        self.wait_status(r"#3 code 354")
        self.wait_window(1, 7)
        self.assert_cursor_inside(1, 7)

        # Removed, the window leaves the pattern as it was before it was first drawn.
        self.pane.send_keys("q")
        self.wait_status("Removed")
        self.assertEqual(self.mismatches(200, 200, shadow=False), [],
                         "the background is back everywhere")
        self.pane.send_keys("x")
        h.assert_probe_ended(self, self.pane, "Window probe done")


if __name__ == "__main__":
    unittest.main(verbosity=2)
