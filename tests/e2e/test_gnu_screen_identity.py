"""The real program in real GNU screen set up with `term xterm-256color`, a common .screenrc:
screen does not erase in the current colour, although that entry says so, and holds a lone
Esc back while mouse reporting is on. Known by STY, or, with STY and TMUX unset (sudo, ssh
out of a screen window), by screen's own answer to who it is: either way every cell looks
as in the 80 x 25 reference (the program straight in the pane), and Esc leaves a dialog at
the first press.

Screen runs in a tmux pane as the user's terminal."""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

BINARY = os.environ.get("ZENTREL_BINARY", "")

SCREENRC = "term xterm-256color\nautodetach off\nstartup_message off\nmaptimeout 10\n"


def look(cells):
    """What a user sees of each cell: the character, its background and, where it is not a
    blank, its foreground."""
    rows = []
    for row in cells:
        shown = []
        for ch, style in row:
            fg, bg = style.shown()
            shown.append((ch, bg if bg is not None else 0, None if ch == " " else fg))
        rows.append(shown)
    return rows


def differences(seen, wanted):
    out = []
    for r, (a, b) in enumerate(zip(seen, wanted), 1):
        for c, (x, y) in enumerate(zip(a, b), 1):
            if x != y:
                out.append("%d,%d: %r against %r" % (c, r, x, y))
    return out


@unittest.skipUnless(shutil.which("screen"), "GNU screen is not installed (Debian: screen)")
@unittest.skipUnless(BINARY and os.access(BINARY, os.X_OK), "ZENTREL_BINARY is not built")
class GnuScreenIdentity(unittest.TestCase):
    def pane(self, command):
        directory = tempfile.TemporaryDirectory(prefix="zentrel-screen-")
        self.addCleanup(directory.cleanup)
        rc = os.path.join(directory.name, "screenrc")
        with open(rc, "w") as f:
            f.write(SCREENRC)
        pane = h.Pane(command.format(rc=rc, binary=BINARY), cwd=directory.name)
        self.addCleanup(pane.close)
        return pane

    def settled(self, pane, text, wanted=None):
        """How the screen looks once it shows `text` and has stopped changing (or, with
        `wanted`, once it looks so, if it comes to that within the timeout)."""
        pane.wait_for(text)
        last = [None]

        def done():
            now = look(pane.cells())
            if wanted is not None and now == wanted:
                last[0] = now
                return True
            same = now == last[0]
            last[0] = now
            if not same:
                time.sleep(0.2)
            return same and wanted is None

        try:
            pane.wait_until(done, "a settled screen", timeout=3)
        except h.TmuxError:
            pass
        return last[0]

    def screens(self, pane, reference=None):
        """The credit box, the main menu and the directories dialog, as they look."""
        reference = reference or {}
        shots = {}
        for name, key, text in (("credit box", None, "ZENTREL v3.04"), ("main menu", "Enter", "Setup Menu"),
                                ("directories", "d", "Directories/Path")):
            if key:
                pane.send_keys(key)
            shots[name] = self.settled(pane, text, reference.get(name))
        return shots

    def leave(self, pane):
        # One Esc leaves the dialog, and what is typed next goes to the menu, not a field.
        pane.send_keys("Escape")
        pane.wait_until(lambda: "Directories/Path" not in "\n".join(pane.capture()),
                        "the menu after one Esc", timeout=3)
        pane.send_keys("q")
        pane.wait_for("save changes")
        pane.send_keys("Escape")
        pane.wait_until(pane.dead, "the end of the program")

    def test_every_cell_as_in_the_reference_and_esc_at_the_first_press(self):
        reference_pane = self.pane("env -u TMUX -u STY TERM=xterm-256color {binary}")
        reference = self.screens(reference_pane)
        self.leave(reference_pane)
        for name, command in (
                ("STY set", "env -u TMUX screen -U -c {rc} {binary}"),
                ("STY and TMUX unset", "env -u TMUX screen -U -c {rc} env -u STY {binary}")):
            with self.subTest(name):
                pane = self.pane(command)
                seen = self.screens(pane, reference)
                for screen, wanted in reference.items():
                    wrong = differences(seen[screen], wanted)
                    self.assertEqual(wrong[:10], [], "%s, %s: %d cells differ" % (name, screen, len(wrong)))
                self.leave(pane)


if __name__ == "__main__":
    unittest.main(verbosity=2)
