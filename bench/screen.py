"""The benchmark's terminal screen: what an xterm-256color terminal shows after a
program's bytes, and a lower bound of the bytes any program needs to turn one
screen into another.

The model knows what ncurses, slang and zentrel-setup send to xterm-256color:
C0 controls, the CSI cursor moves, erase / insert / delete (ED EL ECH ICH DCH IL
DL SU SD), scroll regions, SGR with 16 and 256 colours, the repeat sequence
CSI n b, insert mode, cursor save / restore, the alternate screen, cursor
visibility, G0 / G1 with the DEC line-drawing set (ESC ( 0, SO, SI) and UTF-8;
OSC, DCS, APC, PM and SOS strings are skipped.  Characters are taken as one
cell wide.  Standard library only.

    python3 bench/screen.py show FILE ...     feed the files, print the screen
    python3 bench/screen.py cost FILE ... LAST   cells changed by LAST and its bound
"""
import codecs
import sys

# DEC special graphics: the byte a terminal shows as each character.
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
PLAIN = (DEFAULT, DEFAULT, 0)             # rendition: (foreground, background, flags)


class Screen:
    def __init__(self, cols=80, rows=25):
        self.cols, self.rows = cols, rows
        self.reset()

    def reset(self):
        self.decoder = codecs.getincrementaldecoder('utf-8')('replace')
        self.cells = [self._blank_row(PLAIN) for _ in range(self.rows)]
        self.saved_main = None            # the main screen while the alternate one shows
        self.x = self.y = 0
        self.pending_wrap = False         # the cursor sits past the last column
        self.rend = PLAIN
        self.charsets = ['B', 'B']        # G0, G1
        self.shift = 0                    # 0: G0 in use, 1: G1 (after SO)
        self.top, self.bottom = 0, self.rows - 1
        self.insert_mode = False
        self.cursor_shown = True
        self.last_char = None
        self.saved_cursor = (0, 0, PLAIN, ['B', 'B'], 0, False)
        self.mode, self.pending = 'text', ''

    def copy(self):
        other = Screen.__new__(Screen)
        other.__dict__.update(self.__dict__)
        other.cells = [list(r) for r in self.cells]
        other.saved_main = self.saved_main and [list(r) for r in self.saved_main]
        other.charsets = list(self.charsets)
        other.decoder = codecs.getincrementaldecoder('utf-8')('replace')
        other.decoder.setstate(self.decoder.getstate())
        return other

    def _blank_row(self, rend):
        return [(' ', (DEFAULT, rend[1], 0))] * self.cols

    def _blank(self):                     # what erasing leaves: the background only
        return (' ', (DEFAULT, self.rend[1], 0))

    # --- input ---
    def feed(self, data):
        for ch in self.decoder.decode(bytes(data)):
            self._take(ch)

    def _take(self, ch):
        mode = self.mode
        if mode == 'text':
            if ch == '\x1b':
                self.mode, self.pending = 'escape', ''
            elif ch < ' ' or ch == '\x7f':
                self._control(ch)
            else:
                self._draw(ch)
        elif mode == 'escape':
            if ch == '[':
                self.mode, self.pending = 'csi', ''
            elif ch in ']P_^X':
                self.mode, self.pending = 'string', ''
            elif ch in '()':
                self.mode, self.pending = 'charset', ch
            elif ch in ' #%*+-./':
                self.mode = 'skip-one'
            else:
                self.mode = 'text'
                self._escape(ch)
        elif mode == 'csi':
            if ch == '\x1b':
                self.mode, self.pending = 'escape', ''
            elif '@' <= ch <= '~':
                self.mode = 'text'
                self._csi(self.pending, ch)
            elif ch < ' ':
                self._control(ch)         # a control inside a sequence acts at once
            else:
                self.pending += ch
        elif mode == 'charset':
            self.charsets[0 if self.pending == '(' else 1] = ch
            self.mode = 'text'
        elif mode == 'skip-one':
            self.mode = 'text'
        elif mode == 'string':            # until BEL or ESC \
            if ch == '\x07' or (ch == '\\' and self.pending == '\x1b'):
                self.mode = 'text'
            self.pending = ch

    def _draw(self, ch):
        if self.charsets[self.shift] == '0':
            ch = LINE_DRAWING.get(ch, ch)
        if self.pending_wrap:
            self.x, self.pending_wrap = 0, False
            self._line_feed()
        row = self.cells[self.y]
        if self.insert_mode:
            row.insert(self.x, None)
            row.pop()
        row[self.x] = (ch, self.rend)
        self.last_char = ch
        if self.x + 1 >= self.cols:
            self.pending_wrap = True
        else:
            self.x += 1

    def _line_feed(self):
        if self.y == self.bottom:
            self._scroll(self.top, self.bottom, 1)
        elif self.y + 1 < self.rows:
            self.y += 1

    def _scroll(self, top, bottom, n):    # n > 0: the lines move up
        for _ in range(min(abs(n), bottom - top + 1)):
            if n > 0:
                self.cells.pop(top)
                self.cells.insert(bottom, self._blank_row(self.rend))
            else:
                self.cells.pop(bottom)
                self.cells.insert(top, self._blank_row(self.rend))

    def _erase(self, y, x0, x1):
        self.cells[y][x0:x1] = [self._blank()] * max(0, x1 - x0)

    def _control(self, ch):
        if ch == '\r':
            self.x, self.pending_wrap = 0, False
        elif ch in '\n\x0b\x0c':
            self.pending_wrap = False
            self._line_feed()
        elif ch == '\b':
            self.x, self.pending_wrap = max(0, self.x - 1), False
        elif ch == '\t':
            self.x = min(self.cols - 1, self.x // 8 * 8 + 8)
        elif ch == '\x0e':
            self.shift = 1
        elif ch == '\x0f':
            self.shift = 0

    def _save(self):
        self.saved_cursor = (self.x, self.y, self.rend, list(self.charsets), self.shift,
                             self.pending_wrap)

    def _restore(self):
        x, y, self.rend, charsets, self.shift, self.pending_wrap = self.saved_cursor
        self.x, self.y, self.charsets = min(x, self.cols - 1), min(y, self.rows - 1), list(charsets)

    def _escape(self, ch):
        if ch == '7':
            self._save()
        elif ch == '8':
            self._restore()
        elif ch == 'D':
            self._line_feed()
        elif ch == 'E':
            self.x = 0
            self._line_feed()
        elif ch == 'M':
            if self.y == self.top:
                self._scroll(self.top, self.bottom, -1)
            elif self.y > 0:
                self.y -= 1
        elif ch == 'c':
            self.reset()

    def _csi(self, text, final):
        lead = text[:1] if text[:1] in '?<=>' else ''
        body = text[len(lead):]
        if body and not body[-1].isdigit() and body[-1] != ';':
            return                        # an intermediate byte: not one we model
        try:
            p = [int(v) if v else 0 for v in body.replace(':', ';').split(';')] if body else []
        except ValueError:
            return
        if lead == '?':
            if final in 'hl':
                for m in p:
                    if m == 25:
                        self.cursor_shown = final == 'h'
                    elif m in (47, 1047, 1049):
                        self._alternate(final == 'h', m == 1049)
            return
        if lead:
            return
        n = max(1, p[0]) if p else 1
        arg = lambda i, default=1: p[i] if len(p) > i and p[i] else default
        if final in 'ABCDEFGHadef`':
            self.pending_wrap = False
        if final == 'A':
            self.y = max(self.top if self.y >= self.top else 0, self.y - n)
        elif final in 'Be':
            self.y = min(self.bottom if self.y <= self.bottom else self.rows - 1, self.y + n)
        elif final in 'Ca':
            self.x = min(self.cols - 1, self.x + n)
        elif final == 'D':
            self.x = max(0, self.x - n)
        elif final == 'E':
            self.x, self.y = 0, min(self.rows - 1, self.y + n)
        elif final == 'F':
            self.x, self.y = 0, max(0, self.y - n)
        elif final in 'G`':
            self.x = min(self.cols - 1, n - 1)
        elif final == 'd':
            self.y = min(self.rows - 1, n - 1)
        elif final in 'Hf':
            self.y, self.x = min(self.rows - 1, arg(0) - 1), min(self.cols - 1, arg(1) - 1)
        elif final == 'J':
            how = p[0] if p else 0
            if how == 0:
                self._erase(self.y, self.x, self.cols)
                lines = range(self.y + 1, self.rows)
            elif how == 1:
                self._erase(self.y, 0, self.x + 1)
                lines = range(self.y)
            else:
                lines = range(self.rows)
            for y in lines:
                self._erase(y, 0, self.cols)
        elif final == 'K':
            how = p[0] if p else 0
            span = [(self.x, self.cols), (0, self.x + 1), (0, self.cols)][min(how, 2)]
            self._erase(self.y, *span)
        elif final == 'X':
            self._erase(self.y, self.x, min(self.cols, self.x + n))
        elif final == '@':
            row = self.cells[self.y]
            row[self.x:self.x] = [self._blank()] * n
            del row[self.cols:]
        elif final == 'P':
            row = self.cells[self.y]
            del row[self.x:self.x + n]
            row.extend([self._blank()] * (self.cols - len(row)))
        elif final in 'LM':
            if self.top <= self.y <= self.bottom:
                self._scroll(self.y, self.bottom, n if final == 'M' else -n)
                self.x = 0
        elif final == 'S':
            self._scroll(self.top, self.bottom, n)
        elif final == 'T':
            self._scroll(self.top, self.bottom, -n)
        elif final == 'r':
            top, bottom = arg(0) - 1, arg(1, self.rows) - 1
            if top < bottom < self.rows:
                self.top, self.bottom = top, bottom
                self.x = self.y = 0
        elif final == 'b':
            if self.last_char is not None:
                for _ in range(n):
                    self._draw_shown(self.last_char)
        elif final == 'm':
            self._sgr(p or [0])
        elif final in 'hl':
            if 4 in p:
                self.insert_mode = final == 'h'
        elif final == 's':
            self._save()
        elif final == 'u':
            self._restore()

    def _draw_shown(self, ch):            # a character already mapped through the charset
        charset = self.charsets[self.shift]
        self.charsets[self.shift] = 'B'
        self._draw(ch)
        self.charsets[self.shift] = charset

    def _sgr(self, p):
        fg, bg, flags = self.rend
        i = 0
        while i < len(p):
            c = p[i]
            if c == 0:
                fg, bg, flags = PLAIN
            elif c in FLAG_ON:
                flags |= FLAG_ON[c]
            elif c in FLAG_OFF:
                flags &= ~FLAG_OFF[c]
            elif 30 <= c <= 37:
                fg = c - 30
            elif 90 <= c <= 97:
                fg = c - 90 + 8
            elif 40 <= c <= 47:
                bg = c - 40
            elif 100 <= c <= 107:
                bg = c - 100 + 8
            elif c == 39:
                fg = DEFAULT
            elif c == 49:
                bg = DEFAULT
            elif c in (38, 48) and i + 1 < len(p):
                if p[i + 1] == 5 and i + 2 < len(p):
                    if c == 38:
                        fg = p[i + 2]
                    else:
                        bg = p[i + 2]
                    i += 2
                elif p[i + 1] == 2:
                    i += 4                # direct colour: not used by these programs
            i += 1
        self.rend = (fg, bg, flags)

    def _alternate(self, on, with_cursor):
        if on and with_cursor:
            self._save()
        if on and self.saved_main is None:
            self.saved_main = self.cells
            self.cells = [self._blank_row(PLAIN) for _ in range(self.rows)]
        elif not on and self.saved_main is not None:
            self.cells, self.saved_main = self.saved_main, None
        if not on and with_cursor:
            self._restore()

    # --- output ---
    def text(self):
        return [''.join(c[0] for c in row).rstrip() for row in self.cells]

    def cursor(self):
        """(row, column) of the cursor, 0-based, or None while it is hidden."""
        return (self.y, self.x) if self.cursor_shown else None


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


def update_cost(before, after, packed=True):
    """(cells changed, lower bound in bytes) to turn Screen before into Screen after.

    The bound writes every changed cell row by row, left to right: a cursor move to
    each stretch of changes (gaps of unchanged cells are written over when that is
    cheaper than the move past them), the SGR changes between cells, and each
    character in UTF-8.  Packed, it may also send a run of one character as the
    character and CSI n b, blanks that end a stretch as CSI n X (the cursor stays),
    and a box character as 1 byte in the line-drawing set (ESC ( 0 and ESC ( B, 3
    bytes, to go in and out).  It ends with the cursor where after shows it.  It is a
    bound of this writer's kind, not of every writer: one that leaves the cursor or
    the colours where the next change needs them, or scrolls, can do better."""
    pos = (before.y, before.cols if before.pending_wrap else before.x)
    rend = before.rend
    rend = (rend[0], rend[1], rend[2] & ~HIDDEN)
    drawing = before.charsets[before.shift] == '0'
    total = changed = 0
    cols = after.cols

    def char_bytes(ch):
        return 1 if packed and ch in BOX else len(ch.encode())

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
                if packed and ch in BOX:
                    if not drawing:
                        total, drawing = total + 3, True
                elif drawing and ch in LINE_DRAWING:
                    total, drawing = total + 3, False
                size = char_bytes(ch)
                cost, pos = k * size, (y, x + k)
                if packed and k > 1:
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
    before = Screen()
    for b in blobs[:-1]:
        before.feed(b)
    after = before.copy()
    after.feed(blobs[-1])
    if argv[0] == 'show':
        for n, line in enumerate(after.text(), 1):
            print(f'{n:2}|{line}')
        print('cursor (row, column, 1-based):',
              after.cursor() and tuple(v + 1 for v in after.cursor()))
    else:
        cells, plain = update_cost(before, after, packed=False)
        _, bound = update_cost(before, after, packed=True)
        print(f'bytes {len(blobs[-1])}  cells {cells}  bound {bound}  (unpacked {plain})')


if __name__ == '__main__':
    main(sys.argv[1:])
