"""Real X terminals for the end-to-end tests: a private Xvfb display, xterm and rxvt-unicode
windows on it running a command, and keys typed into them as X key events with xdotool,
as a user at the keyboard would type them.

Xvfb picks its own display number (-displayfd), so runs side by side never collide. Needs
Xvfb, xterm, urxvt and xdotool (Debian: xvfb, xterm, rxvt-unicode, xdotool); missing()
names the packages of those that are not installed.

    with x_harness.Display() as display:
        with x_harness.Terminal(display, "xterm", "my-program", term="xterm-256color") as t:
            t.keys("F10", "shift+Tab", "ctrl+F5")
            t.keycodes(79)              # the keypad's 7 / Home, by its X key code
            t.numlock(True)
"""

import os
import select
import shlex
import shutil
import subprocess
import tempfile
import time
import unittest

# The programs the harness runs, with the Debian packages they come in.
PROGRAMS = {"Xvfb": "xvfb", "xterm": "xterm", "urxvt": "rxvt-unicode", "xdotool": "xdotool"}

# X key codes of the keypad (the usual PC keyboard map of Xvfb): with NumLock off the
# cursor keys, with NumLock on the digits.
KEYPAD = {
    "7": 79, "8": 80, "9": 81, "-": 82, "4": 83, "5": 84, "6": 85, "+": 86,
    "1": 87, "2": 88, "3": 89, "0": 90, ".": 91, "Enter": 104, "/": 106, "*": 63,
}
NUM_LOCK = 77


class XError(Exception):
    pass


def window_pixels(display_name, window):
    """The pixels of an X window, read with libX11's XGetImage (ctypes, no other package)."""
    import ctypes
    import ctypes.util

    class XWindowAttributes(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                    ("height", ctypes.c_int), ("rest", ctypes.c_char * 256)]

    class XImage(ctypes.Structure):
        _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                    ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                    ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                    ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                    ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise XError("cannot open the display " + display_name)
    try:
        attributes = XWindowAttributes()
        x11.XGetWindowAttributes(display, window, ctypes.byref(attributes))
        image = x11.XGetImage(display, window, 0, 0, attributes.width, attributes.height,
                              0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not image:
            raise XError("no image of the window")
        return ctypes.string_at(image.contents.data, image.contents.bytes_per_line * image.contents.height)
    finally:
        x11.XCloseDisplay(display)


def missing():
    """The Debian packages of the programs that are not installed."""
    return [package for program, package in PROGRAMS.items() if shutil.which(program) is None]


def stop(process):
    """Ends a program this harness started: SIGTERM, then SIGKILL after 5 s."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class Display:
    """An Xvfb server of its own, stopped on close()."""

    def __init__(self, width=1280, height=1024, timeout=10.0):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + timeout
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise XError("Xvfb did not say which display it took")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise XError("Xvfb ended before it took a display")
                number += chunk
        except Exception:
            self.close()
            raise
        finally:
            os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("XAUTHORITY", None)
        self.numlock_on = False  # Xvfb starts with NumLock off

    def run(self, *args, check=True):
        result = subprocess.run(list(args), env=self.env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        if check and result.returncode != 0:
            raise XError("%s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def close(self):
        stop(self.process)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Terminal:
    """A terminal window (kind "xterm" or "urxvt") of columns x rows on the display, running
    `command` with the environment `env` added, in `cwd`; it has the keyboard focus."""

    def __init__(self, display, kind, command, term=None, env=None, cwd=None, columns=80,
                 rows=25, timeout=10.0, options=()):
        self.display = display
        exports = " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in (env or {}).items())
        shell = "cd %s && exec env %s %s" % (shlex.quote(cwd or os.getcwd()), exports, command)
        args = {"xterm": ["xterm"], "urxvt": ["urxvt"]}[kind]
        args += ["-geometry", "%dx%d" % (columns, rows)]
        if term:
            args += ["-tn", term]
        args += list(options)  # resources and the like: "-xrm", "XTerm*metaSendsEscape: true"
        args += ["-e", "sh", "-c", shell]
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen(args, env=display.env, stdout=subprocess.DEVNULL,
                                        stderr=self.errors)
        self.window = None
        deadline = time.monotonic() + timeout
        while self.window is None:
            found = display.run("xdotool", "search", "--onlyvisible", "--pid",
                                str(self.process.pid), check=False).split()
            if found:
                self.window = found[0]
            elif self.process.poll() is not None or time.monotonic() > deadline:
                status = self.process.poll()
                stop(self.process)
                self.errors.seek(0)  # what it said, read before close() throws it away
                said = self.errors.read().decode(errors="replace").strip()
                self.close()
                raise XError("no window of %s appeared (%s); it said: %s" % (
                    kind, "still running" if status is None else "exit status %d" % status, said))
            else:
                time.sleep(0.05)
        display.run("xdotool", "windowfocus", "--sync", self.window)

    def keys(self, *names, delay_ms=12):
        """Keys by X key name, with modifiers as xdotool writes them: F10, shift+Tab,
        ctrl+F5, alt+d, Escape, Home, KP_Enter."""
        self.display.run("xdotool", "key", "--delay", str(delay_ms), *names)

    def keycodes(self, *codes, delay_ms=12):
        """Keys by X key code, read with the modifiers and NumLock as they are."""
        self.display.run("xdotool", "key", "--delay", str(delay_ms), *[str(c) for c in codes])

    def numlock(self, on):
        """Turns NumLock on or off, as the NumLock key does."""
        if self.display.numlock_on != on:
            self.keycodes(NUM_LOCK)
            self.display.numlock_on = on

    def text(self, text):
        self.display.run("xdotool", "type", "--delay", "30", text)

    def alive(self):
        return self.process.poll() is None

    def picture(self):
        """The window's pixels as bytes (XGetImage through libX11), to compare two moments:
        a cursor that blinks changes them by itself."""
        return window_pixels(self.display.name, int(self.window))

    def close(self):
        stop(self.process)
        self.errors.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class DisplayTest(unittest.TestCase):
    """A test case whose tests share one Xvfb display, self.display, started for the class."""

    @classmethod
    def setUpClass(cls):
        cls.display = Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()
