"""One measured session of a program in a pseudo-terminal of the tests' harness
(tests/e2e/pty_harness.py): a script of keys and waits, and per segment the bytes the
program wrote and when; its CPU and wake-ups while it idles, its peak resident memory
and its exit status (tests/e2e/process_stats.py).

A script is a list of steps, one a line:

    wait-quiet MS [TIMEOUT_S]   wait until output has come since the last key and
                                then nothing for MS ms (gives up after TIMEOUT_S,
                                default 10, with a note)
    send KEY ...                write the keys in one write(): Enter Esc Tab BTab
                                Space Backspace Up Down Left Right Home End PgUp PgDn
                                Ins Del F1..F12, C-x (Ctrl-x), or text with Python
                                escapes; the cursor keys follow the program's cursor
                                key mode (after CSI ? 1 h: ESC O A, as xterm sends)
    mark NAME                   end the current segment and start segment NAME
    sleep SECONDS               wait for SECONDS
    idle SECONDS                the same, and record the CPU and the wake-ups
    expect-exit [TIMEOUT_S]     wait for the program to end (then TERM, KILL)

The run starts in segment 'start', timed from the spawn.  Each segment keeps its
bytes, the time of its first key and of the last byte of the answer.
"""
import codecs
import json
import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'e2e'))
import process_stats  # noqa: E402
import pty_harness  # noqa: E402

KEYS = {'enter': b'\r', 'esc': b'\x1b', 'tab': b'\t', 'btab': b'\x1b[Z', 'space': b' ',
        'backspace': b'\x7f', 'ins': b'\x1b[2~', 'del': b'\x1b[3~', 'pgup': b'\x1b[5~',
        'pgdn': b'\x1b[6~', 'f1': b'\x1bOP', 'f2': b'\x1bOQ', 'f3': b'\x1bOR', 'f4': b'\x1bOS',
        'f5': b'\x1b[15~', 'f6': b'\x1b[17~', 'f7': b'\x1b[18~', 'f8': b'\x1b[19~',
        'f9': b'\x1b[20~', 'f10': b'\x1b[21~', 'f11': b'\x1b[23~', 'f12': b'\x1b[24~'}
CURSOR_KEYS = {'up': b'A', 'down': b'B', 'right': b'C', 'left': b'D', 'home': b'H', 'end': b'F'}
CURSOR_MODE = re.compile(rb'\x1b\[\?([0-9;]*)([hl])')
STEPS = ('wait-quiet', 'send', 'mark', 'idle', 'sleep', 'expect-exit')
ANSWERS = pty_harness.ANSWERS               # how the pty answers the program's questions
STARTUP_QUIET = 0.2                       # silence that ends the first frame
SHOWN = 0.05                              # a screen left standing this long was seen
HWM_EVERY = 0.02                          # VmHWM is read this often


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


class Segment:
    def __init__(self, name, start, t_key=None):
        self.name = name
        self.start, self.end = start, None  # offsets of its bytes in the output
        self.data = b''
        self.t_key = t_key                # the first key of the segment (the spawn for 'start')
        self.t_done = None                # the last byte of the answer
        self.idle = None                  # {'seconds', 'ticks', 'run_ns', 'switches'}
        # Offsets in data after which the screen stood for SHOWN or longer before more came:
        # an interaction that shows the user more than one screen (a box that stays up a
        # moment after the choice, then the screen under it).
        self.shown = []
        self.notes = []

    def ms(self):
        if self.t_key is None or self.t_done is None:
            return None
        return round((self.t_done - self.t_key) * 1000, 1)


class Session:
    """One run of argv in a new pty of cols x rows, with TERM and LANG=C.UTF-8, in
    directory cwd, its standard error to the file stderr."""

    def __init__(self, argv, cwd='.', cols=80, rows=25, term='xterm-256color',
                 stderr=os.devnull, timeout=10.0, max_time=120.0, answers=None):
        self.timeout, self.max_time = timeout, max_time
        # VTE_VERSION and KITTY_WINDOW_ID would make the program wait longer for an answer.
        env = {k: v for k, v in os.environ.items()
               if not k.startswith('LC_') and k not in ('COLUMNS', 'LINES', 'VTE_VERSION', 'KITTY_WINDOW_ID')}
        env.update(TERM=term, LANG='C.UTF-8')
        self.pty = pty_harness.PtyProgram(argv, cwd, env, cols, rows, screen=False,
                                          stderr=stderr, answers=answers)
        self.t_spawn = self.pty.t_spawn
        self.hwm_kb, self.t_hwm = None, 0.0
        self.sent = 0                     # output length when the latest key went out
        self.seg = Segment('start', 0, self.t_spawn)
        self.segments = [self.seg]

    # --- what the harness has read ---
    def _output(self):
        with self.pty.lock:
            return len(self.pty.output), (self.pty.chunks[-1][1] if self.pty.chunks else None)

    def _watch(self):
        now = time.monotonic()
        if self.pty.process.poll() is None and now - self.t_hwm >= HWM_EVERY:
            self.t_hwm = now
            try:
                self.hwm_kb = process_stats.peak_resident_kb(self.pty.process.pid) or self.hwm_kb
            except OSError:
                pass
        return now

    def _wait(self, seconds, quiet=None):
        """Waits up to seconds (never past max_time from the spawn); with quiet (s), stops
        once output has come since the latest key and then none for quiet s.  Answers
        'quiet', 'exit' or 'timeout'."""
        until = min(time.monotonic() + seconds, self.t_spawn + self.max_time)
        while True:
            now = self._watch()
            total, t_last = self._output()
            if quiet is not None and total > self.sent and now - t_last >= quiet:
                return 'quiet'
            if self.pty.process.poll() is not None:
                return 'exit'
            if now >= until:
                return 'timeout'
            time.sleep(0.002)

    def _cursor_app(self):
        modes = [m for m in CURSOR_MODE.finditer(self.pty.raw())
                 if b'1' in m.group(1).split(b';')]
        return bool(modes) and modes[-1].group(2) == b'h'

    def _stop(self):
        for sig, grace in ((signal.SIGTERM, 1.0), (signal.SIGKILL, 2.0)):
            if self.pty.process.poll() is None:
                self.pty.signal(sig)      # the process this session started
                self.seg.notes.append(f'sent {sig.name}')
                self._wait(grace)

    # --- the steps ---
    def step(self, cmd, args):
        seg = self.seg
        if cmd == 'mark':
            self.seg = Segment(args[0] if args else f'seg{len(self.segments)}',
                               self._output()[0])
            self.segments.append(self.seg)
        elif cmd == 'send':
            if self.pty.process.poll() is not None:
                seg.notes.append('key not sent: the program is gone')
                return
            data = b''.join(key_bytes(a, self._cursor_app()) for a in args)
            if seg.t_key is None:
                seg.t_key = time.monotonic()
            self.sent = self._output()[0]
            self.pty.send(data)
        elif cmd == 'wait-quiet':
            why = self._wait(float(args[1]) if len(args) > 1 else self.timeout,
                             quiet=float(args[0]) / 1000)
            if why == 'timeout':
                seg.notes.append('wait-quiet timed out' if self._output()[0] > self.sent
                                 else 'no output')
            with self.pty.lock:
                mine = [t for end, t in self.pty.chunks if end > seg.start]
            if seg.t_done is None and seg.t_key is not None and mine and mine[-1] >= seg.t_key:
                seg.t_done = mine[-1]
        elif cmd in ('idle', 'sleep'):
            pid = self.pty.process.pid
            alive = lambda: self.pty.process.poll() is None
            before, t0 = (self._usage(pid) if alive() else None), time.monotonic()
            self._wait(float(args[0]))
            after, t1 = (self._usage(pid) if alive() else None), time.monotonic()
            if cmd == 'idle' and before and after:
                seg.idle = {'seconds': t1 - t0, 'ticks': after[0] - before[0],
                            'run_ns': after[1] - before[1], 'switches': after[2] - before[2]}
        elif cmd == 'expect-exit':
            why = self._wait(float(args[0]) if args else self.timeout)
            if why != 'exit':
                seg.notes.append(f'expect-exit: {why}, stopping it')
                self._stop()

    @staticmethod
    def _usage(pid):
        try:
            return (process_stats.cpu_ticks(pid), process_stats.run_ns(pid),
                    process_stats.context_switches(pid))
        except (OSError, IndexError, ValueError):
            return None

    def _first_frame(self):
        """(ms from the spawn, bytes) of the output up to its first silence of 200 ms."""
        with self.pty.lock:
            chunks = list(self.pty.chunks)
        for (end, t), following in zip(chunks, chunks[1:] + [(None, time.monotonic())]):
            if following[1] - t >= STARTUP_QUIET:
                return (t - self.t_spawn) * 1000, end
        # A program that ended before any silence: its whole output.
        return ((chunks[-1][1] - self.t_spawn) * 1000, chunks[-1][0]) if chunks else None

    def run(self, steps):
        """Runs the steps; answers the run's figures."""
        for cmd, args in steps:
            if time.monotonic() - self.t_spawn > self.max_time:
                self.seg.notes.append('max-time reached')
                break
            self.step(cmd, args)
        if self.pty.process.poll() is None:
            self.seg.notes.append('still running at the end of the script')
            self._stop()
        status = self.pty.wait_exit(5.0)  # the last bytes, and the exit status
        output = self.pty.raw()
        for seg, following in zip(self.segments, self.segments[1:] + [None]):
            seg.end = following.start if following else len(output)
            seg.data = output[seg.start:seg.end]
        with self.pty.lock:
            chunks = list(self.pty.chunks)
        for (end, t), (_, later) in zip(chunks, chunks[1:]):
            if later - t >= SHOWN:
                seg = next((s for s in self.segments if s.start < end < s.end), None)
                if seg and seg.name != 'start':
                    seg.shown.append(end - seg.start)
        first = self._first_frame()
        self.pty.close()
        return {
            'startup_ms': first and round(first[0], 1),
            'startup_bytes': first and first[1],
            'peak_rss_kb': self.hwm_kb,
            'exit_status': status,
        }


def write_results(text, results, markdown=None, json_path=None):
    """Prints a bench's tables and keeps them (markdown) and its figures (JSON) where asked."""
    print(text)
    if markdown:
        with open(markdown, 'w') as f:
            f.write(text + '\n')
    if json_path:
        with open(json_path, 'w') as f:
            json.dump(results, f, indent=1)
