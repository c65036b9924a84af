"""The real program as a sysop would use it, in the terminal set-ups sysops use: tmux with
each of tmux-256color, screen-256color and xterm-256color as its TERM (the last without TMUX,
as over SSH, where only tmux's own answer tells who it is), GNU screen (inside tmux, and read
back through its own hardcopy too) and mosh (mosh-server and mosh-client on this machine,
inside tmux). They run side by side.

In each: every screen of the pass (the credit box, the menu, each dialog as it opens, the
exit prompt) reads back cell for cell as the program drew it, characters and colours (the
program's own cells come from layout_probe); then one pass through the four dialogs with
typing, arrows, Tab and Shift-Tab, Esc, a click on a field's label and on a check box (keys
instead where the mouse is not used), quitting with a save. ZENTREL.CFG must hold every
edited value at its place, and "Exit from Setup" shows once, on the top row."""

import concurrent.futures
import os
import re
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

BINARY = os.environ.get("ZENTREL_BINARY", "")
LAYOUT_PROBE = os.environ.get("ZENTREL_LAYOUT_PROBE") or os.path.join(
    os.path.dirname(BINARY), "tests", "e2e", "layout_probe")
LOCALE = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
BLANKS = " \u00a0"


def click(pane, column, row):
    """A left click as the terminal reports it in SGR mouse mode (1-based cells): the
    program reads these bytes from its terminal whether tmux or a user's mouse made them."""
    pane.send_text("\x1b[<0;%d;%dM" % (column, row))
    pane.send_text("\x1b[<0;%d;%dm" % (column, row))


def short_string(data, offset):
    return data[offset + 1: offset + 1 + data[offset]].decode("latin-1")


def word(data, offset):
    return data[offset] | data[offset + 1] << 8


def program_screens(mouse):
    """The screens of the pass as the program draws them: name -> (25 rows of text, 25 rows
    of 80 attribute bytes)."""
    out = subprocess.run([LAYOUT_PROBE] + ([] if mouse else ["--no-mouse"]),
                         stdout=subprocess.PIPE, check=True).stdout.decode("utf-8")
    lines = out.split("\n")
    screens = {}
    at = 0
    while at < len(lines) and lines[at].startswith("screen "):
        text = lines[at + 1: at + 26]
        attrs = [[int(line[2 * c: 2 * c + 2], 16) for c in range(80)] for line in lines[at + 26: at + 51]]
        screens[lines[at][len("screen "):]] = (text, attrs)
        at += 51
    return screens


def differences(cells, screen):
    """The cells that do not show as the program drew them (at most a few, described)."""
    text, attrs = screen
    found = []
    for row in range(25):
        for column in range(80):
            seen, style = cells[row][column]
            wanted, attr = text[row][column], attrs[row][column]
            fg, bg = style.shown()
            want_fg, want_bg = h.expected_colours(attr)
            if attr & 0x80:
                want_bg += 8  # the blink bit shows as a bright background
            blank = wanted in BLANKS
            if seen != wanted and not (blank and seen in BLANKS):
                found.append("%d,%d %r, not %r" % (column + 1, row + 1, seen, wanted))
            elif not h.same_colour(bg, want_bg, 0) or (not blank and not h.same_colour(fg, want_fg, 7)):
                found.append("%d,%d %r in %r on %r, not %r on %r"
                             % (column + 1, row + 1, seen, fg, bg, want_fg, want_bg))
            if len(found) >= 6:
                return found
    return found


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Place:
    """Where the program runs: a tmux pane, read back with tmux, that shows the program
    directly or through GNU screen or mosh. The shell line runs the program, prints its
    exit status and stays."""

    mouse = True  # the program reports the mouse there
    needs = ()    # programs that must be installed

    def __init__(self, name):
        self.name = name
        self.pane = None

    def line(self, directory, term, unset=""):
        return "cd %s && %sTERM=%s %s; echo status=$?; exec sleep 3600" % (
            shlex.quote(directory), unset, term, shlex.quote(BINARY))

    def start(self, directory):
        raise NotImplementedError

    def hardcopy(self):
        """The screen's text as the multiplexer itself has it, each character as the low
        byte of its code, or None."""
        return None

    def close(self):
        if self.pane:
            self.pane.close()


class TmuxPlace(Place):
    def __init__(self, term, over_ssh=False):
        super().__init__("tmux, TERM=%s%s" % (term, ", no TMUX" if over_ssh else ""))
        self.term, self.over_ssh = term, over_ssh

    def start(self, directory):
        unset = "unset TMUX; " if self.over_ssh else ""
        line = self.line(directory, self.term, unset)
        self.pane = h.Pane("sh -c %s" % shlex.quote(line), env=LOCALE, cwd=directory)


class GnuScreenPlace(Place):
    mouse = False  # GNU screen holds a lone Esc while mouse reporting is on
    needs = ("screen",)

    def __init__(self):
        super().__init__("GNU screen")
        self.session = "zentrel-e2e-%d-%d" % (os.getpid(), id(self))
        self.directory = None

    def start(self, directory):
        self.directory = directory
        rc = os.path.join(directory, ".screenrc")
        with open(rc, "w") as f:
            f.write("startup_message off\n")
        line = self.line(directory, "screen-256color")
        self.pane = h.Pane("screen -c %s -U -S %s -T screen-256color sh -c %s"
                           % (shlex.quote(rc), self.session, shlex.quote(line)), env=LOCALE, cwd=directory)

    def hardcopy(self):
        # screen 4.9 writes the low byte of each character's code (U+2592 as 0x92).
        path = os.path.join(self.directory, ".hardcopy")
        if os.path.exists(path):
            os.unlink(path)
        subprocess.run(["screen", "-S", self.session, "-X", "hardcopy", path],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(40):
            if os.path.exists(path) and os.path.getsize(path) > 0:
                break
            time.sleep(0.025)
        with open(path, encoding="latin-1") as f:
            return f.read().split("\n")[:25]

    def close(self):
        subprocess.run(["screen", "-S", self.session, "-X", "quit"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        super().close()


class MoshPlace(Place):
    needs = ("mosh-server", "mosh-client")

    def __init__(self):
        super().__init__("mosh")
        self.server = None

    def start(self, directory):
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": directory}
        env.update(LOCALE)
        for _ in range(3):  # another program may take the free port first
            started = subprocess.run(
                ["mosh-server", "new", "-i", "127.0.0.1", "-p", str(free_udp_port()), "-c", "256",
                 "-l", "LANG=C.UTF-8", "--", "sh", "-c", self.line(directory, "xterm-256color")],
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env, cwd=directory)
            connect = re.search(r"MOSH CONNECT (\d+) (\S+)", started.stdout)
            if connect:
                break
        else:
            raise AssertionError("mosh-server did not start: %s %s" % (started.stdout, started.stderr))
        pid = re.search(r"pid = (\d+)", started.stderr)
        self.server = int(pid.group(1)) if pid else None
        self.pane = h.Pane("mosh-client 127.0.0.1 %s" % connect.group(1), cwd=directory,
                           env=dict(LOCALE, MOSH_KEY=connect.group(2), MOSH_PREDICTION_DISPLAY="never"))

    def close(self):
        super().close()
        if self.server:
            try:
                os.kill(self.server, 15)
            except ProcessLookupError:
                pass


PLACES = [lambda: TmuxPlace("tmux-256color"), lambda: TmuxPlace("screen-256color"),
          lambda: TmuxPlace("xterm-256color", over_ssh=True), GnuScreenPlace, MoshPlace]


@unittest.skipUnless(BINARY and os.access(BINARY, os.X_OK), "ZENTREL_BINARY is not built")
@unittest.skipUnless(os.access(LAYOUT_PROBE, os.X_OK), "layout_probe is not built")
class DialogsTest(unittest.TestCase):
    def test_one_pass_through_every_dialog_is_saved_in_each_terminal(self):
        screens = {True: program_screens(True), False: program_screens(False)}
        places = [make() for make in PLACES]
        with concurrent.futures.ThreadPoolExecutor(len(places)) as pool:
            runs = [(place, pool.submit(self.run_pass, place, screens[place.mouse]))
                    for place in places if all(shutil.which(n) for n in place.needs)]
            for place, run in runs:
                with self.subTest(place=place.name):
                    run.result()
        for place in places:
            if not all(shutil.which(n) for n in place.needs):
                with self.subTest(place=place.name):
                    self.skipTest("%s is not installed" % " and ".join(place.needs))

    def run_pass(self, place, screens):
        directory = tempfile.TemporaryDirectory(prefix="zentrel-e2e-", ignore_cleanup_errors=True)
        try:
            place.start(directory.name)
            self.one_pass(place, screens)
            self.assert_saved(os.path.join(directory.name, "ZENTREL.CFG"), place.name)
        finally:
            place.close()
            directory.cleanup()

    def wait_screen(self, place, screens, name, timeout=10.0):
        """Waits until the pane (and the multiplexer's own copy, where it has one) shows the
        screen as the program drew it."""
        deadline = time.monotonic() + timeout
        while True:
            found = differences(place.pane.cells(), screens[name])
            if not found:
                copy = place.hardcopy()
                text = ["".join(chr(ord(c) & 0xFF) for c in r) for r in screens[name][0]]
                if copy is None or [r.rstrip(" ") for r in copy] == [r.rstrip(" ") for r in text]:
                    return
                found = ["the hardcopy differs:\n" + "\n".join(copy)]
            if time.monotonic() > deadline:
                self.fail("%s: the %s screen does not show as drawn: %s\nthe pane shows:\n%s"
                          % (place.name, name, "; ".join(found), "\n".join(place.pane.capture())))
            time.sleep(0.05)

    def one_pass(self, place, screens):
        p = place.pane
        where = place.name + ": "

        def row(n):
            return p.capture()[n - 1]

        def wait_row(n, text):
            p.wait_until(lambda: text in row(n), where + "%r on row %d" % (text, n))

        self.wait_screen(place, screens, "credit")
        p.send_keys("Enter")
        self.wait_screen(place, screens, "menu")
        # A dialog opened and left with Esc: nothing changes.
        p.send_keys("e")
        self.wait_screen(place, screens, "errorlevels")
        p.send_keys("Escape")
        self.wait_screen(place, screens, "menu-after-errorlevels")

        # Time slots: four digits move on to the next field; the groups take arrows.
        p.send_keys("z")
        self.wait_screen(place, screens, "time-slots")
        p.send_text("0815")
        p.send_text("2230")
        p.send_text("12")
        wait_row(10, "08:15  22:30  12")
        p.send_keys("Down", "Down", "Down")
        p.send_text("200")
        wait_row(12, "00:00  00:00  200")
        p.send_keys("Enter")
        self.wait_screen(place, screens, "menu-after-time-slots")

        # Directories: upper case as typed; a click on a label takes the focus to its field.
        p.send_keys("d")
        self.wait_screen(place, screens, "directories")
        p.send_text("c:\\ra\\users\\")
        wait_row(10, "C:\\RA\\USERS\\")
        if place.mouse:
            click(p, 15, 14)  # on "RA logfile path/filename"
        else:
            p.send_keys("Down", "Down")
        wait_row(25, "RA Logfile name [Path optional]")
        p.send_text("d:\\logs\\ra.log")
        wait_row(14, "D:\\LOGS\\RA.LOG")
        p.send_keys("Down")
        wait_row(25, "Mailer EXE name")
        p.send_text("c:\\frontdoor\\fd.exe")  # the field takes 12: the rest beeps
        wait_row(16, "C:\\FRONTDOOR")
        self.assertNotIn("FD.EXE", row(16), where)
        p.send_keys("Enter")
        p.wait_for("Zentrel v3.04 Setup Menu")

        # Errorlevels: the third digit moves on.
        p.send_keys("e")
        p.wait_for("Errorlevels")
        p.send_text("100")
        p.send_text("50")
        wait_row(8, "19200 bps   50")
        p.send_keys("Down", "Down")
        p.send_text("9")
        wait_row(12, "9600 bps   9")
        p.send_keys("Enter")
        p.wait_for("Zentrel v3.04 Setup Menu")

        # BBS setup: a click on a box toggles it, Space the highlighted one; Tab and
        # Shift-Tab move; F10 saves from any item.
        p.send_keys("b")
        self.wait_screen(place, screens, "bbs")
        if place.mouse:
            click(p, 30, 8)  # "Ask for Voice Phone"
        else:
            p.send_keys("Space")
        wait_row(8, "[X] Ask for Voice Phone")
        p.send_keys("Down", "Down", "Space")
        wait_row(10, "[X] Show LOGO.ASC")
        p.send_keys("Tab")
        p.send_text("2")
        p.send_keys("Tab")
        p.send_text("5")
        p.send_keys("Tab")
        p.send_text("42")
        wait_row(15, "Local logon Errorlevel 42")
        p.send_keys("BTab")
        wait_row(14, "Timeout in minutes 5")
        p.send_keys("F10")
        self.wait_screen(place, screens, "menu-after-bbs")

        p.send_keys("q")
        self.wait_screen(place, screens, "exit-prompt")
        p.send_keys("F10")
        screen = p.wait_for(r"status=\d+")
        lines = screen.split("\n")
        self.assertEqual(lines[:3], ["Exit from Setup", "", "status=0"], where + screen)
        self.assertEqual(screen.count("Exit from Setup"), 1, where + screen)

    def assert_saved(self, path, where):
        with open(path, "rb") as f:
            data = f.read()
        self.assertEqual(len(data), 290, where)
        # Times as HH:MM on disk, start times from 0, end times from 24.
        self.assertEqual(short_string(data, 0), "08:15", where)
        self.assertEqual(short_string(data, 24), "22:30", where)
        for offset in (6, 12, 18, 30, 36, 42):
            self.assertEqual(short_string(data, offset), "00:00", "%s %d" % (where, offset))
        self.assertEqual(list(data[130:134]), [12, 200, 0, 0], where)
        self.assertEqual(short_string(data, 138), "C:\\RA\\USERS\\", where)
        self.assertEqual(short_string(data, 179), "D:\\LOGS\\RA.LOG", where)
        self.assertEqual(short_string(data, 220), "C:\\RA\\TEXTFILES\\", where)
        self.assertEqual(short_string(data, 261), "C:\\FRONTDOOR", where)  # as shown
        self.assertEqual([word(data, 274 + 2 * n) for n in range(8)], [100, 50, 0, 9, 0, 0, 0, 0], where)
        # Voice phone, birth date, FrontDoor log, LOGO.ASC.
        self.assertEqual(list(data[115:119]), [1, 0, 1, 1], where)
        self.assertEqual(data[134], 2, where)
        self.assertEqual(data[135], 5, where)
        self.assertEqual(word(data, 136), 42, where)
        # Carried through untouched.
        self.assertEqual(short_string(data, 48), "NoName Sysop", where)
        self.assertEqual(short_string(data, 84), "Unknown BBS", where)


if __name__ == "__main__":
    unittest.main()
