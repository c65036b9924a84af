"""The real program in tmux, as a sysop would use it: one pass through the four editing
dialogs with typing, arrows, Tab and Shift-Tab, a click on a field's label and on a check
box, then quitting with a save. ZENTREL.CFG must hold every edited value at its place."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

BINARY = os.environ.get("ZENTREL_BINARY", "")


def click(pane, column, row):
    """A left click as the terminal reports it in SGR mouse mode (1-based cells): the
    program reads these bytes from its terminal whether tmux or a user's mouse made them."""
    pane.send_text("\x1b[<0;%d;%dM" % (column, row))
    pane.send_text("\x1b[<0;%d;%dm" % (column, row))


def short_string(data, offset):
    return data[offset + 1: offset + 1 + data[offset]].decode("latin-1")


def word(data, offset):
    return data[offset] | data[offset + 1] << 8


@unittest.skipUnless(BINARY and os.access(BINARY, os.X_OK), "ZENTREL_BINARY is not built")
class DialogsTest(unittest.TestCase):
    def setUp(self):
        self.dir = h.temporary_directory()
        self.pane = h.shell_pane(cwd=self.dir.name)
        self.addCleanup(self.dir.cleanup)
        self.addCleanup(self.pane.close)

    def row(self, n):
        return self.pane.capture()[n - 1]

    def wait_row(self, n, text, timeout=10.0):
        """Waits until row n (1-based) holds the text."""
        self.pane.wait_until(lambda: text in self.row(n), "%r on row %d; the screen shows:\n%s"
                             % (text, n, "\n".join(self.pane.capture())), timeout)

    def test_one_pass_through_every_dialog_is_saved(self):
        p = self.pane
        p.send_text("%s; echo status=$?" % BINARY)
        p.send_keys("Enter")
        p.wait_for("ZENTREL v3.04")
        p.send_keys("Enter")
        p.wait_for("Zentrel v3.04 Setup Menu")

        # Time slots: four digits move on to the next field; the groups take arrows.
        p.send_keys("z")
        p.wait_for("Time Slots")
        p.send_text("0815")
        p.send_text("2230")
        p.send_text("12")
        self.wait_row(10, "08:15  22:30  12")
        p.send_keys("Down", "Down", "Down")
        p.send_text("200")
        self.wait_row(12, "00:00  00:00  200")
        p.send_keys("Enter")
        p.wait_for("Zentrel v3.04 Setup Menu")

        # Directories: upper case as typed; a click on a label takes the focus to its field.
        p.send_keys("d")
        p.wait_for("Directories/Path")
        p.send_text("c:\\ra\\users\\")
        self.wait_row(10, "C:\\RA\\USERS\\")
        click(p, 15, 14)  # on "RA logfile path/filename"
        self.wait_row(25, "RA Logfile name [Path optional]")
        p.send_text("d:\\logs\\ra.log")
        self.wait_row(14, "D:\\LOGS\\RA.LOG")
        p.send_keys("Down")
        self.wait_row(25, "Mailer EXE name")
        p.send_text("c:\\frontdoor\\fd.exe")
        self.wait_row(16, "C:\\FRONTDOOR\\FD.EXE")
        p.send_keys("Enter")
        p.wait_for("Zentrel v3.04 Setup Menu")

        # Errorlevels: the third digit moves on.
        p.send_keys("e")
        p.wait_for("Errorlevels")
        p.send_text("100")
        p.send_text("50")
        self.wait_row(8, "19200 bps   50")
        p.send_keys("Down", "Down")
        p.send_text("9")
        self.wait_row(12, "9600 bps   9")
        p.send_keys("Enter")
        p.wait_for("Zentrel v3.04 Setup Menu")

        # BBS setup: a click on a box toggles it, Space the highlighted one; Tab and
        # Shift-Tab move; F10 saves from any item.
        p.send_keys("b")
        p.wait_for("BBS Setup")
        click(p, 30, 8)  # "Ask for Voice Phone"
        self.wait_row(8, "[X] Ask for Voice Phone")
        p.send_keys("Down", "Down", "Space")
        self.wait_row(10, "[X] Show LOGO.ASC")
        p.send_keys("Tab")
        p.send_text("2")
        p.send_keys("Tab")
        p.send_text("5")
        p.send_keys("Tab")
        p.send_text("42")
        self.wait_row(15, "Local logon Errorlevel 42")
        p.send_keys("BTab")
        self.wait_row(14, "Timeout in minutes 5")
        p.send_keys("F10")
        p.wait_for("Zentrel v3.04 Setup Menu")

        p.send_keys("q")
        p.wait_for("Do you want to save changes?")
        p.send_keys("F10")
        screen = p.wait_for(r"status=\d+")
        self.assertIn("status=0", screen)
        self.assertTrue(re.search(r"^Exit from Setup$", screen, re.M), screen)

        with open(os.path.join(self.dir.name, "ZENTREL.CFG"), "rb") as f:
            data = f.read()
        self.assertEqual(len(data), 290)
        # Times as HH:MM on disk, start times from 0, end times from 24.
        self.assertEqual(short_string(data, 0), "08:15")
        self.assertEqual(short_string(data, 24), "22:30")
        for offset in (6, 12, 18, 30, 36, 42):
            self.assertEqual(short_string(data, offset), "00:00", offset)
        self.assertEqual(list(data[130:134]), [12, 200, 0, 0])
        self.assertEqual(short_string(data, 138), "C:\\RA\\USERS\\")
        self.assertEqual(short_string(data, 179), "D:\\LOGS\\RA.LOG")
        self.assertEqual(short_string(data, 220), "C:\\RA\\TEXTFILES\\")
        self.assertEqual(short_string(data, 261), "C:\\FRONTDOOR")  # cut to 12
        self.assertEqual([word(data, 274 + 2 * n) for n in range(8)], [100, 50, 0, 9, 0, 0, 0, 0])
        # Voice phone, birth date, FrontDoor log, LOGO.ASC.
        self.assertEqual(list(data[115:119]), [1, 0, 1, 1])
        self.assertEqual(data[134], 2)
        self.assertEqual(data[135], 5)
        self.assertEqual(word(data, 136), 42)
        # Carried through untouched.
        self.assertEqual(short_string(data, 48), "NoName Sysop")
        self.assertEqual(short_string(data, 84), "Unknown BBS")


if __name__ == "__main__":
    unittest.main()
