"""The terminal matrix: one pass through the real program (credit box, main menu, each
dialog opened and left with Esc, the exit prompt left with Esc) in a pseudo-terminal for
each terminal type, with that terminal's own key strings from terminfo, and the screen read
back through a terminal emulator (pyte) replaying everything the program sent.

Colour terminals get the PC colours and the code page 437 frames and shades; monochrome
terminals get no colour codes at all, only normal, bold, underline and reverse; a locale
without UTF-8 gets the terminal's line-drawing set and nothing but 7-bit bytes."""

import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_harness as ph  # noqa: E402
import tmux_harness as th  # noqa: E402

BINARY = os.environ.get("ZENTREL_BINARY", "")

# (TERM, locale, kind): kind "colour" or "mono", and whether bright colours need bold.
MATRIX = [
    ("xterm-256color", "C.UTF-8", "colour"),
    ("screen-256color", "C.UTF-8", "colour"),
    ("tmux-256color", "C.UTF-8", "colour"),
    ("linux", "C.UTF-8", "colour, 8"),
    ("rxvt-unicode-256color", "C.UTF-8", "colour"),
    ("vt100", "C.UTF-8", "mono"),
    ("xterm-mono", "C.UTF-8", "mono"),
    ("xterm-256color", "C", "colour"),
    # The colour settings: the terminal's own palette, and none at all.
    ("xterm-256color", "C.UTF-8", "colour", {"ZENTREL_PALETTE": "terminal"}),
    ("xterm-256color", "C.UTF-8", "mono", {"NO_COLOR": "1"}),
    ("xterm-256color", "C.UTF-8", "colour", {"COLORTERM": "truecolor"}),
]

# Attributes of the main screen and its menu: header rows white on red (second line
# yellow), the shaded background white on black, menu entries white on blue with yellow
# hot letters, the current entry white on red with a yellow hot letter.
HEADER, HEADER_TEXT, BACKGROUND = 0x4F, 0x4E, 0x0F
ENTRY, ENTRY_HOT, CURRENT, CURRENT_HOT = 0x1F, 0x1E, 0x4F, 0x4E



def capability(term, name):
    result = subprocess.run(["tput", "-T", term, name], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    return result.stdout if result.returncode == 0 else b""


def known(term):
    return subprocess.run(["infocmp", term], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def shown_colours(cell):
    """(fg, bg) palette indexes as seen: bold brightens a dark colour, reverse swaps."""
    fg, bg = ph.pc_palette_index(cell.fg), ph.pc_palette_index(cell.bg)
    if cell.bold and fg is not None and fg < 8:
        fg += 8
    if cell.reverse:
        fg, bg = bg, fg
    return fg, bg


def sgr_parameters(output):
    params = set()
    for m in re.finditer(rb"\x1b\[([0-9;:]*)m", output):
        for p in m.group(1).replace(b":", b";").split(b";"):
            params.add(int(p) if p else 0)
    return params


@unittest.skipUnless(BINARY and os.access(BINARY, os.X_OK), "ZENTREL_BINARY is not built")
@unittest.skipUnless(ph.pyte, "pyte is not installed (Debian: python3-pyte)")
class TerminalMatrixTest(unittest.TestCase):
    def find(self, p, text):
        """(column, row) of the text on the screen, 1-based."""
        for row, line in enumerate(p.lines(), 1):
            column = line.find(text)
            if column >= 0:
                return column + 1, row
        self.fail("%r is not on the screen:\n%s" % (text, p.text()))

    def assert_frames(self, p):
        # The credit box: a single frame with the close square, over the medium shade.
        column, row = self.find(p, "ZENTREL v3.04")
        lines = p.lines()
        top = lines[row - 1]
        # Parts of the frame may still be on their way: each missing piece is a failed
        # assertion, which the caller's wait retries.
        left, right = top.find("┌"), top.find("┐")
        self.assertTrue(0 <= left < right, "the credit box's top corners:\n" + p.text())
        self.assertRegex(top[left:right + 1], r"^┌─\[.\]─+ ZENTREL v3\.04 ─+┐$")
        self.assertEqual((lines[row][left], lines[row][right]), ("│", "│"))
        bottom = next((line for line in lines[row:] if line[left] == "└"), None)
        self.assertIsNotNone(bottom, "the credit box's bottom line:\n" + p.text())
        self.assertEqual(bottom[left:right + 1], "└" + "─" * (right - left - 1) + "┘")
        self.assertEqual(lines[0][:left], "▒" * left)

    def assert_menu_colours(self, p, kind, where):
        lines = p.lines()
        header = (self.find(p, "Zentrel v3.04 Setup Program")[0], 1)
        header_text = (len(lines[1]) - len(lines[1].lstrip()) + 1, 2)
        current_hot = self.find(p, "Zentrel Start / End")
        entry_hot = self.find(p, "Directories / path")
        cells = {"header": (header, HEADER), "second header line": (header_text, HEADER_TEXT),
                 "background": ((1, 3), BACKGROUND),
                 "entry": ((entry_hot[0] + 1, entry_hot[1]), ENTRY),
                 "entry's hot letter": (entry_hot, ENTRY_HOT),
                 "current entry": ((current_hot[0] + 1, current_hot[1]), CURRENT),
                 "current entry's hot letter": (current_hot, CURRENT_HOT)}
        for name, ((column, row), attr) in cells.items():
            cell = p.cell(column, row)
            seen = "%s at %d,%d (%r %r)" % (name, column, row, cell.data, cell)
            if kind.startswith("colour"):
                self.assertEqual(shown_colours(cell), th.expected_colours(attr), where + seen)
            else:
                # Monochrome: the light-on-dark text of the header and the menu body shows
                # reversed; the current entry and the background do not.
                reversed_ = name in ("header", "entry", "second header line")
                self.assertEqual(cell.reverse, reversed_, where + seen)

    def run_pass(self, term, lang, kind, settings=None):
        where = "%s, %s%s: " % (term, lang, "".join(", %s=%s" % kv for kv in (settings or {}).items()))
        down, up = capability(term, "kcud1"), capability(term, "kcuu1")
        self.assertTrue(down and up, where + "terminfo lists the arrow keys")
        directory = tempfile.TemporaryDirectory(prefix="zentrel-terminals-")
        self.addCleanup(directory.cleanup)
        utf8 = "UTF-8" in lang
        p = ph.PtyProgram([BINARY], directory.name, ph.program_environment(term, lang, settings),
                          utf8=utf8)
        self.addCleanup(p.close)

        # Each screen is checked once it has come whole: its text can show before the
        # rest of its frame (colours, the cursor) has been read.
        p.wait_for("ZENTREL v3.04")
        ph.eventually(lambda: self.assert_frames(p))
        p.send(b"\r")
        p.wait_for("Setup Menu")
        ph.eventually(lambda: self.assert_menu_colours(p, kind, where))
        if capability(term, "civis") and kind != "mono":
            # (On a monochrome display the cursor stays on the current entry.)
            ph.eventually(lambda: self.assertFalse(p.cursor()[2], where + "no cursor in the menu"))

        dialogs = [(b"", "Time Slots"), (down, "Directories/Path"), (down, "38400 bps"),
                   (down, "BBS Setup")]
        for keys, title in dialogs:
            p.send(keys + b"\r")
            p.wait_until(lambda: title in p.text() and "Setup Menu" not in p.text(),
                         where + title)
            if title == "38400 bps":
                ph.eventually(lambda: self.assertEqual(p.cursor(), (55, 6, True),
                                                       where + "cursor on the first level"))
            p.send(b"\x1b")
            p.wait_until(lambda: title not in p.text() and "Setup Menu" in p.text(),
                         where + "the menu after " + title)
        # Up to the errorlevels, then down past the blank row to Quit.
        p.send(up + down + down + b"\r")
        p.wait_for("save changes")
        # Tab moves to the other button, which is seen without the cursor, in monochrome too.
        row = self.find(p, "Exit without Save")[1]
        buttons = lambda: [(c.data, c.fg, c.bg, c.bold, c.reverse, c.underscore)
                           for c in (p.cell(x, row) for x in range(1, 81))]
        ph.eventually(lambda: self.assertIn("Save & Exit", p.lines()[row - 1]))
        before = buttons()
        p.send(b"\t")
        ph.eventually(lambda: self.assertNotEqual(buttons(), before, where + "Tab changes the buttons' look"))
        p.send(b"\x1b")
        self.assertEqual(p.wait_exit(), 0, where)
        self.assertIn("Exit from Setup", p.text())
        self.assertEqual(os.listdir(directory.name), [], where + "nothing saved")

        output = p.raw()
        self.last_output = output
        # Keypad transmit mode, so the cursor keys send their k* strings; the keypad's own
        # application mode (ESC =) only where its keys are read so (vt100's F keys, rxvt).
        keypad = capability(term, "smkx")
        application = term in ("vt100", "rxvt-unicode-256color")
        cursor_keys = keypad if application else keypad.replace(b"\x1b=", b"")
        if cursor_keys:
            self.assertIn(cursor_keys, output, where + "keypad transmit mode, so keys send k* strings")
        if not application:
            self.assertNotIn(b"\x1b=", output, where + "the keypad stays numeric")
        self.assertEqual(p.settings_now(), p.settings_before, where)
        self.assertEqual(ph.modes_left_on(output), set(), where)
        attrs = p.screen.cursor.attrs
        self.assertEqual((attrs.fg, attrs.bg, attrs.bold, attrs.reverse),
                         ("default", "default", False, False), where + "colours reset")
        if kind == "mono":
            self.assertEqual(ph.colour_codes(output), [], where + "no colour codes")
            self.assertLessEqual(sgr_parameters(output), {0, 1, 4, 5, 7, 22, 24, 25, 27}, where)
        elif kind == "colour, 8":
            self.assertEqual([c for c in ph.colour_codes(output) if c >= 90 or c in (38, 48)], [],
                             where + "eight colours only; bright is bold")
        if utf8:
            self.assertIn("▒".encode(), output)
        else:
            self.assertEqual([b for b in output if b >= 0x80], [], where + "7-bit output")
            self.assertIn(capability(term, "smacs"), output, where + "the line-drawing set")

    def test_one_pass_on_each_terminal(self):
        for term, lang, kind, *settings in MATRIX:
            with self.subTest(term=term, lang=lang, settings=settings):
                if not known(term):
                    self.skipTest("terminfo has no %s (Debian: ncurses-term)" % term)
                self.run_pass(term, lang, kind, *settings)
                output = self.last_output
                if settings and settings[0].get("ZENTREL_PALETTE") == "terminal":
                    self.assertEqual([c for c in ph.colour_codes(output) if c in (38, 48)], [],
                                     "the terminal's own palette: ANSI colours only")
                elif kind == "colour" and term.endswith("256color"):
                    self.assertIn(38, ph.colour_codes(output), "the VGA colours, beyond the ANSI 16")


if __name__ == "__main__":
    unittest.main(verbosity=2)
