"""Runs the program in a pseudo-terminal of its own, without tmux: every byte it sends is
kept, and replayed through a terminal emulator (pyte) to read the screen back.

The terminal side is this process: it sends keys, reads the output, resizes the window,
signals the program and reads its exit status and the terminal settings it left behind.
Needs the Python standard library, and pyte for the screen.
"""

import collections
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

from waiting import TIMEOUT, eventually  # noqa: F401 (for the tests)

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
        times), which terminfo's rep capability sends and pyte 0.8 does not know, the
        alternate screen, erases that reach every cell, and the bright colours of SGR
        90-97 and 100-107 kept as colours of their own ("brightred"), as xterm shows
        them, where pyte 0.8 makes them bold."""

        def __init__(self, columns, lines):
            self.main_buffer = None  # the main screen while the alternate one shows
            super().__init__(columns, lines)
            self.last_drawn = ""

        def select_graphic_rendition(self, *attrs):
            if not any(90 <= a <= 97 or 100 <= a <= 107 for a in attrs):
                return super().select_graphic_rendition(*attrs)
            run, i = [], 0
            while i < len(attrs):
                a = attrs[i]
                if a in (38, 48):  # 38;5;n and 38;2;r;g;b: the numbers are no SGR codes
                    width = 3 if attrs[i + 1:i + 2] == (5,) else 5
                    run += attrs[i:i + width]
                    i += width
                    continue
                if 90 <= a <= 97 or 100 <= a <= 107:
                    if run:
                        super().select_graphic_rendition(*run)
                        run = []
                    name = "bright" + pyte.graphics.FG_ANSI[30 + (a - 90) % 10]
                    key = "fg" if a <= 97 else "bg"
                    self.cursor.attrs = self.cursor.attrs._replace(**{key: name})
                else:
                    run.append(a)
                i += 1
            if run:
                super().select_graphic_rendition(*run)

        def draw(self, data):
            if data:
                self.last_drawn = data[-1]
            super().draw(data)

        def erase_in_display(self, how=0, *args, **kwargs):
            # pyte 0.8 erases only the cells of a row that were ever written.
            rows = {0: range(self.cursor.y + 1, self.lines), 1: range(self.cursor.y)}
            for y in rows.get(how, range(self.lines)):
                line = self.buffer[y]
                for x in range(self.columns):
                    line[x] = self.cursor.attrs
            self.dirty.update(range(self.lines))
            if how in (0, 1):
                self.erase_in_line(how)

        # The alternate screen (CSI ? 1049 h / l), as xterm has it: the cursor saved, a
        # screen of its own, and on leaving the main screen and the cursor back.
        def set_mode(self, *modes, **kwargs):
            if kwargs.get("private") and 1049 in modes:
                self.save_cursor()
                if self.main_buffer is None:
                    self.main_buffer = self.buffer
                self.buffer = collections.defaultdict(
                    lambda: pyte.screens.StaticDefaultDict(self.default_char))
                self.dirty.update(range(self.lines))
            super().set_mode(*modes, **kwargs)

        def reset_mode(self, *modes, **kwargs):
            if kwargs.get("private") and 1049 in modes:
                if self.main_buffer is not None:
                    self.buffer, self.main_buffer = self.main_buffer, None
                self.restore_cursor()
                self.dirty.update(range(self.lines))
            super().reset_mode(*modes, **kwargs)

        def reset(self):
            self.main_buffer = None
            super().reset()

        def set_margins(self, *args, **kwargs):
            # CSI ? Pm r is xterm's restore of private modes (XTRESTORE), not the margins.
            if not kwargs.get("private"):
                super().set_margins(*args, **kwargs)

        def repeat_last_character(self, count=1, *args, **kwargs):
            if self.last_drawn:
                self.draw(self.last_drawn * max(count, 1))

    class ByteStream(pyte.ByteStream):
        """pyte's byte stream with the repeat sequence, and with the character sets of
        xterm: ESC ( 0 and SO / SI choose the line-drawing set in a UTF-8 locale too,
        where pyte 0.8 ignores them. `utf8` says how the bytes are decoded."""

        csi = dict(pyte.ByteStream.csi, b="repeat_last_character")

        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            self.utf8 = True
            self.use_utf8 = False  # what pyte's parser reads: charsets always honoured
            self.in_dcs = self.dcs_esc = self.esc_pending = False

        def feed(self, data):
            text = self.utf8_decoder.decode(data) if self.utf8 else bytes(data).decode("latin-1")
            pyte.Stream.feed(self, self.without_control_strings(text))

        def without_control_strings(self, text):
            """The text without device control strings (ESC P ... ESC \\, such as a question
            for a setting), which pyte 0.8 would draw; one may go on in the next feed."""
            if "\x1b" not in text and not (self.in_dcs or self.esc_pending):
                return text
            out = []
            for ch in text:
                if self.in_dcs:
                    if self.dcs_esc and ch == "\\":
                        self.in_dcs = False
                    self.dcs_esc = ch == "\x1b"
                    continue
                if self.esc_pending:
                    self.esc_pending = False
                    if ch == "P":
                        self.in_dcs, self.dcs_esc = True, False
                        continue
                    out.append("\x1b")
                if ch == "\x1b":
                    self.esc_pending = True
                    continue
                out.append(ch)
            return "".join(out)

        def select_other_charset(self, code):
            if code == "@":
                self.utf8 = False
                self.utf8_decoder.reset()
            elif code in "G8":
                self.utf8 = True


PYTE_NAMES = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]


def palette_index(colour):
    """A colour of the screen model as a palette index (None: the terminal's default): a
    name, "bright" and a name, or the hex of a 256-colour palette entry."""
    if colour == "default":
        return None
    if colour in PYTE_NAMES:
        return PYTE_NAMES.index(colour)
    if colour.startswith("bright") and colour[6:] in PYTE_NAMES:
        return PYTE_NAMES.index(colour[6:]) + 8
    return pyte.graphics.FG_BG_256.index(colour.lower())


def pc_palette_index(colour):
    """palette_index, with the PC's colours sent as the VGA's (the 256-colour cube or RGB)
    given as the ANSI index of the same PC colour, so that screens compare by PC colour."""
    import tmux_harness
    if colour != "default" and len(colour) == 6 and colour.lower() not in pyte.graphics.FG_BG_256:
        return tmux_harness.pc_palette_index(rgb=int(colour, 16))
    index = palette_index(colour)
    return None if index is None else tmux_harness.pc_palette_index(index)


class PtyError(Exception):
    pass


# How real terminals answer the questions of the program's start-up (its version report
# XTVERSION, secondary device attributes, then primary device attributes): xterm 379,
# tmux 3.3a and rxvt-unicode 9.30, as measured; "vt100" answers only the primary attributes, as a VT100 does.
ANSWERS = {
    "xterm": {b"\x1b[>0q": b"\x1bP>|XTerm(379)\x1b\\", b"\x1b[>c": b"\x1b[>41;379;0c",
              b"\x1b[c": b"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
    "tmux": {b"\x1b[>0q": b"\x1bP>|tmux 3.3a\x1b\\", b"\x1b[>c": b"\x1b[>84;0;0c",
             b"\x1b[c": b"\x1b[?1;2c"},
    "urxvt": {b"\x1b[>c": b"\x1b[>85;95;0c", b"\x1b[c": b"\x1b[?1;2c"},
    "vt100": {b"\x1b[c": b"\x1b[?1;2c"},
}


def set_window_size(fd, width, height):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))


_spawn_lock = threading.Lock()
_DEFAULT_SIGNALS = tuple(signal.valid_signals() - {signal.SIGKILL, signal.SIGSTOP})


class SpawnedProcess:
    """The program started by posix_spawn, with the few calls of subprocess.Popen the tests
    use. posix_spawn copies none of this process's memory, so a start-up measured from the
    spawn is the program's own."""

    def __init__(self, argv, cwd, env, tty, stderr=None):
        if stderr is None:
            err = (os.POSIX_SPAWN_DUP2, 0, 2)
        else:
            err = (os.POSIX_SPAWN_OPEN, 2, stderr, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        # posix_spawn has no working directory of its own: the spawn happens in cwd, one
        # spawn at a time (tests start programs from several threads).
        with _spawn_lock:
            here = os.getcwd()
            os.chdir(cwd)
            try:
                # A session leader that opens the tty gets it as its controlling terminal.
                # Every signal starts with its default action and unblocked, as from a
                # terminal's shell, whatever this process inherited (a test run in the
                # background of a script ignores SIGINT and SIGQUIT; Python, SIGPIPE).
                self.pid = os.posix_spawnp(argv[0], argv, env, setsid=True, file_actions=[
                    (os.POSIX_SPAWN_OPEN, 0, tty, os.O_RDWR, 0), (os.POSIX_SPAWN_DUP2, 0, 1),
                    err], setsigdef=_DEFAULT_SIGNALS, setsigmask=())
            finally:
                os.chdir(here)
        self.returncode = None

    def poll(self):
        if self.returncode is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.returncode = os.waitstatus_to_exitcode(status)
        return self.returncode

    def wait(self, timeout=None):
        deadline = None if timeout is None else time.monotonic() + timeout
        while self.poll() is None:
            if deadline is not None and time.monotonic() > deadline:
                raise subprocess.TimeoutExpired(str(self.pid), timeout)
            time.sleep(0.002)
        return self.returncode

    def send_signal(self, sig):
        if self.poll() is None:
            os.kill(self.pid, sig)

    def kill(self):
        self.send_signal(signal.SIGKILL)


# The crash signals of the tests leave no core files behind (the programs inherit it).
resource.setrlimit(resource.RLIMIT_CORE, (0, resource.getrlimit(resource.RLIMIT_CORE)[1]))


class PtyProgram:
    """One program on the slave side of a new pseudo-terminal of width x height.

    argv runs with the pty as its standard input and output and as its controlling
    terminal, in a session of its own; its standard error goes to the pty too, or to the
    file stderr names. env replaces the environment (TERM and the locale included). The
    output is read all the time, so the program never blocks on it; `chunks` keeps, for
    each read, the output's length after it and the time it arrived."""

    def __init__(self, argv, cwd, env, width=80, height=25, screen=True, utf8=True,
                 stderr=None, answers=None, window=None, typed_ahead=b""):
        self.width, self.height = width, height
        # What the terminal answers to the questions a program asks of it (ANSWERS):
        # question bytes -> reply bytes; none by default, as a terminal that ignores them.
        self.answers = dict(answers or {})
        self.answered = 0  # the output up to here has been looked at for questions
        self.master, self.slave = os.openpty()
        # The size the pty reports, when not that of the screen: (0, 0) is a serial line's
        # before stty sets its rows and columns.
        set_window_size(self.slave, *(window or (width, height)))
        self.settings_before = termios.tcgetattr(self.slave)
        self.output = bytearray()
        self.chunks = []
        self.lock = threading.Lock()
        self.stopping = threading.Event()
        self.screen = Screen(width, height) if (screen and pyte) else None
        self.stream = ByteStream(self.screen) if self.screen else None
        if self.stream:
            # Without UTF-8 every byte is a character of its own, and the line-drawing set
            # (ESC ( 0, SO and SI) is in force.
            self.stream.utf8 = utf8
        # Keys typed before the program started wait in the terminal's input for it.
        if typed_ahead:
            os.write(self.master, typed_ahead)
        self.t_spawn = time.monotonic()
        self.process = SpawnedProcess(argv, cwd, env, os.ttyname(self.slave), stderr)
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
            now = time.monotonic()
            with self.lock:
                self.output += data
                self.chunks.append((len(self.output), now))
                if self.stream:
                    self.stream.feed(data)
                if self.answers:
                    self._answer()

    def _answer(self):
        """Replies to each question that has arrived complete, in the order asked."""
        longest = max(len(q) for q in self.answers)
        while True:
            found = [(self.output.find(q, self.answered), q) for q in self.answers]
            found = [(at, q) for at, q in found if at >= 0]
            if not found:
                self.answered = max(self.answered, len(self.output) - longest + 1)
                return
            at, question = min(found)
            self.answered = at + len(question)
            os.write(self.master, self.answers[question])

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

    def wait_until(self, predicate, what, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            if predicate():
                return
            if time.monotonic() > deadline:
                shown = self.text() if self.screen else repr(self.raw()[-400:])
                raise PtyError("timed out waiting for %s; the terminal shows:\n%s" % (what, shown))
            time.sleep(0.005)

    def wait_for(self, pattern, timeout=TIMEOUT):
        """Waits until the screen matches the regular expression; answers the screen."""
        regex = re.compile(pattern)
        self.wait_until(lambda: regex.search(self.text()) or self.process.poll() is not None,
                        repr(pattern), timeout)
        text = self.text()
        if not regex.search(text):
            raise PtyError("the program ended (status %s) before %r; the terminal shows:\n%s"
                           % (self.status(), pattern, text))
        return text

    def wait_output(self, data, timeout=TIMEOUT, start=0):
        """Waits until the raw output holds the bytes (after offset start)."""
        self.wait_until(lambda: self.raw().find(data, start) >= 0 or self.process.poll() is not None,
                        repr(data), timeout)
        if self.raw().find(data, start) < 0:
            raise PtyError("the program ended before sending %r" % data)

    def wait_exit(self, timeout=TIMEOUT):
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
