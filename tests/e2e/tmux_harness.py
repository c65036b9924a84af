"""Runs programs in a tmux pane of a private, detached tmux server, as a user at a terminal
would: start a command, send keys, read the screen back (text and colours), wait for text.

Needs only tmux and the Python standard library; works with no terminal attached.
"""

import os
import re
import shlex
import subprocess
import tempfile
import time

from waiting import TIMEOUT, eventually  # noqa: F401 (for the tests)


class TmuxError(Exception):
    pass


def _terminal_type():
    """tmux-256color when this system's terminfo knows it, else screen."""
    ok = subprocess.run(["infocmp", "tmux-256color"], stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL).returncode == 0
    return "tmux-256color" if ok else "screen"


class Server:
    """A private tmux server for several panes at once (one session each), so that tests of
    many terminal sizes share one server and run side by side."""

    def __init__(self):
        self.socket = "zentrel-e2e-%d-%d" % (os.getpid(), id(self))
        self.term = _terminal_type()
        self.sessions = 0

    def pane(self, command, width=80, height=25, env=None, cwd=None):
        self.sessions += 1
        return Pane(command, width, height, env=env, cwd=cwd, server=self)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Pane:
    """One tmux session with one pane of the given size, on a server of its own (or of the
    Server given)."""

    def __init__(self, command, width=80, height=25, env=None, cwd=None, server=None):
        self.shared = server is not None
        self.socket = server.socket if server else "zentrel-e2e-%d-%d" % (os.getpid(), id(self))
        self.width, self.height = width, height
        self.term = server.term if server else _terminal_type()
        self.name = "e2e%d" % server.sessions if server else "e2e"
        environment = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        environment.update(env or {})
        exports = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in environment.items())
        shell_command = "cd %s && exec env %s %s" % (
            shlex.quote(cwd or os.getcwd()), exports, command)
        # One tmux call, so that the options are there before the pane starts: its TERM,
        # no status line (the pane gets all the rows), and a pane that stays after its
        # command ends, so that its last screen and exit status can be read.
        self._tmux("-f", "/dev/null", "start-server", ";",
                   "set-option", "-g", "default-terminal", self.term, ";",
                   "set-option", "-g", "status", "off", ";",
                   "set-option", "-wg", "remain-on-exit", "on", ";",
                   "new-session", "-d", "-s", self.name, "-x", str(width), "-y", str(height),
                   shell_command)

    # --- tmux ---
    def _tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-u", "-L", self.socket] + list(args),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if check and result.returncode != 0:
            raise TmuxError("tmux %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def close(self):
        if self.shared:
            self._tmux("kill-session", "-t", self.name, check=False)
        else:
            self._tmux("kill-server", check=False)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def resize(self, width, height):
        """Gives the pane a new size, as a user dragging the terminal window would."""
        self.width, self.height = width, height
        self._tmux("resize-window", "-t", self.name, "-x", str(width), "-y", str(height))

    # --- Input ---
    def send_keys(self, *keys):
        """Keys by tmux name (Enter, Escape, Up, F1, C-c, M-x) or as text."""
        self._tmux("send-keys", "-t", self.name, *keys)

    def send_text(self, text):
        """Text typed literally, byte for byte."""
        self._tmux("send-keys", "-t", self.name, "-l", text)

    # --- Output ---
    def capture(self):
        """The screen as text, one line per row (trailing blanks cut), cells of the
        line-drawing set as the glyphs they show."""
        return _plain(self._tmux("capture-pane", "-p", "-e", "-t", self.name))[: self.height]

    def capture_history(self):
        """The lines scrolled off the top and the screen, as text (trailing blanks cut)."""
        return _plain(self._tmux("capture-pane", "-p", "-e", "-S", "-", "-t", self.name))

    def capture_escapes(self):
        """The screen with its SGR escape sequences (capture-pane -e)."""
        return self._tmux("capture-pane", "-p", "-e", "-N", "-t", self.name)

    def cells(self):
        """The screen as rows of (character, Style)."""
        return parse_sgr_screen(self.capture_escapes(), self.width, self.height)

    def info(self, name):
        """A tmux format variable of the pane, such as alternate_on or mouse_sgr_flag."""
        return self._tmux("display-message", "-p", "-t", self.name, "#{%s}" % name).strip()

    def dead(self):
        return self.info("pane_dead") == "1"

    def exit_status(self):
        return int(self.info("pane_dead_status"))

    def wait_for(self, pattern, timeout=TIMEOUT):
        """Waits until the screen text matches the regular expression; answers the screen."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            screen = "\n".join(self.capture())
            if regex.search(screen):
                return screen
            if time.monotonic() > deadline:
                raise TmuxError("timed out waiting for %r; the screen shows:\n%s" % (pattern, screen))
            time.sleep(0.05)

    def wait_until(self, predicate, what, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > deadline:
                raise TmuxError("timed out waiting for %s; the screen shows:\n%s"
                                % (what, "\n".join(self.capture())))
            time.sleep(0.05)


class Style:
    """The colours of a cell as palette indexes (None: the terminal's default) and bold."""

    def __init__(self):
        self.fg = None
        self.bg = None
        self.bold = False
        self.reverse = False

    def copy(self):
        s = Style()
        s.fg, s.bg, s.bold, s.reverse = self.fg, self.bg, self.bold, self.reverse
        return s

    def shown(self):
        """(fg, bg) as seen: reverse video swapped, bold with a dark colour brightened."""
        fg, bg = self.fg, self.bg
        if self.bold and fg is not None and fg < 8:
            fg += 8
        if self.reverse:
            fg, bg = (bg if bg is not None else 0), (fg if fg is not None else 7)
        return fg, bg

    def __repr__(self):
        return "Style(fg=%r, bg=%r, bold=%r, reverse=%r)" % (self.fg, self.bg, self.bold, self.reverse)


# The SGR codes that set one colour: code -> (the Style attribute, its palette index or None
# for the default). 30-37 and 90-97 the foreground, 40-47 and 100-107 the background.
_COLOUR_CODES = {base + n: (attr, first + n)
                 for base, attr, first in ((30, "fg", 0), (90, "fg", 8), (40, "bg", 0), (100, "bg", 8))
                 for n in range(8)}
_COLOUR_CODES.update({39: ("fg", None), 49: ("bg", None)})


def _apply_sgr(style, params):
    codes = [int(p) if p else 0 for p in params.replace(":", ";").split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            style.fg, style.bg, style.bold, style.reverse = None, None, False, False
        elif c == 1:
            style.bold = True
        elif c == 22:
            style.bold = False
        elif c == 7:
            style.reverse = True
        elif c == 27:
            style.reverse = False
        elif c in _COLOUR_CODES:
            setattr(style, *_COLOUR_CODES[c])
        elif c in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
            setattr(style, "fg" if c == 38 else "bg", pc_palette_index(codes[i + 2]))
            i += 2
        elif c in (38, 48) and i + 4 < len(codes) and codes[i + 1] == 2:
            rgb = (codes[i + 2] << 16) | (codes[i + 3] << 8) | codes[i + 4]
            setattr(style, "fg" if c == 38 else "bg", pc_palette_index(rgb=rgb))
            i += 4
        i += 1


_ESCAPE = re.compile(r"\x1b\[([0-9;:]*)m|\x1b[()][0-9A-Za-z]|\x1b\[[0-9;?]*[A-Za-ln-z]")


# The glyphs of the DEC line-drawing set's letters. capture-pane -e puts the cells drawn from
# that set between SO and SI.
_LINE_DRAWING = dict(zip("`afgjklmnopqrstuvwxyz{|}~", "◆▒°±┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·"))


def _plain(text):
    """The lines of capture-pane -e output as plain text: escapes dropped, cells of the
    line-drawing set as their glyphs, trailing blanks cut."""
    lines, drawing = [], False
    for line in text.split("\n"):
        out = []
        for part in re.split(r"(\x1b\[[0-9;:?]*[A-Za-z]|\x1b[()][0-9A-Za-z])", line):
            if part.startswith("\x1b"):
                continue
            for ch in part:
                if ch in "\x0e\x0f":
                    drawing = ch == "\x0e"
                else:
                    out.append(_LINE_DRAWING.get(ch, ch) if drawing else ch)
        lines.append("".join(out).rstrip(" "))
    return lines


def parse_sgr_screen(text, width, height):
    """Rows of (character, Style) from capture-pane -e output."""
    rows = []
    style = Style()
    drawing = False
    for line in text.split("\n")[:height]:
        row = []
        pos = 0

        def put(chars):
            nonlocal drawing
            for ch in chars:
                if ch in "\x0e\x0f":
                    drawing = ch == "\x0e"
                else:
                    row.append((_LINE_DRAWING.get(ch, ch) if drawing else ch, style.copy()))

        for m in _ESCAPE.finditer(line):
            put(line[pos:m.start()])
            if m.group(0).endswith("m") and m.group(0).startswith("\x1b["):
                _apply_sgr(style, m.group(1))
            pos = m.end()
        put(line[pos:])
        while len(row) < width:
            row.append((" ", Style()))
        rows.append(row[:width])
    while len(rows) < height:
        rows.append([(" ", Style())] * width)
    return rows


# The PC's colour numbers (blue 1, red 4) on the terminal's palette (red 1, blue 4).
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
# The PC's colours as the VGA shows them: the nearest entries of the 256-colour cube, and
# the exact RGB values, as a terminal of more than 16 colours is sent them.
VGA_CUBE = [16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231]
VGA_RGB = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]


def pc_palette_index(index=None, rgb=None):
    """A colour as the palette index of the PC colour it shows, whichever way it was sent:
    an ANSI index as it is, a VGA colour of the cube or in RGB as the ANSI index of that PC
    colour; any other colour as it is (RGB as -1)."""
    if rgb is not None:
        return PC_TO_ANSI[VGA_RGB.index(rgb)] if rgb in VGA_RGB else -1
    return PC_TO_ANSI[VGA_CUBE.index(index)] if index in VGA_CUBE else index


def expected_colours(attr):
    """(fg, bg) palette indexes that a PC attribute byte shows as."""
    return PC_TO_ANSI[attr & 0x0F], PC_TO_ANSI[(attr >> 4) & 0x07]


def same_colour(seen, wanted, default):
    """A default colour (None) counts as the terminal's own default index."""
    return (default if seen is None else seen) == wanted


def shell_pane(width=80, height=25, env=None, cwd=None):
    """A pane running a plain POSIX shell with a known prompt, ready for commands."""
    prompt = "E2E$ "
    env = dict(env or {})
    env["PS1"] = prompt
    env["ENV"] = "/dev/null"
    pane = Pane("sh", width, height, env=env, cwd=cwd)
    pane.wait_for(re.escape(prompt.strip()))
    return pane


def temporary_directory():
    # A shell killed with its pane may still be writing there while it goes.
    return tempfile.TemporaryDirectory(prefix="zentrel-e2e-", ignore_cleanup_errors=True)


def tty_checked_line(command, notes=None):
    """A shell line that runs `command` between two notes of the terminal settings (files
    before and after, in the directory `notes` or the current one), then prints status=N and
    TTY-SAME or TTY-CHANGED."""
    before, after = (os.path.join(notes, name) if notes else name for name in ("before", "after"))
    return ("stty -g > %s; %s; echo status=$?; stty -g > %s; "
            "cmp -s %s %s && echo TTY-\"SAME\" || echo TTY-\"CHANGED\""
            % (before, command, after, before, after))


def assert_terminal_is_the_shells(test, pane, status, typed):
    """After a line from tty_checked_line: the exit status, and a terminal that is the shell's
    again (its settings back, no modes left on, the cursor shown, echo and line editing on,
    shown by typing `typed` to a read). Answers the screen the command left."""
    screen = pane.wait_for(r"TTY-(SAME|CHANGED)")
    test.assertIn("status=%d" % status, screen)
    test.assertIn("TTY-SAME", screen, "the terminal settings came back")
    for flag in ("alternate_on", "mouse_standard_flag", "mouse_button_flag", "mouse_sgr_flag",
                 "mouse_any_flag", "keypad_flag"):
        test.assertEqual(pane.info(flag), "0", flag)
    test.assertEqual(pane.info("cursor_flag"), "1", "the cursor is shown")
    # Echo and line editing are on: typed text shows, and a line is read whole.
    pane.send_text("read -r line; echo got:$line")
    pane.send_keys("Enter")
    time.sleep(0.2)
    pane.send_text(typed)
    pane.wait_for(r"(?m)^%s$" % re.escape(typed))
    pane.send_keys("Enter")
    pane.wait_for(r"(?m)^got:%s$" % re.escape(typed))
    return screen


def probe_pane(test, command, ready):
    """A shell pane in a temporary directory of its own, running `command; echo status=$?`
    until `ready` (a regular expression) shows and mouse reporting is on. The test closes
    and removes both when it ends. Answers (the directory, the pane)."""
    directory = temporary_directory()
    test.addCleanup(directory.cleanup)
    pane = shell_pane(cwd=directory.name)
    test.addCleanup(pane.close)
    pane.send_text("%s; echo status=$?" % command)
    pane.send_keys("Enter")
    pane.wait_for(ready)
    pane.wait_until(lambda: pane.info("mouse_sgr_flag") == "1", "mouse reporting")
    return directory, pane


def assert_probe_ended(test, pane, done):
    """A probe run by probe_pane has ended with status 0, leaving `done` on the console."""
    screen = pane.wait_for(r"status=\d+")
    test.assertIn(done, screen)
    test.assertIn("status=0", screen)
