"""The lower bound of the bytes any program needs to turn one terminal screen into another,
over the screens of the tests' terminal model (tests/e2e/pty_harness.py: pyte with the
repeat sequence and xterm's bright colours).

    python3 bench/bound.py show FILE ...        feed the files, print the screen
    python3 bench/bound.py cost FILE ... LAST   cells changed by LAST and its bound
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'e2e'))
import pty_harness  # noqa: E402

pyte = pty_harness.pyte

# DEC special graphics: the characters a terminal shows for the bytes of the set.
LINE_DRAWING = {
    '`': '\u25c6', 'a': '\u2592', 'f': '\u00b0', 'g': '\u00b1', 'j': '\u2518',
    'k': '\u2510', 'l': '\u250c', 'm': '\u2514', 'n': '\u253c', 'o': '\u23ba',
    'p': '\u23bb', 'q': '\u2500', 'r': '\u23bc', 's': '\u23bd', 't': '\u251c',
    'u': '\u2524', 'v': '\u2534', 'w': '\u252c', 'x': '\u2502', 'y': '\u2264',
    'z': '\u2265', '{': '\u03c0', '|': '\u2260', '}': '\u00a3', '~': '\u00b7'}
BOX = set(LINE_DRAWING.values())          # shown with 1 byte in line-drawing mode

BOLD, DIM, ITALIC, UNDERLINE, BLINK, REVERSE, HIDDEN, CROSSED = (1 << n for n in range(8))
FLAG_ON = {1: BOLD, 2: DIM, 3: ITALIC, 4: UNDERLINE, 5: BLINK, 7: REVERSE, 8: HIDDEN,
           9: CROSSED}
FLAG_OFF = {22: BOLD | DIM, 23: ITALIC, 24: UNDERLINE, 25: BLINK, 27: REVERSE, 28: HIDDEN,
            29: CROSSED}
DEFAULT = -1                              # the terminal's default colour


class Screen(pty_harness.Screen if pyte else object):
    """The tests' screen model, keeping a colour of 38;5;n or 38;2;r;g;b as it was sent:
    pyte keeps only its RGB value, and colour 16 of the cube is the RGB value of palette
    entry 0 (231 that of 15, 196 of 9, ...), which a theme changes and the cube keeps, so
    the two are different colours and their sequences cost what was sent."""

    def select_graphic_rendition(self, *attrs):
        run, i = [], 0
        while i < len(attrs):
            a = attrs[i]
            if a in (38, 48) and attrs[i + 1:i + 2] == (5,) and i + 2 < len(attrs):
                colour, width = f'index:{attrs[i + 2]}', 3
            elif a in (38, 48) and attrs[i + 1:i + 2] == (2,) and i + 4 < len(attrs):
                colour, width = 'rgb:' + ''.join(f'{v:02x}' for v in attrs[i + 2:i + 5]), 5
            else:
                run.append(a)
                i += 1
                continue
            if run:
                super().select_graphic_rendition(*run)
                run = []
            key = 'fg' if a == 38 else 'bg'
            self.cursor.attrs = self.cursor.attrs._replace(**{key: colour})
            i += width
        if run:
            super().select_graphic_rendition(*run)


def colour_index(colour):
    """A colour of the screen model as a palette index, ('rgb', r, g, b) for a 24-bit
    colour, DEFAULT for the default."""
    if colour.startswith('index:'):
        return int(colour[6:])
    if colour.startswith('rgb:'):
        return ('rgb',) + tuple(int(colour[n:n + 2], 16) for n in (4, 6, 8))
    index = pty_harness.palette_index(colour)
    return DEFAULT if index is None else index


def rendition(char):
    """(foreground, background, flags) of a pyte character or of the cursor's attributes."""
    flags = ((BOLD if char.bold else 0) | (ITALIC if char.italics else 0)
             | (UNDERLINE if char.underscore else 0) | (CROSSED if char.strikethrough else 0)
             | (REVERSE if char.reverse else 0))
    return colour_index(char.fg), colour_index(char.bg), flags


class Snapshot:
    """What a screen shows and the state the next bytes start from: cells as (character,
    rendition), the cursor (a column equal to cols: waiting past the last column), the
    current rendition, whether the line-drawing set is in use, whether the cursor shows."""

    def __init__(self, screen):
        self.cols, self.rows = screen.columns, screen.lines
        self.cells = [[(screen.buffer[y][x].data or ' ', rendition(screen.buffer[y][x]))
                       for x in range(self.cols)] for y in range(self.rows)]
        self.y, self.x = screen.cursor.y, screen.cursor.x
        self.rend = rendition(screen.cursor.attrs)
        charset = screen.g1_charset if screen.charset else screen.g0_charset
        self.drawing = charset is pyte.charsets.VT100_MAP
        self.cursor_shown = not screen.cursor.hidden

    def text(self):
        return [''.join(c[0] for c in row).rstrip() for row in self.cells]

    def cursor(self):
        """(row, column) of the cursor, 0-based, or None while it is hidden."""
        return (self.y, min(self.x, self.cols - 1)) if self.cursor_shown else None


def new_screen(cols=80, rows=25):
    """A screen of the tests' model and the byte stream that feeds it."""
    screen = Screen(cols, rows)
    return screen, pty_harness.ByteStream(screen)


# --- what a cell looks like ---------------------------------------------------

def look(cell):
    """(character, foreground, background, flags) as the cell is seen.  Reverse video
    with two known colours is the swapped pair; a blank shows no foreground (None:
    any will do) and of the flags only underline, crossed-out and reverse."""
    ch, (fg, bg, flags) = cell
    if flags & HIDDEN:
        ch, flags = ' ', flags & ~HIDDEN
    if flags & REVERSE and fg != DEFAULT and bg != DEFAULT:
        fg, bg, flags = bg, fg, flags & ~REVERSE
    if ch == ' ':
        flags &= UNDERLINE | CROSSED | REVERSE
        if not flags:
            fg = None
    return ch, fg, bg, flags


def _digits(n):
    return len(str(n))


def _colour(c, base):
    """SGR parameter for colour c (base 30: foreground, 40: background)."""
    if c == DEFAULT:
        return str(base + 9)
    if isinstance(c, tuple):
        return f'{base + 8};2;{c[1]};{c[2]};{c[3]}'
    if c < 8:
        return str(base + c)
    if c < 16:
        return str(base + 60 + c - 8)
    return f'{base + 8};5;{c}'


def sgr_bytes(have, want):
    """Bytes of the shortest SGR sequence from rendition have (fg, bg, flags) to want,
    where want's foreground None means any: the change alone, or a reset and what
    want needs on top of it.  0 when nothing needs changing."""
    hfg, hbg, hfl = have
    wfg, wbg, wfl = want
    change = []
    if wfg is not None and wfg != hfg:
        change.append(_colour(wfg, 30))
    if wbg != hbg:
        change.append(_colour(wbg, 40))
    change += [str(code) for code, bit in FLAG_ON.items() if wfl & bit and not hfl & bit]
    change += sorted({str(code) for code, bits in FLAG_OFF.items()
                      for bit in (b for b in FLAG_ON.values() if b & bits)
                      if hfl & bit and not wfl & bit})
    if not change:
        return 0
    # after the reset (an empty first parameter) only what is not the default
    fresh = [_colour(c, base) for c, base in ((wfg, 30), (wbg, 40)) if c not in (None, DEFAULT)]
    fresh += [str(code) for code, bit in FLAG_ON.items() if wfl & bit]
    reset = ';' + ';'.join(fresh) if fresh else ''
    return 3 + min(len(';'.join(change)), len(reset))


def move_bytes(frm, to, cols):
    """Bytes of the shortest cursor move from frm to to, both (row, column); a column
    equal to cols is the cursor waiting past the last column, from where the next
    character goes to the start of the next row without any move."""
    fy, fx = frm
    ty, tx = to
    if fx >= cols:
        if (ty, tx) == (fy + 1, 0):
            return 0
        fx = cols - 1
    if (fy, fx) == (ty, tx):
        return 0
    num = lambda n: 0 if n == 1 else _digits(n)        # CSI n X, n = 1 left out
    ways = [3 + (0 if ty == 0 else _digits(ty + 1))    # CUP: CSI row ; col H
            + (0 if tx == 0 else 1 + _digits(tx + 1))]
    if fy == ty:
        ways.append(3 + num(abs(tx - fx)))              # CUF / CUB
        ways.append(3 + num(tx + 1))                    # CHA
        if tx == 0:
            ways.append(1)                              # CR
        if tx == fx - 1:
            ways.append(1)                              # BS
    if fx == tx:
        ways.append(3 + num(abs(ty - fy)))              # CUU / CUD
        ways.append(3 + num(ty + 1))                    # VPA
        if ty == fy + 1:
            ways.append(1)                              # LF
    if tx == 0 and ty == fy + 1:
        ways.append(2)                                  # CR LF
    return min(ways)


def update_cost(before, after, packed=True, one_byte=False, line_drawing=False):
    """(cells changed, lower bound in bytes) to turn Snapshot before into Snapshot after.

    The bound writes every changed cell row by row, left to right: a cursor move to
    each stretch of changes (gaps of unchanged cells are written over when that is
    cheaper than the move past them), the SGR changes between cells, and each
    character in UTF-8.  Packed, it may also send a run of one character as the
    character and CSI n b, blanks that end a stretch as CSI n X (the cursor stays),
    and a box character as 1 byte in the line-drawing set (ESC ( 0 and ESC ( B, 3
    bytes, to go in and out).  It ends with the cursor where after shows it.  It is a
    bound of this writer's kind, not of every writer: one that leaves the cursor or
    the colours where the next change needs them, or scrolls, can do better.

    With one_byte, packed repeats only characters of one byte and leaves the
    line-drawing set out: what every terminal that repeats at all can take.  With
    line_drawing too, the line-drawing set is back in (its characters are one byte, so
    they repeat): what a terminal proven to draw that set right in UTF-8 can take."""
    drawing_set = packed and (not one_byte or line_drawing)
    pos = (before.y, before.x)
    rend = before.rend
    drawing = before.drawing
    total = changed = 0
    cols = after.cols

    def char_bytes(ch):
        return 1 if drawing_set and ch in BOX else len(ch.encode())

    def attrs(cell):                      # the rendition a look asks for
        return cell[1], cell[2], cell[3]

    for y in range(after.rows):
        old = [look(c) for c in before.cells[y]]
        new = [look(c) for c in after.cells[y]]
        diff = [x for x in range(cols) if old[x] != new[x]]
        changed += len(diff)
        if not diff:
            continue
        stretches = [[diff[0], diff[0] + 1]]
        for x in diff[1:]:
            end = stretches[-1][1]
            skip = 3 + (_digits(x - end) if x - end > 1 else 0)
            skip += sgr_bytes(attrs(new[end - 1]), attrs(new[x]))
            through, r = 0, attrs(new[end - 1])
            for g in range(end, x + 1):
                through += sgr_bytes(r, attrs(new[g]))
                r = _settle(r, attrs(new[g]))
                if g < x:
                    through += char_bytes(new[g][0])
            if through <= skip:
                stretches[-1][1] = x + 1
            else:
                stretches.append([x, x + 1])
        for start, end in stretches:
            total += move_bytes(pos, (y, start), cols)
            x = start
            while x < end:
                k = 1
                while x + k < end and new[x + k] == new[x]:
                    k += 1
                ch = new[x][0]
                total += sgr_bytes(rend, attrs(new[x]))
                rend = _settle(rend, attrs(new[x]))
                if drawing_set and ch in BOX:
                    if not drawing:
                        total, drawing = total + 3, True
                elif drawing and ch in LINE_DRAWING:
                    total, drawing = total + 3, False
                size = char_bytes(ch)
                cost, pos = k * size, (y, x + k)
                if packed and k > 1 and (size == 1 or not one_byte):
                    cost = min(cost, size + 3 + (_digits(k - 1) if k > 2 else 0))
                if packed and ch == ' ' and not new[x][3] and x + k == end:
                    erase = 3 + (_digits(k) if k > 1 else 0)
                    if erase < cost:
                        cost, pos = erase, (y, x)
                total += cost
                x += k
    target = after.cursor()
    if target:
        total += move_bytes(pos, target, cols)
    if before.cursor_shown != after.cursor_shown:
        total += 6                        # CSI ? 25 h / l
    return changed, total


def _settle(have, want):
    """The rendition after switching from have to want (a foreground of None keeps
    what was there)."""
    return (have[0] if want[0] is None else want[0], want[1], want[2])


def main(argv):
    if len(argv) < 2 or argv[0] not in ('show', 'cost'):
        sys.exit(__doc__)
    blobs = [open(name, 'rb').read() for name in argv[1:]]
    screen, stream = new_screen()
    for b in blobs[:-1]:
        stream.feed(b)
    before = Snapshot(screen)
    stream.feed(blobs[-1])
    after = Snapshot(screen)
    if argv[0] == 'show':
        for n, line in enumerate(after.text(), 1):
            print(f'{n:2}|{line}')
        print('cursor (row, column, 1-based):',
              after.cursor() and tuple(v + 1 for v in after.cursor()))
    else:
        cells, plain = update_cost(before, after, packed=False)
        _, one_byte = update_cost(before, after, one_byte=True)
        _, one_byte_ld = update_cost(before, after, one_byte=True, line_drawing=True)
        _, bound = update_cost(before, after, packed=True)
        print(f'bytes {len(blobs[-1])}  cells {cells}  bound {bound}  (one-byte repeats '
              f'{one_byte}, with the line-drawing set {one_byte_ld}, unpacked {plain})')


if __name__ == '__main__':
    main(sys.argv[1:])
