"""The program's 80 x 25 screen on terminals of other sizes, in tmux: the same session run
side by side at 80 x 24, 80 x 25, 100 x 30, 132 x 43 and 200 x 60 (one tmux server, a
session each). Every screen (the credit box, the menu, each dialog, the exit prompt) reads
back from each pane exactly as at 80 x 25, at its place: centred, the margin blank in the
terminal's own colours; on 80 x 24 rows 2-25, or rows 1-24 while a window moved up there
needs row 1. Clicks land on what is shown where they are made. A resize places the screen
again; a terminal too small shows what it has and what the program needs, and at the start
waits for it to grow."""

import os
import re
import shlex
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

BINARY = os.environ.get("ZENTREL_BINARY", "")
SIZES = [(80, 25), (80, 24), (100, 30), (132, 43), (200, 60)]
# The exit prompt's title on row 1, and on row 5.
ON_ROW_1 = r"\A[^\n]*Exiting Zentrel"
ON_ROW_5 = r"\A(?:[^\n]*\n){4}[^\n]*Exiting Zentrel"
TOO_SMALL = "zentrel-setup needs a terminal of at least 80 columns and 24 rows; this one has %d x %d."


def placement(width, height, top_view=False):
    """(left, top, first row shown, rows shown) of the screen on a terminal of this size."""
    left = (width - 80) // 2
    if height >= 25:
        return left, (height - 25) // 2, 1, 25
    return left, 0, 1 if top_view else 2, 24


def terminal_cell(pane, column, row, top_view=False):
    """The terminal cell that shows screen cell (column, row), or the nearest one shown."""
    left, top, first, shown = placement(pane.width, pane.height, top_view)
    return column + left, min(max(row - first + 1, 1), shown) + top


def seen(cell):
    """A cell as a user sees it: the character and its colours (a blank shows no foreground)."""
    ch, style = cell
    fg, bg = style.shown()
    return (ch, None if ch == " " else fg, bg)


BLANK = (" ", None, None)  # the terminal's own colours


def cursor_of(pane):
    """The cell of the cursor (1-based), or None while it is hidden."""
    shown, x, y = pane.info("cursor_flag} #{cursor_x} #{cursor_y").split()
    return (int(x) + 1, int(y) + 1) if shown == "1" else None


def ended(pane):
    """Waits for the program of the pane to end; answers its exit status, as the shell
    behind it reports it."""
    pane.wait_until(lambda: re.search(r"(?m)^status=\d+$", "\n".join(pane.capture_history())),
                    "the end of the program")
    return int(re.search(r"(?m)^status=(\d+)$", "\n".join(pane.capture_history())).group(1))


def mouse(pane, code, column, row, final="M"):
    pane.send_text("\x1b[<%d;%d;%d%s" % (code, column, row, final))


# A blank that tmux does not report: capture-pane leaves out the erased cells that end a
# line, with their colours (an attached client shows them). It is a blank of unknown colour.
UNREPORTED = (" ", "?", "?")


def screen_of(pane):
    """The pane's cells as seen, with the cells the capture leaves out UNREPORTED."""
    text = pane.capture_escapes()
    cells = [[seen(c) for c in row] for row in h.parse_sgr_screen(text, pane.width, pane.height)]
    for r, line in enumerate(text.split("\n")[:pane.height]):
        # SO and SI mark cells of the line-drawing set; they take no cell themselves.
        for c in range(len(re.sub("[\x0e\x0f]", "", h._ESCAPE.sub("", line))), pane.width):
            cells[r][c] = UNREPORTED
    return cells


def same(got, want):
    if UNREPORTED in (got, want):
        return got[0] == want[0]
    return got == want


class Reference:
    """What the 80 x 25 pane shows: its cells and its cursor."""

    def __init__(self, pane):
        self.cells = screen_of(pane)
        self.cursor = cursor_of(pane)


def mismatches(pane, ref, top_view=False):
    """How the pane differs from the reference placed on it: cells and the cursor."""
    left, top, first, shown = placement(pane.width, pane.height, top_view)
    cells = screen_of(pane)
    wrong = []
    for r in range(1, pane.height + 1):
        for c in range(1, pane.width + 1):
            column, row = c - left, r - top + first - 1
            inside = 1 <= column <= 80 and top < r <= top + shown
            want = ref.cells[row - 1][column - 1] if inside else BLANK
            got = cells[r - 1][c - 1]
            if not same(got, want):
                wrong.append("(%d, %d): saw %r, wanted %r" % (c, r, got, want))
    want_cursor = None
    if ref.cursor and first <= ref.cursor[1] < first + shown:
        want_cursor = (ref.cursor[0] + left, ref.cursor[1] - first + 1 + top)
    if cursor_of(pane) != want_cursor:
        wrong.append("cursor at %r, wanted %r" % (cursor_of(pane), want_cursor))
    return wrong


@unittest.skipUnless(BINARY and os.access(BINARY, os.X_OK), "ZENTREL_BINARY is not built")
class SizesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = h.Server()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def start(self, width, height):
        directory = h.temporary_directory()
        self.addCleanup(directory.cleanup)
        # The shell stays after the program: tmux may lose the last output of a pane whose
        # command has ended.
        pane = self.server.pane("sh -c %s" % shlex.quote('"$0"; echo status=$?; exec sleep 600') +
                                " " + shlex.quote(BINARY), width, height, cwd=directory.name)
        self.addCleanup(pane.close)
        return pane

    def settled(self, pane, pattern, previous=None):
        """Waits for the text and a screen other than `previous`, then for the screen to stay
        the same; answers its reference."""
        pane.wait_for(pattern)
        if previous is not None:
            pane.wait_until(lambda: Reference(pane).cells != previous.cells or
                            cursor_of(pane) != previous.cursor, "the screen to change")
        before = pane.capture_escapes(), cursor_of(pane)
        while True:
            time.sleep(0.05)
            now = pane.capture_escapes(), cursor_of(pane)
            if now == before:
                return Reference(pane)
            before = now

    def assert_placed(self, pane, ref, what, top_view=False, timeout=5.0):
        deadline = time.monotonic() + timeout
        while True:
            wrong = mismatches(pane, ref, top_view)
            if not wrong:
                return
            if time.monotonic() > deadline:
                self.fail("%s at %dx%d: %d differences, first %s\n%s" % (
                    what, pane.width, pane.height, len(wrong), "; ".join(wrong[:4]),
                    "\n".join(pane.capture())))
            time.sleep(0.05)

    def test_every_screen_at_every_size_shows_as_at_80_by_25_in_its_place(self):
        panes = [self.start(w, h_) for w, h_ in SIZES]
        reference_pane = panes[0]
        small = panes[1]
        shown = [None]

        def everywhere(what, marker, send, top_view=()):
            """`send(pane)` to every pane, then every pane shows what the 80 x 25 one does."""
            for p in panes:
                send(p)
            ref = self.settled(reference_pane, marker, shown[0])
            for p in panes[1:]:
                self.assert_placed(p, ref, what, top_view=p in top_view)
            shown[0] = ref
            return ref

        def row_with(ref, text):
            """The screen row (1-based) whose text holds `text`, and the column where it starts."""
            for i, line in enumerate(ref.cells):
                chars = "".join(c[0] for c in line)
                if text in chars:
                    return i + 1, chars.index(text) + 1
            self.fail("%r is not on the screen" % text)

        def keys(*names):
            return lambda p: p.send_keys(*names)

        everywhere("the credit box", r"ZENTREL v3\.04", lambda p: None)
        menu = everywhere("the menu", r"Setup Menu", keys("Enter"))
        for key, marker, what in (("z", r"Time Slots", "time slots"),
                                  ("d", r"Directories/Path", "directories"),
                                  ("b", r"BBS Setup", "BBS setup")):
            everywhere(what, marker, keys(key))
            everywhere("the menu again", r"Setup Menu", keys("Escape"))

        # A click on a menu entry where each pane shows it.
        row, column = row_with(menu, "Errorlevels")

        def click(column, row):
            def send(p):
                x, y = terminal_cell(p, column, row)
                mouse(p, 0, x, y)
                mouse(p, 0, x, y, "m")
            return send

        everywhere("errorlevels, by a click on its entry", r"38400 bps", click(column + 2, row))
        everywhere("the menu again", r"Setup Menu", keys("Escape"))

        # A click on a field's label takes the focus there: its help shows on row 25.
        everywhere("directories", r"Directories/Path", keys("d"))
        everywhere("the log file field, by a click on its label", r"RA Logfile name",
                   click(15, 14))
        everywhere("the menu again", r"Setup Menu", keys("Escape"))

        # The exit prompt, dragged up to row 1 by its top frame: on 80 x 24 the view moves
        # to rows 1-24 on the way, and back to rows 2-25 when the drag ends.
        prompt = everywhere("the exit prompt", r"Do you want to save changes\?", keys("q"))
        top, _ = row_with(prompt, "Exiting Zentrel")

        def drag(p):
            x, y = terminal_cell(p, 40, top)
            mouse(p, 0, x, y)
            for r in range(top - 1, 0, -1):
                mouse(p, 32, x, terminal_cell(p, 40, r)[1])
        everywhere("the exit prompt dragged to row 1", ON_ROW_1, drag,
                   top_view=(small,))
        self.assertIn("Exiting Zentrel", small.capture()[0], "row 1 is shown on 80 x 24")

        def release(p):
            x, y = terminal_cell(p, 40, 1, top_view=p is small)
            mouse(p, 0, x, y, "m")
        everywhere("the exit prompt left on row 1", r"Do you want to save changes\?", release)

        # Moved with the keys: row 1 is shown while the move lasts.
        everywhere("a keyboard move started on row 1", r"Do you want", keys("C-F5"),
                   top_view=(small,))
        everywhere("moved down", ON_ROW_5, keys(*["Down"] * 4))
        everywhere("moved up to row 1 again", ON_ROW_1, keys(*["Up"] * 4),
                   top_view=(small,))
        everywhere("the move ended", r"Do you want", keys("Enter"))

        for p in panes:
            p.send_keys("Escape")
        for p in panes:
            self.assertEqual(ended(p), 0, "at %dx%d" % (p.width, p.height))
            self.assertIn("Exit from Setup", p.capture_history())

    def test_a_resize_places_the_screen_again_and_a_terminal_too_small_shows_why(self):
        pane = self.start(80, 25)
        pane.wait_for(r"ZENTREL v3\.04")
        pane.send_keys("Enter")
        pane.wait_for(r"Setup Menu")
        pane.send_keys("d")
        pane.send_text("x")
        ref = self.settled(pane, r"Path X")
        self.assertIsNotNone(ref.cursor, "a field has the cursor")
        for width, height in ((132, 43), (80, 24), (200, 60), (100, 30), (81, 26), (80, 25)):
            pane.resize(width, height)
            self.assert_placed(pane, ref, "after a resize")

        # Too small: the message in place of the screen; what is typed there is ignored.
        pane.resize(70, 20)
        screen = pane.wait_for(r"this one has\s+70 x 20\.")
        self.assertIn("zentrel-setup needs a terminal of at least 80 columns and 24 rows;",
                      " ".join(screen.split()))
        self.assertIn("Ctrl-C ends the program without saving.", " ".join(screen.split()))
        pane.send_text("y")
        time.sleep(0.2)
        pane.resize(100, 30)
        self.assert_placed(pane, ref, "grown again")
        pane.send_keys("Escape")
        pane.wait_for(r"Setup Menu")
        pane.send_keys("q")
        pane.wait_for(r"Do you want to save changes\?")
        pane.send_keys("Escape")
        self.assertEqual(ended(pane), 0)

    def test_at_the_start_a_terminal_too_small_waits_to_grow_or_for_esc_or_ctrl_c(self):
        growing = self.start(60, 20)
        leaving = [(key, self.start(79, 30)) for key in ("Escape", "C-c")]
        screen = growing.wait_for(r"this one has\s+60 x 20\.")
        self.assertIn("Make it larger to go on, or press Esc to leave.", " ".join(screen.split()))
        for key, p in leaving:
            p.wait_for(r"this one has\s+79 x 30\.")
            p.send_keys("a", key)
        growing.send_keys("Enter")  # ignored: the credit box is not up yet
        time.sleep(0.2)
        growing.resize(80, 24)
        growing.wait_for(r"ZENTREL v3\.04")
        for key, p in leaving:
            with self.subTest(key=key):
                self.assertEqual(ended(p), 4)
                # Left on the shell's screen, wrapped at its width.
                self.assertIn(re.sub(r"\s", "", TOO_SMALL % (79, 30)),
                              re.sub(r"\s", "", "".join(p.capture_history())))
        growing.send_keys("Enter")
        growing.wait_for(r"Setup Menu")


if __name__ == "__main__":
    unittest.main(verbosity=2)
