"""Runs the program in a pseudo-terminal of its own, without tmux: every byte it sends is
kept, and replayed through a terminal emulator (pyte) to read the screen back.

The terminal side is this process: it sends keys, reads the output, resizes the window,
signals the program and reads its exit status and the terminal settings it left behind.
Needs the Python standard library, and pyte for the screen.
"""

import errno
import fcntl
import os
import re
import resource
import select
import signal
import struct
import subprocess
import sys
import termios
import threading
import time

try:
    import pyte
except ImportError:  # Debian's python3-pyte, seen from another Python than the system's
    sys.path.append("/usr/lib/python3/dist-packages")
    try:
        import pyte
    except ImportError:
        pyte = None


if pyte:
    class Screen(pyte.Screen):
        """pyte's screen with the repeat sequence (CSI n b: the last character n more
        times), which terminfo's rep capability sends and pyte 0.8 does not know."""

        def __init__(self, columns, lines):
            super().__init__(columns, lines)
            self.last_drawn = ""

        def draw(self, data):
            if data:
                self.last_drawn = data[-1]
            super().draw(data)

        def repeat_last_character(self, count=1, *args, **kwargs):
            if self.last_drawn:
                self.draw(self.last_drawn * max(count, 1))

    class ByteStream(pyte.ByteStream):
        csi = dict(pyte.ByteStream.csi, b="repeat_last_character")


class PtyError(Exception):
    pass


def set_window_size(fd, width, height):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))


class PtyProgram:
    """One program on the slave side of a new pseudo-terminal of width x height.

    argv runs with the pty as its standard input, output and error and as its controlling
    terminal, in a session of its own. env replaces the environment (TERM and the locale
    included). The output is read all the time, so the program never blocks on it."""

    def __init__(self, argv, cwd, env, width=80, height=25, screen=True, utf8=True):
        self.width, self.height = width, height
        self.master, self.slave = os.openpty()
        set_window_size(self.slave, width, height)
        self.settings_before = termios.tcgetattr(self.slave)
        self.output = bytearray()
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.screen = Screen(width, height) if (screen and pyte) else None
        self.stream = ByteStream(self.screen) if self.screen else None
        if self.stream:
            # Without UTF-8 every byte is a character of its own, and the line-drawing set
            # (ESC ( 0, SO and SI) is in force.
            self.stream.use_utf8 = utf8
        slave = self.slave

        def become_terminal_owner():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            # The crash signals of the tests leave no core files behind.
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        self.process = subprocess.Popen(argv, cwd=cwd, env=env, stdin=slave, stdout=slave,
                                        stderr=slave, preexec_fn=become_terminal_owner,
                                        close_fds=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while not self.stopping.is_set():
            try:
                ready, _, _ = select.select([self.master], [], [], 0.02)
            except (OSError, ValueError):
                return
            if not ready:
                continue
            try:
                data = os.read(self.master, 65536)
            except OSError as e:
                if e.errno in (errno.EIO, errno.EBADF):
                    return
                raise
            if not data:
                return
            with self.lock:
                self.output += data
                if self.stream:
                    self.stream.feed(data)

    # --- The terminal's side ---
    def send(self, data):
        if isinstance(data, str):
            data = data.encode("latin-1")
        os.write(self.master, data)

    def resize(self, width, height):
        """A new window size, as a terminal window dragged larger or smaller: the kernel
        tells the program with SIGWINCH."""
        with self.lock:
            self.width, self.height = width, height
            if self.screen:
                self.screen.resize(height, width)
        set_window_size(self.master, width, height)

    def stop_output(self):
        """The terminal stops taking the program's output, as flow control does (XOFF, a
        serial line's handshake, a stalled connection): the program's writes wait."""
        termios.tcflow(self.slave, termios.TCOOFF)

    def start_output(self):
        termios.tcflow(self.slave, termios.TCOON)

    def hang_up(self):
        """Closes the terminal, as a dropped SSH connection or a closed window would."""
        self.stopping.set()
        self.reader.join(2.0)
        os.close(self.master)
        self.master = -1

    def signal(self, sig):
        self.process.send_signal(sig)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stopping.set()
        self.reader.join(2.0)
        for fd in (self.master, self.slave):
            if fd >= 0:
                os.close(fd)
        self.master = self.slave = -1

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- What the terminal shows ---
    def raw(self):
        with self.lock:
            return bytes(self.output)

    def lines(self):
        with self.lock:
            return list(self.screen.display)

    def text(self):
        return "\n".join(self.lines())

    def wipe(self):
        """Forgets what the terminal shows, as a terminal that loses its picture would."""
        with self.lock:
            self.screen.erase_in_display(2)

    def cell(self, column, row):
        """The pyte character of a 1-based cell."""
        with self.lock:
            return self.screen.buffer[row - 1][column - 1]

    def cursor(self):
        with self.lock:
            c = self.screen.cursor
            return c.x + 1, c.y + 1, not c.hidden

    def wait_until(self, predicate, what, timeout=10.0):
        deadline = time.monotonic() + timeout
        while True:
            if predicate():
                return
            if time.monotonic() > deadline:
                shown = self.text() if self.screen else repr(self.raw()[-400:])
                raise PtyError("timed out waiting for %s; the terminal shows:\n%s" % (what, shown))
            time.sleep(0.005)

    def wait_for(self, pattern, timeout=10.0):
        """Waits until the screen matches the regular expression; answers the screen."""
        regex = re.compile(pattern)
        self.wait_until(lambda: regex.search(self.text()) or self.process.poll() is not None,
                        repr(pattern), timeout)
        text = self.text()
        if not regex.search(text):
            raise PtyError("the program ended (status %s) before %r; the terminal shows:\n%s"
                           % (self.status(), pattern, text))
        return text

    def wait_output(self, data, timeout=10.0, start=0):
        """Waits until the raw output holds the bytes (after offset start)."""
        self.wait_until(lambda: self.raw().find(data, start) >= 0 or self.process.poll() is not None,
                        repr(data), timeout)
        if self.raw().find(data, start) < 0:
            raise PtyError("the program ended before sending %r" % data)

    def wait_exit(self, timeout=10.0):
        """The exit status as a shell shows it: 128 + N after signal N."""
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise PtyError("the program did not end; the terminal shows:\n%s"
                           % (self.text() if self.screen else self.raw()[-400:]))
        # The last bytes it wrote are in the pty already; let the reader take them.
        deadline = time.monotonic() + 2.0
        quiet = 0
        while self.master >= 0 and time.monotonic() < deadline and quiet < 2:
            ready, _, _ = select.select([self.master], [], [], 0)
            quiet = 0 if ready else quiet + 1
            time.sleep(0.005)
        return self.status()

    def status(self):
        code = self.process.returncode
        if code is None:
            return None
        return 128 - code if code < 0 else code

    def settings_now(self):
        return termios.tcgetattr(self.slave)


# --- The terminal modes the program's output leaves on ---
_PRIVATE_MODE = re.compile(rb"\x1b\[\?([0-9;]+)([hl])")
_SGR = re.compile(rb"\x1b\[([0-9;:]*)m")


def modes_left_on(output):
    """The DEC private modes that the last of the output leaves set (1049 alternate screen,
    1000/1002/1003/1006 mouse, 1 keypad cursor keys), and 'hidden cursor' when ?25 ends
    low, and 'keypad' when ESC = was not undone by ESC >."""
    state = {}
    for m in _PRIVATE_MODE.finditer(output):
        for number in m.group(1).split(b";"):
            state[int(number)] = m.group(2) == b"h"
    on = {n for n, value in state.items() if value and n != 25}
    if state.get(25) is False:
        on.add("hidden cursor")
    keypad = [m.start() for m in re.finditer(rb"\x1b[=>]", output)]
    if keypad and output[keypad[-1] + 1:keypad[-1] + 2] == b"=":
        on.add("keypad")
    return on


def colour_codes(output):
    """Every SGR parameter that sets a colour (30-49, 90-107 and the 38/48 forms)."""
    found = []
    for m in _SGR.finditer(output):
        for p in m.group(1).replace(b":", b";").split(b";"):
            if p and (30 <= int(p) <= 49 or 90 <= int(p) <= 107):
                found.append(int(p))
    return found


def program_environment(term="xterm-256color", lang="C.UTF-8", extra=None):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": term,
           "LANG": lang, "LC_ALL": lang, "HOME": "/"}
    env.update(extra or {})
    return env
