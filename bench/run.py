#!/usr/bin/env python3
"""Benchmark of zentrel-setup in a pseudo-terminal against dialog and whiptail.

    bench/run.py [--runs 5] [--dump DIR] [--json FILE] [--markdown FILE]
                 PATH/TO/zentrel-setup

Every run starts a program in a fresh pty of 80 x 25 (TERM=xterm-256color,
LANG=C.UTF-8) in a fresh temporary directory, drives it with keys and records,
for each interaction, the bytes written to the terminal and the time to the
last byte of the answer; then the cells that the interaction changed on the
screen and the lower bound of bytes for that change (bench/bound.py, with erases
and repeats of one-byte characters). The pty answers the program's questions as
xterm does (--answer to change it), so the program repeats what xterm can. Idle steps record the CPU (utime+stime of /proc/PID/stat, and the
kernel's run time in ns) and the context switches (voluntary + involuntary of
/proc/PID/status) over 5 s.  Each repetition runs our program, then dialog,
then whiptail on the closest interaction, so that the machine's drift hits
all of them alike.  The table shows the median of the runs with [min-max].

The pty is the tests' harness (tests/e2e/pty_harness.py) driven by the script of
bench/session.py; the screen is the tests' terminal model (pyte) and the bound is
bench/bound.py.
"""
import argparse, datetime, json, os, platform, shutil, statistics, subprocess
import sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bound, session

WAIT = 'wait-quiet 300 3'      # an answer is complete after 300 ms of silence
IDLE_S = 5

# Our program: the credit box, the main menu, the directories dialog, the BBS
# dialog, the exit prompt.  Each 'mark' starts the segment of one interaction.
OURS_SCRIPT = f"""
{WAIT}
mark credit-close
send Enter
{WAIT}
mark menu-move
send Down
{WAIT}
mark menu-idle
idle {IDLE_S}
mark dialog-open
send D
{WAIT}
mark field-move
send Down
{WAIT}
mark type-first
send x
{WAIT}
mark type-next
send y
{WAIT}
mark dialog-idle
idle {IDLE_S}
mark dialog-close
send Esc
{WAIT}
mark bbs-open
send B
{WAIT}
mark toggle
send Space
{WAIT}
mark bbs-close
send Esc
{WAIT}
mark exit-prompt
send Q
{WAIT}
mark leave
send Esc
expect-exit 5
"""

MENU_ITEMS = ['Zentrel Start / End', 'Directories / path', 'Errorlevels', 'BBS specifics',
              'Quit setup']
PATHS = [('USERS.BBS Path', r'C:\RA\MSGBASE' '\\'), ('RA TextFile Path', r'C:\RA\TEXTFILES' '\\'),
         ('RA logfile', r'C:\RA\RA.LOG'), ('Mailer', r'C:\FD\FD.EXE')]
SWITCHES = ['Ask for Voice Phone', 'Ask for Birth Date', 'Show LOGO.ASC',
            'Log activity in FrontDoor(tm) format']


def menu_args(prog):
    args = [prog, '--menu', 'Zentrel v3.04 Setup Menu', '15', '50', '5']
    for n, item in enumerate(MENU_ITEMS, 1):
        args += [str(n), item]
    return args


def form_args():
    args = ['dialog', '--form', 'Directories/Path', '14', '72', '4']
    for n, (label, value) in enumerate(PATHS, 1):
        args += [label, str(n), '2', value, str(n), '24', '40', '40']
    return args


def checklist_args(prog):
    args = [prog, '--checklist', 'BBS Setup', '14', '60', '4']
    for n, item in enumerate(SWITCHES, 1):
        args += [str(n), item, 'off']
    return args


def inputbox_args(prog='whiptail'):
    # The entry of an inputbox is the box's width less 4: 40 cells, like our fields.
    return [prog, '--inputbox', 'Drive/Path of RA Userfiles', '8', '44', PATHS[0][1]]


MENU_SCRIPT = f"""
{WAIT}
mark menu-move
send Down
{WAIT}
mark menu-idle
idle {IDLE_S}
mark leave
send Enter
expect-exit 5
"""

FORM_SCRIPT = f"""
{WAIT}
mark field-move
send Down
{WAIT}
mark type-next
send x
{WAIT}
mark dialog-idle
idle {IDLE_S}
mark leave
send Enter
expect-exit 5
"""

# whiptail has no form: typing and waiting in an inputbox.
INPUTBOX_SCRIPT = f"""
{WAIT}
mark type-next
send x
{WAIT}
mark dialog-idle
idle {IDLE_S}
mark leave
send Enter
expect-exit 5
"""

CHECKLIST_SCRIPT = f"""
{WAIT}
mark toggle
send Space
{WAIT}
mark leave
send Enter
expect-exit 5
"""

# What our screen shows after each step, so that a changed key or dialog is noticed.
OURS_EXPECT = {'start': 'ZENTREL v3.04', 'credit-close': 'Setup Menu',
               'dialog-open': 'Directories/Path', 'type-next': 'XY',
               'dialog-close': 'Setup Menu', 'bbs-open': 'BBS Setup', 'toggle': '[X] Ask for Voice',
               'bbs-close': 'Setup Menu', 'exit-prompt': 'Do you want to save changes?',
               'leave': 'Exit from Setup'}

# The rows of the table: (segment, what it is, closest peer interaction).
ROWS = [
    ('start', 'start-up to first frame (credit box)', 'first frame of --menu'),
    ('credit-close', 'credit box closed (Enter): main menu', None),
    ('menu-move', 'main-menu highlight move (Down)', '--menu Down'),
    ('dialog-open', 'directories dialog opened (D)', None),
    ('field-move', 'focus to next field (Down)', 'dialog --form Down (whiptail has no form)'),
    ('type-first', 'first typed character (replaces the path)', '--form / --inputbox typing'),
    ('type-next', 'next typed character', '--form / --inputbox typing'),
    ('dialog-close', 'dialog closed (Esc): main menu back', None),
    ('bbs-open', 'BBS dialog opened (B)', None),
    ('toggle', 'check box toggled (Space)', '--checklist Space'),
    ('bbs-close', 'BBS dialog closed (Esc)', None),
    ('exit-prompt', 'exit prompt (Q)', None),
]
# Our segment -> the peer segment it is compared with.
PEER_SEGMENT = {'start': 'start', 'menu-move': 'menu-move', 'field-move': 'field-move',
                'type-first': 'type-next', 'type-next': 'type-next', 'toggle': 'toggle'}
IDLE_ROWS = [('menu-idle', 'idle 5 s in the main menu', '--menu'),
             ('dialog-idle', 'idle 5 s in the directories dialog', '--form / --inputbox')]


def screen_costs(segments, cols, rows, line_drawing=False):
    """For each segment: (cells changed, packed lower bound, screen text), the screen
    before being what all earlier segments left; with line_drawing, the bound of a terminal
    that takes the line-drawing set in UTF-8 (the answers of xterm and tmux)."""
    out = {}
    shown, stream = bound.new_screen(cols, rows)
    before = bound.Snapshot(shown)
    for seg in segments:
        # Each screen the interaction left standing for the user to see is a change of its
        # own: the bound is the sum of theirs (with one screen, that of the whole change).
        least, start, first = 0, 0, before
        for end in seg.shown + [len(seg.data)]:
            stream.feed(seg.data[start:end])
            step = bound.Snapshot(shown)
            least += bound.update_cost(first, step, one_byte=True, line_drawing=line_drawing)[1]
            start, first = end, step
        after = first
        cells = bound.update_cost(before, after, one_byte=True, line_drawing=line_drawing)[0]
        out[seg.name] = (cells, least, '\n'.join(after.text()))
        before = after
    return out


def one_run(argv, script, opt, dump_dir, expect={}):
    workdir = tempfile.mkdtemp(prefix='zentrel-bench-')
    try:
        run = session.Session(argv, cwd=workdir, cols=opt.cols, rows=opt.rows,
                              answers=session.ANSWERS.get(opt.answer))
        result = run.run(session.parse_script(script))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    costs = screen_costs(run.segments, opt.cols, opt.rows, opt.answer in ('xterm', 'tmux'))
    segs = {}
    for seg in run.segments:
        cells, bound, text = costs[seg.name]
        notes = list(seg.notes)
        if expect.get(seg.name) and expect[seg.name] not in text:
            notes.append(f'screen lacks {expect[seg.name]!r}')
        segs[seg.name] = {'bytes': len(seg.data), 'ms': seg.ms(), 'cells': cells,
                          'bound': bound, 'notes': '; '.join(notes) or None}
        if seg.idle:
            st = seg.idle
            segs[seg.name].update(idle_s=st['seconds'], ticks=st['ticks'],
                                  switches=st['switches'],
                                  cpu_ns_pct=100 * st['run_ns'] / 1e9 / st['seconds'])
    segs['start'].update(ms=result['startup_ms'], bytes=result['startup_bytes'])
    if dump_dir:
        os.makedirs(dump_dir, exist_ok=True)
        for i, seg in enumerate(run.segments):
            with open(os.path.join(dump_dir, f'{i:02d}-{seg.name}.bin'), 'wb') as f:
                f.write(seg.data)
    return {'argv': argv, 'peak_rss_kb': result['peak_rss_kb'],
            'exit_status': result['exit_status'], 'segments': segs}


def build_setupterm_frame():
    """bench/setupterm_frame.c built in a temporary directory: the start-up floor of a C
    program that loads the terminal's entry and writes one frame; None without a compiler."""
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(tempfile.mkdtemp(prefix='zentrel-bench-c-'), 'setupterm_frame')
    built = subprocess.run(['cc', '-O2', '-o', out, os.path.join(here, 'setupterm_frame.c'), '-ltinfo'],
                           capture_output=True, text=True)
    return out if built.returncode == 0 else None


SETUPTERM_FRAME = None


def scenarios(ours):
    """(program, scenario, argv, script) in the order of one repetition."""
    floor_c = [('floor', 'setupterm', [SETUPTERM_FRAME], 'expect-exit 5'),
               ('floor', 'setupterm-ask', [SETUPTERM_FRAME, '--ask'], 'expect-exit 5')] if SETUPTERM_FRAME else []
    return floor_c + [
        ('ours', 'session', [ours], OURS_SCRIPT),
        ('dialog', 'menu', menu_args('dialog'), MENU_SCRIPT),
        ('whiptail', 'menu', menu_args('whiptail'), MENU_SCRIPT),
        # The floor of any start-up: spawning a program that writes one byte and ends.
        ('floor', 'printf', ['printf', 'x'], 'expect-exit 5'),
        ('dialog', 'form', form_args(), FORM_SCRIPT),
        ('whiptail', 'inputbox', inputbox_args(), INPUTBOX_SCRIPT),
        ('dialog', 'checklist', checklist_args('dialog'), CHECKLIST_SCRIPT),
        ('whiptail', 'checklist', checklist_args('whiptail'), CHECKLIST_SCRIPT),
    ]


# Which peer scenario answers for each segment.
PEER_SCENARIO = {
    'dialog': {'start': 'menu', 'menu-move': 'menu', 'menu-idle': 'menu', 'field-move': 'form',
               'type-next': 'form', 'dialog-idle': 'form', 'toggle': 'checklist'},
    'whiptail': {'start': 'menu', 'menu-move': 'menu', 'menu-idle': 'menu',
                 'type-next': 'inputbox', 'dialog-idle': 'inputbox',
                 'toggle': 'checklist'},
}


# -- figures -------------------------------------------------------------

def stats(values):
    v = [x for x in values if isinstance(x, (int, float))]
    if not v:
        return None
    return {'median': statistics.median(v), 'min': min(v), 'max': max(v), 'n': len(v)}


def fmt(s, digits=0):
    if s is None:
        return '-'
    f = (lambda x: f'{x:.{digits}f}')
    if s['min'] == s['max']:
        return f(s['median'])
    return f"{f(s['median'])} [{f(s['min'])}-{f(s['max'])}]"


def collect(runs, program, scenario, segment, key):
    return stats([r['segments'].get(segment, {}).get(key) for r in runs
                  if r['program'] == program and r['scenario'] == scenario])


def peer_figure(runs, peer, segment, key):
    scen = PEER_SCENARIO[peer].get(PEER_SEGMENT.get(segment, segment))
    if scen is None:
        return None
    return collect(runs, peer, scen, PEER_SEGMENT.get(segment, segment), key)


def ratio(a, b):
    if not a or not b or not b['median']:
        return '-'
    return f"{a['median'] / b['median']:.2f}"


def peak_rss(runs, program):
    """VmHWM per repetition: the largest of the program's runs in it."""
    per = {}
    for r in runs:
        if r['program'] == program and r['peak_rss_kb']:
            per[r['rep']] = max(per.get(r['rep'], 0), r['peak_rss_kb'])
    return stats(list(per.values()))


def tables(runs, n):
    lines = []
    ours = lambda seg, key: collect(runs, 'ours', 'session', seg, key)
    lines.append(f'Median of {n} runs, [min-max] where they differ. Bytes: written to the terminal; '
                 'ms: from the key to the last byte of the answer (start-up: from the spawn); '
                 'cells: cells changed on the screen; bound: lower bound of bytes for that change '
                 '(bench/bound.py, erases and repeats of one-byte characters).')
    lines.append('')
    lines.append('| interaction | ours bytes | ours ms | cells | bound | ours/bound '
                 '| dialog bytes | dialog ms | d. cells | d. bound '
                 '| whiptail bytes | whiptail ms | w. cells | w. bound | ours/better peer |')
    lines.append('|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|')
    for seg, what, closest in ROWS:
        b, ms, cells, bound = (ours(seg, k) for k in ('bytes', 'ms', 'cells', 'bound'))
        row = [what, fmt(b), fmt(ms, 1), fmt(cells), fmt(bound), ratio(b, bound)]
        peers = []
        for peer in ('dialog', 'whiptail'):
            pb = peer_figure(runs, peer, seg, 'bytes')
            row += [fmt(pb), fmt(peer_figure(runs, peer, seg, 'ms'), 1),
                    fmt(peer_figure(runs, peer, seg, 'cells')),
                    fmt(peer_figure(runs, peer, seg, 'bound'))]
            if pb:
                peers.append(pb)
        best = min(peers, key=lambda s: s['median']) if peers else None
        row.append(ratio(b, best))
        lines.append('| ' + ' | '.join(row) + ' |')
    lines.append('')
    lines.append('Closest peer interactions: ' + '; '.join(
        f'{what.split(" (")[0]}: {closest}' for seg, what, closest in ROWS if closest) + '.')
    lines.append('')
    floor = collect(runs, 'floor', 'printf', 'start', 'ms')
    if floor:
        lines.append(f'Start-up floor: spawning `printf x` in the same pty, interleaved: '
                     f'{fmt(floor, 1)} ms.')
        lines.append('')
    floor_c = collect(runs, 'floor', 'setupterm', 'start', 'ms')
    if floor_c:
        lines.append(f'A C program that calls setupterm and writes one frame '
                     f'(bench/setupterm_frame.c), same pty, interleaved: {fmt(floor_c, 2)} ms.')
    floor_ask = collect(runs, 'floor', 'setupterm-ask', 'start', 'ms')
    if floor_ask:
        lines.append(f'The same C program asking who the terminal is first and drawing once the '
                     f'answer is in (`--ask`), as ours does: {fmt(floor_ask, 2)} ms.')
        lines.append('')
    lines.append('| idle | ours CPU % | ours ticks | ours wake-ups | ours bytes '
                 '| dialog CPU % | dialog wake-ups | whiptail CPU % | whiptail wake-ups |')
    lines.append('|---|---:|---:|---:|---:|---:|---:|---:|---:|')
    for seg, what, closest in IDLE_ROWS:
        row = [what + f' (peers: {closest})', fmt(ours(seg, 'cpu_ns_pct'), 3),
               fmt(ours(seg, 'ticks')), fmt(ours(seg, 'switches')), fmt(ours(seg, 'bytes'))]
        for peer in ('dialog', 'whiptail'):
            row += [fmt(peer_figure(runs, peer, seg, 'cpu_ns_pct'), 3),
                    fmt(peer_figure(runs, peer, seg, 'switches'))]
        lines.append('| ' + ' | '.join(row) + ' |')
    lines.append('')
    lines.append('CPU %: kernel run time (schedstat) over the 5 s; ticks: utime+stime of '
                 '/proc/PID/stat over the same 5 s (1 tick = 10 ms); wake-ups: voluntary + '
                 'involuntary context switches in the 5 s.')
    lines.append('')
    lines.append('| peak resident memory (VmHWM) | kB |')
    lines.append('|---|---:|')
    lines.append(f"| ours (whole session) | {fmt(peak_rss(runs, 'ours'))} |")
    for peer in ('dialog', 'whiptail'):
        lines.append(f'| {peer} (largest of its runs in a repetition) | {fmt(peak_rss(runs, peer))} |')
    lines.append('')
    lines += targets(runs)
    notes = sorted({f"{r['program']} {r['scenario']} [{name}]: {s['notes']}"
                    for r in runs for name, s in r['segments'].items() if s.get('notes')})
    bad = sorted({f"{r['program']} {r['scenario']}: exit status {r['exit_status']}"
                  for r in runs if r['exit_status'] != 0})
    if notes or bad:
        lines.append('')
        lines += [f'- note: {x}' for x in bad + notes]
    return '\n'.join(lines)


def targets(runs):
    """The project's targets, each with its figures and whether it is met."""
    ours = lambda seg, key: collect(runs, 'ours', 'session', seg, key)
    med = lambda s: None if s is None else s['median']
    out = ['Targets:', '']
    def line(ok, text):
        out.append(f"- {'met' if ok else 'MISSED' if ok is not None else 'not measured'}: {text}")
    for seg, what, _ in IDLE_ROWS:
        cpu, ticks, wake = ours(seg, 'cpu_ns_pct'), ours(seg, 'ticks'), ours(seg, 'switches')
        ok = None if cpu is None else (wake['max'] == 0 and ticks['max'] == 0)
        line(ok, f"{what}: no CPU and no wake-up (CPU {fmt(cpu, 3)} %, ticks {fmt(ticks)}, "
                 f"wake-ups {fmt(wake)})")
    for seg, what, _ in ROWS:
        b, bound = med(ours(seg, 'bytes')), med(ours(seg, 'bound'))
        if seg == 'start':
            if b and bound:
                line(b <= 1.1 * bound, f'{what}: {b:g} bytes, {b / bound:.2f} x its lower bound '
                                       f'{bound:g} (at most 1.1 x: it carries the modes too)')
            continue
        if not b:
            line(None, f'{what}: no output')
            continue
        text = f'{what}: {b:g} bytes, {b / bound:.2f} x its lower bound {bound:g}'
        peers = {p: med(peer_figure(runs, p, seg, 'bytes')) for p in ('dialog', 'whiptail')}
        peers = {p: v for p, v in peers.items() if v}
        ok = b <= bound
        if peers:
            p, v = min(peers.items(), key=lambda kv: kv[1])
            text += f'; better peer {p} {v:g} bytes ({b / v:.2f} x)'
            ok = ok and b <= v
        line(ok, text)
    t, d = med(ours('start', 'ms')), med(peer_figure(runs, 'dialog', 'start', 'ms'))
    line(None if t is None or d is None else t <= d,
         f'start-up to first frame no slower than dialog: ours {t} ms, dialog {d} ms')
    c = med(collect(runs, 'floor', 'setupterm', 'start', 'ms'))
    line(None if t is None or c is None else t <= 1.2 * c,
         f'start-up to first frame at most 1.2 x the C program that calls setupterm and writes '
         f'one frame: ours {t} ms, C {c} ms' + (f' ({t / c:.2f} x)' if t and c else ''))
    a = med(collect(runs, 'floor', 'setupterm-ask', 'start', 'ms'))
    line(None if t is None or a is None else t <= 1.2 * a,
         f'start-up to first frame at most 1.2 x that C program asking first and waiting for the '
         f'answer, as ours does: ours {t} ms, C {a} ms' + (f' ({t / a:.2f} x)' if t and a else ''))
    o, d = med(peak_rss(runs, 'ours')), med(peak_rss(runs, 'dialog'))
    line(None if o is None or d is None else o <= 0.8 * d,
         f"peak resident memory at most 0.8 x dialog's: ours {o} kB, dialog {d} kB"
         + (f' ({o / d:.2f} x)' if o and d else ''))
    return out


def machine():
    model = '?'
    try:
        with open('/proc/cpuinfo') as f:
            model = next((l.split(':', 1)[1].strip() for l in f if l.startswith('model name')), '?')
    except OSError:
        pass
    version = lambda prog: subprocess.run(
        ['dpkg-query', '-W', '-f', '${Version}', prog], capture_output=True, text=True).stdout
    return (f"{datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC; "
            f"nproc {os.cpu_count()}; {' '.join(platform.uname())}; cpu: {model}; "
            f"dialog {version('dialog') or '?'}, whiptail {version('whiptail') or '?'}")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('binary', help='path of zentrel-setup')
    ap.add_argument('--runs', type=int, default=5)
    ap.add_argument('--tools', help=argparse.SUPPRESS)     # of old command lines; unused
    ap.add_argument('--answer', choices=['xterm', 'tmux', 'none'], default='xterm',
                    help="how the pty answers the program's questions (default: as xterm)")
    ap.add_argument('--cols', type=int, default=80)
    ap.add_argument('--rows', type=int, default=25)
    ap.add_argument('--dump', metavar='DIR', help='keep the bytes of every segment of every run')
    ap.add_argument('--json', metavar='FILE', help='write every run\'s figures as JSON')
    ap.add_argument('--markdown', metavar='FILE', help='also write the tables to FILE')
    ap.add_argument('--from-json', metavar='FILE',
                    help='print the tables of an earlier --json FILE; run nothing')
    ap.add_argument('--only', choices=['ours', 'dialog', 'whiptail', 'floor'], action='append',
                    help='run only these programs (repeatable)')
    opt = ap.parse_args()
    binary = os.path.abspath(opt.binary)
    if opt.from_json:
        with open(opt.from_json) as f:
            runs = json.load(f)
        print(tables(runs, max(r['rep'] for r in runs)))
        return
    if not os.access(binary, os.X_OK):
        ap.error(f'{binary} is not an executable')
    for peer in ('dialog', 'whiptail'):
        if not shutil.which(peer) and (not opt.only or peer in opt.only):
            sys.exit(f'{peer} is missing: apt-get install -y dialog whiptail')
    global SETUPTERM_FRAME
    if not opt.only or 'floor' in opt.only:
        SETUPTERM_FRAME = build_setupterm_frame()
    runs = []
    for rep in range(1, opt.runs + 1):
        for program, scenario, argv, script in scenarios(binary):
            if opt.only and program not in opt.only:
                continue
            print(f'run {rep}/{opt.runs}: {program} {scenario}', file=sys.stderr, flush=True)
            dump = opt.dump and os.path.join(opt.dump, f'run{rep}', f'{program}-{scenario}')
            r = one_run(argv, script, opt, dump, OURS_EXPECT if program == 'ours' else {})
            r.update(program=program, scenario=scenario, rep=rep)
            runs.append(r)
    text = f'Machine: {machine()}\n\nProgram: {binary}\n\n' + tables(runs, opt.runs)
    session.write_results(text, runs, opt.markdown, opt.json)


if __name__ == '__main__':
    main()
