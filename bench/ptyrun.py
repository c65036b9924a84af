"""Drives one program in a pseudo-terminal of its own and measures it: the bytes it
writes and when, its CPU and wake-ups while it waits, its peak resident memory and
its exit status.  Standard library only; Linux (/proc).

A script is a list of steps, one a line:

    wait-quiet MS [TIMEOUT_S]   read until output has come since the last key and
                                then nothing for MS ms (gives up after TIMEOUT_S,
                                default 10, with a note)
    send KEY ...                write the keys in one write(): Enter Esc Tab BTab
                                Space Backspace Up Down Left Right Home End PgUp PgDn
                                Ins Del F1..F12, C-x (Ctrl-x), or text with Python
                                escapes; the cursor keys follow the program's cursor
                                key mode (after CSI ? 1 h: ESC O A, as xterm sends)
    mark NAME                   end the current segment and start segment NAME
    sleep SECONDS               read for SECONDS
    idle SECONDS                the same, and record the CPU and the wake-ups
    expect-exit [TIMEOUT_S]     wait for the program to end (then TERM, KILL)

The run starts in segment 'start', timed from the spawn.  Each segment keeps its
bytes, the time of its first key and of the last byte of the answer.
"""
import codecs
import fcntl
import os
import re
import select
import signal
import struct
import termios
import time

TICKS_PER_S = os.sysconf('SC_CLK_TCK')
KEYS = {'enter': b'\r', 'esc': b'\x1b', 'tab': b'\t', 'btab': b'\x1b[Z', 'space': b' ',
        'backspace': b'\x7f', 'ins': b'\x1b[2~', 'del': b'\x1b[3~', 'pgup': b'\x1b[5~',
        'pgdn': b'\x1b[6~', 'f1': b'\x1bOP', 'f2': b'\x1bOQ', 'f3': b'\x1bOR', 'f4': b'\x1bOS',
        'f5': b'\x1b[15~', 'f6': b'\x1b[17~', 'f7': b'\x1b[18~', 'f8': b'\x1b[19~',
        'f9': b'\x1b[20~', 'f10': b'\x1b[21~', 'f11': b'\x1b[23~', 'f12': b'\x1b[24~'}
CURSOR_KEYS = {'up': b'A', 'down': b'B', 'right': b'C', 'left': b'D', 'home': b'H', 'end': b'F'}
PRIVATE_MODE = re.compile(rb'\x1b\[\?([0-9;]*)([hl])')
STEPS = ('wait-quiet', 'send', 'mark', 'idle', 'sleep', 'expect-exit')


def key_bytes(name, cursor_app):
    low = name.lower()
    if low in CURSOR_KEYS:
        return (b'\x1bO' if cursor_app else b'\x1b[') + CURSOR_KEYS[low]
    if low in KEYS:
        return KEYS[low]
    if re.fullmatch(r'c-[a-z@\[\]\\^_]', low):
        return bytes([ord(low[2].upper()) & 0x1f])
    return codecs.escape_decode(name.encode())[0]


def parse_script(text):
    steps = []
    for n, line in enumerate(text.strip().splitlines(), 1):
        words = line.split()
        if not words or words[0].startswith('#'):
            continue
        if words[0] not in STEPS:
            raise ValueError(f'script line {n}: unknown step {words[0]!r}')
        steps.append((words[0], words[1:]))
    return steps


# --- what /proc tells of a process ---

def cpu_ticks(pid):
    """utime + stime of /proc/PID/stat, in clock ticks."""
    with open(f'/proc/{pid}/stat') as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return int(fields[11]) + int(fields[12])


def run_ns(pid):
    """The time the kernel ran the process's threads, in ns (schedstat)."""
    total = 0
    for tid in os.listdir(f'/proc/{pid}/task'):
        with open(f'/proc/{pid}/task/{tid}/schedstat') as f:
            total += int(f.read().split()[0])
    return total


def status_fields(pid, names):
    out = {}
    with open(f'/proc/{pid}/status') as f:
        for line in f:
            key, _, value = line.partition(':')
            if key in names:
                out[key] = int(value.split()[0])
    return out


def context_switches(pid):
    """Voluntary + involuntary context switches of /proc/PID/status: the wake-ups."""
    f = status_fields(pid, ('voluntary_ctxt_switches', 'nonvoluntary_ctxt_switches'))
    return sum(f.values())


def usage(pid):
    """(ticks, run ns, switches) of a live process, or None once it is gone."""
    try:
        return cpu_ticks(pid), run_ns(pid), context_switches(pid)
    except (OSError, IndexError, ValueError):
        return None


class Segment:
    def __init__(self, name, t_key=None):
        self.name = name
        self.data = bytearray()
        self.t_key = t_key                # the first key of the segment (the spawn for 'start')
        self.t_last = None                # the latest byte
        self.t_done = None                # the last byte of the answer
        self.idle = None                  # {'seconds', 'ticks', 'run_ns', 'switches'}
        self.notes = []

    def ms(self):
        if self.t_key is None or self.t_done is None:
            return None
        return round((self.t_done - self.t_key) * 1000, 1)


class PtyRun:
    """One run of argv in a new pty of cols x rows, with TERM and LANG=C.UTF-8, in
    directory cwd, its standard error to stderr (a path)."""

    STARTUP_QUIET = 0.2                   # silence that ends the first frame
    HWM_EVERY = 0.02                      # VmHWM is polled this often

    def __init__(self, argv, cwd='.', cols=80, rows=25, term='xterm-256color',
                 stderr=os.devnull, timeout=10.0, max_time=120.0):
        self.timeout, self.max_time = timeout, max_time
        env = {k: v for k, v in os.environ.items()
               if not k.startswith('LC_') and k not in ('COLUMNS', 'LINES')}
        env.update(TERM=term, LANG='C.UTF-8')
        self.fd, slave = os.openpty()
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack('HHHH', rows, cols, 0, 0))
        tty = os.ttyname(slave)
        here = os.getcwd()
        os.chdir(cwd)
        try:
            # posix_spawn: no copy of this process's memory, so the start-up figure is
            # the program's own.  A session leader that opens the tty gets it as its
            # controlling terminal.
            self.t_spawn = time.monotonic()
            self.pid = os.posix_spawnp(argv[0], argv, env, setsid=True, file_actions=[
                (os.POSIX_SPAWN_OPEN, 0, tty, os.O_RDWR, 0),
                (os.POSIX_SPAWN_DUP2, 0, 1),
                (os.POSIX_SPAWN_OPEN, 2, stderr, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)])
        finally:
            os.chdir(here)
            os.close(slave)
        self.status = None                # wait status once reaped
        self.eof = False
        self.hwm_kb, self.t_hwm = None, 0.0
        self.cursor_app = False
        self.tail = b''
        self.total = 0
        self.t_out = None                 # the latest byte of the run
        self.fresh_output = False         # output since the latest key (or the spawn)
        self.first_frame = None           # (ms, bytes)
        self.seg = Segment('start', self.t_spawn)
        self.segments = [self.seg]

    def alive(self):
        return self.status is None

    # --- reading ---
    def _poll(self, now):
        if self.alive():
            if now - self.t_hwm >= self.HWM_EVERY:
                self.t_hwm = now
                try:
                    self.hwm_kb = status_fields(self.pid, ('VmHWM',)).get('VmHWM', self.hwm_kb)
                except OSError:
                    pass
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
        if (self.first_frame is None and self.t_out is not None
                and now - self.t_out >= self.STARTUP_QUIET):
            self.first_frame = ((self.t_out - self.t_spawn) * 1000, self.total)

    def _take(self, data, now):
        self._poll(now)                   # a silence that ended just now still counts
        self.seg.data += data
        self.seg.t_last = self.t_out = now
        self.total += len(data)
        self.fresh_output = True
        for m in PRIVATE_MODE.finditer(self.tail + data):
            if b'1' in m.group(1).split(b';'):
                self.cursor_app = m.group(2) == b'h'
        self.tail = data[-12:]

    def pump(self, seconds, quiet=None, clamp=True):
        """Read for up to seconds (never past max_time from the spawn, if clamp); with
        quiet (s), stop once output has come since the latest key and then none for
        quiet s.  Answers 'quiet', 'exit' or 'timeout'."""
        until = time.monotonic() + seconds
        if clamp:
            until = min(until, self.t_spawn + self.max_time)
        while True:
            now = time.monotonic()
            self._poll(now)
            if self.eof and not self.alive():
                return 'exit'
            if quiet is not None and self.fresh_output and now - self.t_out >= quiet:
                return 'quiet'
            if now >= until:
                return 'timeout'
            wait = min(until - now, 0.01 if self.eof else self.HWM_EVERY)
            if quiet is not None and self.fresh_output:
                wait = min(wait, max(0.0, self.t_out + quiet - now))
            if self.eof:
                time.sleep(wait)
                continue
            if select.select([self.fd], [], [], wait)[0]:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:           # EIO: the program's side is all closed
                    data = b''
                if data:
                    self._take(data, time.monotonic())
                else:
                    self.eof = True

    def _stop(self):
        for sig, grace in ((signal.SIGTERM, 1.0), (signal.SIGKILL, 2.0)):
            if self.alive():
                os.kill(self.pid, sig)    # the process this run started
                self.seg.notes.append(f'sent {sig.name}')
                self.pump(grace, clamp=False)

    # --- the steps ---
    def step(self, cmd, args):
        seg = self.seg
        if cmd == 'mark':
            self.seg = Segment(args[0] if args else f'seg{len(self.segments)}')
            self.segments.append(self.seg)
        elif cmd == 'send':
            if not self.alive() or self.eof:
                seg.notes.append('key not sent: the program is gone')
                return
            data = b''.join(key_bytes(a, self.cursor_app) for a in args)
            if seg.t_key is None:
                seg.t_key = time.monotonic()
            self.fresh_output = False
            os.write(self.fd, data)
        elif cmd == 'wait-quiet':
            why = self.pump(float(args[1]) if len(args) > 1 else self.timeout,
                            quiet=float(args[0]) / 1000)
            if why == 'timeout':
                seg.notes.append('wait-quiet timed out' if self.fresh_output else 'no output')
            if (seg.t_done is None and seg.t_key is not None and seg.t_last is not None
                    and seg.t_last >= seg.t_key):
                seg.t_done = seg.t_last
        elif cmd in ('idle', 'sleep'):
            before, t0 = usage(self.pid) if self.alive() else None, time.monotonic()
            self.pump(float(args[0]))
            after, t1 = usage(self.pid) if self.alive() else None, time.monotonic()
            if cmd == 'idle' and before and after:
                seg.idle = {'seconds': t1 - t0, 'ticks': after[0] - before[0],
                            'run_ns': after[1] - before[1], 'switches': after[2] - before[2]}
        elif cmd == 'expect-exit':
            why = self.pump(float(args[0]) if args else self.timeout)
            if why != 'exit':
                seg.notes.append(f'expect-exit: {why}, stopping it')
                self._stop()

    def run(self, steps):
        """Runs the steps; answers the run's figures."""
        for cmd, args in steps:
            if time.monotonic() - self.t_spawn > self.max_time:
                self.seg.notes.append('max-time reached')
                break
            self.step(cmd, args)
        if self.alive():
            self.seg.notes.append('still running at the end of the script')
            self._stop()
        self.pump(1.0, clamp=False)       # the last bytes, and the exit status
        if self.first_frame is None and self.t_out is not None:
            self.first_frame = ((self.t_out - self.t_spawn) * 1000, self.total)
        os.close(self.fd)
        return {
            'startup_ms': self.first_frame and round(self.first_frame[0], 1),
            'startup_bytes': self.first_frame and self.first_frame[1],
            'peak_rss_kb': self.hwm_kb,
            'exit_status': None if self.status is None else os.waitstatus_to_exitcode(self.status),
        }
