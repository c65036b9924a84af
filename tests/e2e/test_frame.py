"""The real terminal backend in tmux: a known frame comes back cell by cell with its
colours, and every way the program ends or stops gives the shell its terminal back."""

import os
import re
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import process_stats  # noqa: E402
import tmux_harness as h  # noqa: E402

PROBE = os.environ.get("ZENTREL_FRAME_PROBE", "")


def model_screen(rows=25):
    """What frame_probe draws: rows of (code page 437 byte, attribute)."""
    screen = [[(0xB1, 0x17) for _ in range(80)] for _ in range(rows)]

    def put(column, row, text, attr):
        for i, ch in enumerate(text):
            code = ch if isinstance(ch, int) else ord(ch)
            screen[row - 1][column - 1 + i] = (code, attr)

    def fill(x1, y1, x2, y2, code, attr):
        for row in range(y1, y2 + 1):
            put(x1, row, [code] * (x2 - x1 + 1), attr)

    def frame(x1, y1, x2, y2, double, attr):
        tl, hz, tr, vt, bl, br = (0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC) if double else \
                                 (0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9)
        fill(x1, y1, x2, y2, 32, attr)
        fill(x1 + 1, y1, x2 - 1, y1, hz, attr)
        fill(x1 + 1, y2, x2 - 1, y2, hz, attr)
        fill(x1, y1 + 1, x1, y2 - 1, vt, attr)
        fill(x2, y1 + 1, x2, y2 - 1, vt, attr)
        put(x1, y1, [tl], attr)
        put(x2, y1, [tr], attr)
        put(x1, y2, [bl], attr)
        put(x2, y2, [br], attr)

    frame(5, 3, 60, 12, True, 0x1F)
    put(8, 5, "Zentrel frame probe", 0x1E)
    put(8, 7, "Red on grey", 0x74)
    put(8, 8, "Bright green on black", 0x0A)
    put(8, 9, "Black on cyan", 0x30)
    frame(10, 15, 30, 18, False, 0x4F)
    put(12, 16, "Single", 0x4E)
    put(1, rows, "Press a key", 0x70)
    return screen


def glyph(code):
    return bytes([code]).decode("cp437") if code >= 0x80 else chr(code)


@unittest.skipUnless(PROBE and os.access(PROBE, os.X_OK), "frame_probe is not built")
class FrameProbeTest(unittest.TestCase):
    def setUp(self, wrapped=True, env=None):
        self.dir = h.temporary_directory()
        self.pane = h.shell_pane(cwd=self.dir.name, env=env)
        self.addCleanup(self.dir.cleanup)
        self.addCleanup(self.pane.close)
        # The terminal settings before, the probe, its status, and whether they came back.
        line = h.tty_checked_line(PROBE)
        if wrapped:
            # A shell of its own that catches Ctrl-C and Ctrl-\, so that it goes on after them.
            line = "sh -c 'trap : INT QUIT; %s'" % line
        self.pane.send_text(line)
        self.pane.send_keys("Enter")
        self.pane.wait_for("Press a key")
        self.pane.wait_until(lambda: self.pane.info("mouse_sgr_flag") == "1", "the probe's modes")

    def assert_shell_has_its_terminal(self, status):
        h.assert_terminal_is_the_shells(self, self.pane, status, "hello there")

    def test_frame_comes_back_with_its_colours_and_the_shell_gets_its_terminal(self):
        self.assertEqual(self.pane.info("alternate_on"), "1")
        self.assertEqual(self.pane.info("keypad_cursor_flag"), "1", "the cursor keys' mode")
        self.assertEqual(self.pane.info("keypad_flag"), "0", "the keypad stays numeric")
        self.assertEqual(self.pane.info("mouse_button_flag"), "1")
        self.assertEqual(self.pane.info("mouse_all_flag"), "0", "no all-motion reports")
        h.eventually(self.assert_model_frame)

        self.pane.send_keys("x")
        screen = self.pane.wait_for(r"Probe done 120 0")
        self.assert_shell_has_its_terminal(0)
        self.assertRegex(screen, r"(?m)^Probe done 120 0$", "the console text is left in the shell")

    def assert_model_frame(self):
        """The probe's whole frame, every cell with its colours, and the cursor after it."""
        cells = self.pane.cells()
        model = model_screen()
        for row in range(25):
            for column in range(80):
                code, attr = model[row][column]
                ch, style = cells[row][column]
                where = "column %d, row %d (%r, attribute %02X): saw %r %r" % (
                    column + 1, row + 1, glyph(code), attr, ch, style)
                self.assertEqual(ch, glyph(code), where)
                fg, bg = style.shown()
                want_fg, want_bg = h.expected_colours(attr)
                self.assertTrue(h.same_colour(bg, want_bg, 0), where)
                if code != 32:
                    self.assertTrue(h.same_colour(fg, want_fg, 7), where)
        self.assertEqual((self.pane.info("cursor_x"), self.pane.info("cursor_y")), ("11", "16"))

    def test_waiting_for_a_key_sleeps_without_waking_up(self):
        pid = process_stats.pane_program_pid(self.pane)
        before = process_stats.context_switches(pid)
        time.sleep(1.0)  # real time: the probe must not wake up in it
        self.assertLessEqual(process_stats.context_switches(pid) - before, 1)

    def test_without_utf8_the_frames_use_the_line_drawing_set(self):
        self.pane.close()
        self.setUp(env={"LANG": "C", "LC_ALL": "C"})

        def line_drawing():
            # The line-drawing set's shading, corners, lines and sides.
            screen = self.pane.capture()
            self.assertEqual(screen[2], "▒▒▒▒┌" + "─" * 54 + "┐" + "▒" * 20)
            self.assertEqual(screen[3], "▒▒▒▒│" + " " * 54 + "│" + "▒" * 20)
            self.assertEqual(screen[11], "▒▒▒▒└" + "─" * 54 + "┘" + "▒" * 20)
        h.eventually(line_drawing)
        escapes = self.pane.capture_escapes()
        self.assertTrue("\x0e" in escapes or "\x1b(0" in escapes, "the line-drawing set is on")
        self.pane.send_keys("x")
        self.assert_shell_has_its_terminal(0)

    def test_a_resize_shows_what_the_size_allows_and_then_everything(self):
        # 24 rows: rows 2-25 of the screen, the last row (where key help goes) still in view.
        self.pane.resize(80, 24)
        self.pane.wait_until(lambda: self.pane.capture()[23].startswith("Press a key"),
                             "row 25 on the terminal's last row")
        # Smaller: what the terminal has and what the program needs, in place of the screen.
        self.pane.resize(70, 20)
        screen = self.pane.wait_for(r"this one has\s+70 x 20\.")
        self.assertNotIn("Zentrel frame probe", screen)
        self.pane.resize(80, 25)
        self.pane.wait_for("Press a key")

        def whole_screen():
            cells = self.pane.cells()
            model = model_screen()
            for row in range(25):
                self.assertEqual("".join(ch for ch, _ in cells[row]),
                                 "".join(glyph(code) for code, _ in model[row]), "row %d" % (row + 1))
        h.eventually(whole_screen)

    def test_ctrl_c_ends_the_program_with_the_terminal_restored(self):
        self.pane.send_keys("C-c")
        self.assert_shell_has_its_terminal(128 + signal.SIGINT)

    def test_ctrl_backslash_ends_the_program_with_the_terminal_restored(self):
        self.pane.send_keys("C-\\")
        self.assert_shell_has_its_terminal(128 + signal.SIGQUIT)

    def test_terminate_hang_up_and_crashes_restore_the_terminal(self):
        # One signal per pane; the first is the one set up already.
        for n, sig in enumerate((signal.SIGTERM, signal.SIGHUP, signal.SIGSEGV, signal.SIGABRT)):
            with self.subTest(signal=sig.name):
                if n > 0:
                    self.pane.close()
                    self.setUp()
                os.kill(process_stats.pane_program_pid(self.pane), sig)
                self.assert_shell_has_its_terminal(128 + sig)

    def test_ctrl_z_gives_the_terminal_back_and_fg_repaints(self):
        # The probe itself is the shell's job here, so that the shell speaks only once the
        # probe has stopped and given the terminal back.
        self.pane.close()
        self.setUp(wrapped=False)
        self.pane.send_keys("C-z")
        self.pane.wait_until(lambda: self.pane.info("alternate_on") == "0", "the stop")
        self.pane.wait_for(r"Stopped")  # the shell reads lines again
        self.assertEqual(self.pane.info("mouse_button_flag"), "0")
        self.pane.send_text("fg")
        self.pane.send_keys("Enter")
        self.pane.wait_until(lambda: self.pane.info("alternate_on") == "1", "the modes again")
        self.pane.wait_for("Zentrel frame probe")
        self.pane.wait_for("Press a key")
        h.eventually(lambda: self.assertEqual(self.pane.info("mouse_sgr_flag"), "1"))
        self.pane.send_keys("Enter")
        self.pane.wait_for(r"Probe done 13 0")
        for flag in ("alternate_on", "mouse_button_flag", "mouse_sgr_flag", "keypad_flag"):
            self.assertEqual(self.pane.info(flag), "0", flag)


if __name__ == "__main__":
    unittest.main(verbosity=2)
