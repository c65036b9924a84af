#!/usr/bin/env python3
"""zentrel-setup, dialog and whiptail behind a slow serial line.

    bench/slow_link.py [--baud 2400 --baud 9600 --baud 115200] [--answer xterm|tmux|none ...]
                       [--runs 1] [--json FILE] [--markdown FILE] PATH/TO/zentrel-setup

Each program runs in a pseudo-terminal whose far end is a relay that carries the bytes at
the line's rate, 10 bits a byte, both ways, with back-pressure: it reads the program's
output only as fast as the line takes it, so the pty's buffer fills and the program's
writes wait, as on a modem or a serial console. The slave side of the pty is set to the
line's speed, as a serial line's tty is. What comes out of the relay feeds the tests'
screen model, which answers the program's start-up questions as xterm or tmux does (or
not at all); the answer goes back over the line too.

Figures (seconds from the event to the last byte of the answer at the terminal's end):
  first frame       from the spawn, the first screen complete (credit box / --menu)
  30 menu moves     the lag after the last of 30 Down and Up keys in turn, 20 a second
  30 typed chars    the lag after the last of 30 characters typed into a field / inputbox
  dialog opened     from the key (D: the directories dialog) to its last byte (ours only)
and the bytes of each.  zentrel-setup runs with each answer; dialog and whiptail do not ask,
so they run once a speed.
"""
import argparse, os, select, shutil, statistics, sys, tempfile, termios, threading, time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'e2e'))
import pty_harness  # noqa: E402
import run  # noqa: E402  (the peers' dialogs, as the main bench runs them)
import session  # noqa: E402

SPEEDS = {2400: termios.B2400, 9600: termios.B9600, 19200: termios.B19200,
          38400: termios.B38400, 115200: termios.B115200}
# Down and Up in turn, so that every key moves the highlight in a menu of five.
MOVES = [b'\x1bOB', b'\x1bOA']
QUIET_S = 0.6          # an answer is over after this long without a byte on the line


class Line:
    """A program on a pty behind a relay of `baud` baud, and the screen at the far end."""

    def __init__(self, argv, cwd, baud, answers):
        self.rate = baud / 10.0                       # bytes a second, either way
        self.answers = dict(answers or {})
        self.master, self.slave = os.openpty()
        pty_harness.set_window_size(self.slave, 80, 25)
        attrs = termios.tcgetattr(self.slave)
        attrs[4] = attrs[5] = SPEEDS.get(baud, termios.B38400)
        termios.tcsetattr(self.slave, termios.TCSANOW, attrs)
        self.screen = pty_harness.Screen(80, 25)
        self.stream = pty_harness.ByteStream(self.screen)
        self.delivered = bytearray()                 # what reached the terminal's end
        self.last_byte = None                        # when the last of it arrived
        self.to_program = bytearray()                # keys and answers waiting for the line
        self.answered = 0
        self.lock = threading.Lock()
        self.stop = threading.Event()
        env = {'TERM': 'xterm-256color', 'LANG': 'C.UTF-8', 'PATH': os.environ.get('PATH', ''),
               'HOME': cwd}
        self.t_spawn = time.monotonic()
        self.process = pty_harness.SpawnedProcess(argv, cwd, env, os.ttyname(self.slave),
                                                  os.devnull)
        self.thread = threading.Thread(target=self._relay, daemon=True)
        self.thread.start()

    def _relay(self):
        # Each direction has its own budget of bytes, growing at the line's rate.
        out_at = in_at = time.monotonic()
        while not self.stop.is_set():
            now = time.monotonic()
            out_budget = int((now - out_at) * self.rate)
            if out_budget > 0:
                try:
                    ready, _, _ = select.select([self.master], [], [], 0)
                    data = os.read(self.master, min(out_budget, 256)) if ready else b''
                except OSError:
                    data = b''
                    if self.process.poll() is not None:
                        return
                if data:
                    out_at += len(data) / self.rate
                    with self.lock:
                        self.delivered += data
                        self.last_byte = time.monotonic()
                        self.stream.feed(data)
                        self._answer()
                else:
                    out_at = now
            with self.lock:
                pending = bool(self.to_program)
            if pending:
                in_budget = int((now - in_at) * self.rate)
                if in_budget > 0:
                    with self.lock:
                        chunk = bytes(self.to_program[:in_budget])
                        del self.to_program[:len(chunk)]
                    os.write(self.master, chunk)
                    in_at += len(chunk) / self.rate
            else:
                in_at = now
            time.sleep(min(0.002, 1 / self.rate))

    def _answer(self):
        for question, reply in self.answers.items():
            at = self.delivered.find(question, self.answered)
            if at >= 0:
                self.answered = max(self.answered, at + len(question))
                self.to_program += reply

    def send(self, data):
        with self.lock:
            self.to_program += data

    def mark(self):
        with self.lock:
            return len(self.delivered)

    def quiet(self, since_s, timeout=120):
        """Waits until nothing has reached the terminal for QUIET_S; answers the time of
        the last byte (or None when none came after since_s)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                last = self.last_byte
            now = time.monotonic()
            if (last is None or now - last >= QUIET_S) and now - since_s >= QUIET_S:
                return last if last is not None and last >= since_s else None
            time.sleep(0.02)
        raise TimeoutError('no quiet on the line')

    def text(self):
        with self.lock:
            return '\n'.join(self.screen.display)

    def close(self):
        self.process.kill()
        self.process.wait(5)
        self.stop.set()
        self.thread.join(2)
        os.close(self.master)
        os.close(self.slave)


def wait_text(line, text, timeout=120):
    deadline = time.monotonic() + timeout
    while text not in line.text():
        if time.monotonic() > deadline:
            raise TimeoutError(f'{text!r} never showed:\n{line.text()}')
        time.sleep(0.02)


def figure(line, start_s, start_mark, what):
    last = line.quiet(start_s)
    # No byte after the event: the answer was all there before it.
    return {'what': what, 's': 0.0 if last is None else last - start_s,
            'bytes': line.mark() - start_mark}


def keys(line, data, times, gap_s=0.05):
    """`times` keys, one every gap_s, taking turns when `data` is a list; answers when
    the last was sent."""
    last = None
    for n in range(times):
        line.send(data[n % len(data)] if isinstance(data, list) else data)
        last = time.monotonic()
        time.sleep(gap_s)
    return last


def thirty(line, data, what):
    """Sends `data` 30 times as keys and answers the figure of `what`: the lag after the
    last one, and the bytes."""
    m = line.mark()
    return figure(line, keys(line, data, 30), m, what)


def run_ours(binary, baud, answer):
    cwd = tempfile.mkdtemp(prefix='zentrel-slow-')
    line = Line([binary], cwd, baud, pty_harness.ANSWERS.get(answer))
    out = {}
    try:
        wait_text(line, 'Enter', timeout=300)
        out['first frame'] = figure(line, line.t_spawn, 0, 'first frame')
        line.send(b'\r')
        wait_text(line, 'Setup Menu', timeout=300)
        line.quiet(time.monotonic())
        out['30 menu moves'] = thirty(line, MOVES, '30 menu moves')
        m, t = line.mark(), time.monotonic()
        line.send(b'd')
        wait_text(line, 'Directories', timeout=300)
        out['dialog opened'] = figure(line, t, m, 'dialog opened')
        out['30 typed chars'] = thirty(line, b'a', '30 typed chars')
    finally:
        line.close()
        shutil.rmtree(cwd, ignore_errors=True)
    return out


def run_peer(program, baud):
    cwd = tempfile.mkdtemp(prefix='zentrel-slow-')
    out = {}
    line = Line(run.menu_args(program), cwd, baud, None)
    try:
        wait_text(line, 'Quit setup', timeout=300)
        out['first frame'] = figure(line, line.t_spawn, 0, 'first frame')
        out['30 menu moves'] = thirty(line, MOVES, '30 menu moves')
    finally:
        line.close()
    line = Line(run.inputbox_args(program), cwd, baud, None)
    try:
        wait_text(line, 'Userfiles', timeout=300)
        line.quiet(time.monotonic())
        out['30 typed chars'] = thirty(line, b'a', '30 typed chars')
    finally:
        line.close()
        shutil.rmtree(cwd, ignore_errors=True)
    return out


ROWS = ['first frame', '30 menu moves', '30 typed chars', 'dialog opened']


def fmt(values, key, digits):
    v = [x[key] for x in values if x and x.get(key) is not None]
    if not v:
        return '-'
    m = statistics.median(v)
    return f'{m:.{digits}f}' if min(v) == max(v) else f'{m:.{digits}f} [{min(v):.{digits}f}-{max(v):.{digits}f}]'


def table(results, bauds, answers):
    cols = [f'ours, {a} answer' if a != 'none' else 'ours, no answer' for a in answers]
    cols += ['dialog', 'whiptail']
    lines = []
    for baud in bauds:
        lines.append(f'### {baud} baud')
        lines.append('')
        lines.append('| | ' + ' | '.join(cols) + ' |')
        lines.append('|---|' + '---:|' * len(cols))
        for row in ROWS:
            cells = []
            for who in [f'ours-{a}' for a in answers] + ['dialog', 'whiptail']:
                runs = [r.get(row) for r in results.get(f'{who}@{baud}', [])]
                s, b = fmt(runs, 's', 2), fmt(runs, 'bytes', 0)
                cells.append('-' if s == '-' and b == '-' else f'{s} s, {b} B')
            lines.append(f'| {row} | ' + ' | '.join(cells) + ' |')
        lines.append('')
    return '\n'.join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('binary')
    ap.add_argument('--baud', type=int, action='append', choices=sorted(SPEEDS))
    ap.add_argument('--answer', action='append', choices=['xterm', 'tmux', 'none'])
    ap.add_argument('--runs', type=int, default=1)
    ap.add_argument('--no-peers', action='store_true', help='only zentrel-setup')
    ap.add_argument('--json', metavar='FILE')
    ap.add_argument('--markdown', metavar='FILE')
    opt = ap.parse_args()
    bauds = opt.baud or [2400, 9600, 115200]
    answers = opt.answer or ['xterm', 'tmux', 'none']
    binary = os.path.abspath(opt.binary)
    results = {}
    for rep in range(opt.runs):
        for baud in bauds:
            for answer in answers:
                print(f'run {rep + 1}: ours at {baud} baud, {answer} answer', file=sys.stderr, flush=True)
                results.setdefault(f'ours-{answer}@{baud}', []).append(run_ours(binary, baud, answer))
            for peer in ([] if opt.no_peers else ['dialog', 'whiptail']):
                print(f'run {rep + 1}: {peer} at {baud} baud', file=sys.stderr, flush=True)
                results.setdefault(f'{peer}@{baud}', []).append(run_peer(peer, baud))
    text = table(results, bauds, answers)
    session.write_results(text, results, opt.markdown, opt.json)


if __name__ == '__main__':
    main()
