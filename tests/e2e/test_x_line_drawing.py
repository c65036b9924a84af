"""The look of frames and shading from the line-drawing set in a UTF-8 locale, in real X
terminals on an Xvfb display of their own: the window drawn from the set's one-byte letters
is pixel for pixel the window drawn from the UTF-8 glyphs, in xterm with repeats too
(rxvt-unicode has none), and in xterm capitals, digits and punctuation sent inside the set
look as outside it. Then the program itself in each: its first frame, drawn from the
set once the terminal has answered, is pixel for pixel the same frame in UTF-8 glyphs."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import x_harness as x  # noqa: E402

BINARY = os.environ.get("ZENTREL_BINARY", "")
MISSING = x.missing() + ([] if shutil.which("xwd") else ["x11-apps"])

# Every character the program sends from the set, alone and repeated, on a blue ground,
# then the cursor hidden: in UTF-8 glyphs and in the set's letters ("ESC [ 9 b" repeats
# the last one nine times).
ROWS = [("┌─┬─┐▒▒▒", "lqwqkaaa"), ("│ │ │", "x x x"), ("├─┼─┤", "tqnqu"), ("└─┴─┘", "mqvqj"),
        ("···", "~~~")]
UTF8 = "\x1b[?25l\x1b[97;44m" + "".join(
    "\x1b[%d;3H%s" % (n + 2, glyphs) for n, (glyphs, _) in enumerate(ROWS)) + \
    "\x1b[8;3H" + "─" * 10 + "▒" * 10
# Text the set leaves alone, which the program sends without leaving the set in xterm.
TEXT = "\x1b[9;3HZENTREL SETUP 3/14 [F1]=HELP; QUIT:?!"
UTF8 += TEXT
LETTERS = "\x1b[?25l\x1b[97;44m\x1b(0" + "".join(
    "\x1b[%d;3H%s" % (n + 2, letters) for n, (_, letters) in enumerate(ROWS)) + \
    "\x1b[8;3Hq\x1b[9ba\x1b[9b" + TEXT + "\x1b(B"
# The same without the repeats, for a terminal that has none (rxvt-unicode), whose
# capitals differ in the set: the text after leaving it.
LETTERS_WRITTEN_OUT = LETTERS.replace("q\x1b[9ba\x1b[9b", "q" * 10 + "a" * 10).replace(
    TEXT + "\x1b(B", "\x1b(B" + TEXT)


def window_pixels(display, terminal):
    """The window's pixels as xwd dumps them (its header names the window, so it is cut)."""
    dump = subprocess.run(["xwd", "-silent", "-id", terminal.window], env=display.env,
                          stdout=subprocess.PIPE, check=True).stdout
    header = int.from_bytes(dump[0:4], "big")
    colours = int.from_bytes(dump[76:80], "big")
    return dump[header + 12 * colours:]


def settled(display, terminal, timeout=10.0):
    """The window's pixels once they stay the same for 0.3 s."""
    deadline = time.monotonic() + timeout
    before = window_pixels(display, terminal)
    while time.monotonic() < deadline:
        time.sleep(0.3)
        now = window_pixels(display, terminal)
        if now == before:
            return now
        before = now
    raise AssertionError("the window kept changing")


@unittest.skipIf(MISSING, "needs the packages %s" % " ".join(MISSING))
class LineDrawingLookTest(unittest.TestCase):
    def shown(self, display, kind, term, text):
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write(text)
        self.addCleanup(os.unlink, f.name)
        # Without echo: the terminal's answers to questions among the bytes stay unseen.
        command = "sh -c %s" % shlex.quote("stty -echo; cat %s; exec sleep 60" % shlex.quote(f.name))
        with x.Terminal(display, kind, command, term=term, env={"LANG": "C.UTF-8"}) as t:
            return settled(display, t)

    def test_the_line_drawing_set_draws_as_the_utf8_glyphs(self):
        with x.Display() as display:
            for kind, term in (("xterm", "xterm-256color"), ("urxvt", "rxvt-unicode-256color")):
                with self.subTest(terminal=kind):
                    glyphs = self.shown(display, kind, term, UTF8)
                    letters = self.shown(display, kind, term, LETTERS if kind == "xterm" else LETTERS_WRITTEN_OUT)
                    plain = self.shown(display, kind, term, "\x1b[?25l\x1b[97;44m")
                    self.assertNotEqual(glyphs, plain, "the glyphs show at all")
                    self.assertEqual(letters, glyphs, "the letters draw as the glyphs")

    @unittest.skipUnless(BINARY and os.access(BINARY, os.X_OK), "ZENTREL_BINARY is not built")
    def test_the_programs_first_frame_looks_as_in_utf8(self):
        for kind, term in (("xterm", "xterm-256color"), ("urxvt", "rxvt-unicode-256color")):
            with self.subTest(terminal=kind):
                self.first_frame_looks_as_in_utf8(kind, term)

    def first_frame_looks_as_in_utf8(self, kind, term):
        # The program in the terminal, which answers: its frames and shading come from the
        # set. Beside it, the same frame in UTF-8 glyphs: the bytes the program sent to that
        # terminal (recorded by script on the way), with the set's letters turned into their
        # glyphs.
        work = tempfile.mkdtemp(prefix="zentrel-e2e-")
        self.addCleanup(shutil.rmtree, work, True)
        log = os.path.join(work, "typescript")
        display = x.Display()
        self.addCleanup(display.close)
        command = "script -q -f -c %s %s" % (shlex.quote(BINARY), shlex.quote(log))
        with x.Terminal(display, kind, command, term=term, env={"LANG": "C.UTF-8"}, cwd=work) as t:
            program = settled(display, t)
            with open(log, "rb") as f:
                recorded = f.read().split(b"\n", 1)[1]  # after script's own first line
        self.assertIn(b"\x1b(0", recorded, "the frame comes from the line-drawing set")
        glyphs = dict(zip("`afgjklmnopqrstuvwxyz{|}~", "◆▒°±┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·"))
        text, drawing = [], False
        data = recorded.decode()
        i = 0
        while i < len(data):
            if data.startswith("\x1b(0", i) or data.startswith("\x1b(B", i):
                drawing = data[i + 2] == "0"
                i += 3
                continue
            if data[i] == "\x1b":  # a sequence: copied whole, up to its final byte
                j = i + 2 if data[i + 1] != "[" else i + 2
                while data[i + 1] == "[" and j < len(data) and not ("@" <= data[j] <= "~"):
                    j += 1
                text.append(data[i:j + 1])
                i = j + 1
                continue
            text.append(glyphs.get(data[i], data[i]) if drawing else data[i])
            i += 1
        utf8 = "".join(text)
        self.assertNotIn("\x1b(0", utf8)
        shown = self.shown(display, kind, term, utf8)
        self.assertEqual(program, shown, "the program's frame looks as in UTF-8")


if __name__ == "__main__":
    unittest.main(verbosity=2)
