#include "platform/terminal/output_writer.h"

#include <algorithm>

namespace zentrel {

namespace {

// Relative motions repeated one step at a time are only worth it for short distances.
constexpr int kMaxSteps = 4;

// Characters the line-drawing set shows as the normal set does on every terminal that
// draws it (the set's own letters are lower case, the backquote and "_"; some add arrows
// and a block for "+,-.0").
bool SameInLineDrawing(const std::string& bytes) {
  if (bytes.size() != 1) return false;
  const char c = bytes[0];
  return c > ' ' && c < '_' && c != '+' && c != ',' && c != '-' && c != '.' && c != '0';
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

void KeepShorter(std::string& best, std::string candidate, bool& have) {
  if (!have || candidate.size() < best.size()) {
    best = std::move(candidate);
    have = true;
  }
}

}  // namespace

OutputWriter::OutputWriter(const TerminalCaps& caps) : caps_(caps), codes_(SgrCodes::For(caps)) {
  for (int a = 0; a < 256; ++a) {
    rendition_[static_cast<std::size_t>(a)] = AttributeToSgr(static_cast<uint8_t>(a), caps_.colours);
  }
}

void OutputWriter::MakeGlyphs() {
  const bool line_drawing = line_drawing_;
  glyphs_made_ = true;
  // Each glyph's id is the lowest code sent as the same bytes in the same set. A glyph is
  // at most 3 bytes of UTF-8, so its bytes, their count and the set make one key, looked up
  // in a small open table (this runs at start-up, before the first frame).
  constexpr std::size_t kSlots = 1024;
  std::array<uint32_t, kSlots> keys{};
  std::array<int16_t, kSlots> ids{};
  for (int c = 0; c < 256; ++c) {
    Glyph& g = glyphs_[static_cast<std::size_t>(c)];
    g.sent = GlyphForTerminal(static_cast<uint8_t>(c), caps_, line_drawing, repeats_ != Repeats::kAny);
    uint32_t key = (static_cast<uint32_t>(g.sent.bytes.size()) << 24) | (g.sent.line_drawing ? 1u << 28 : 0u);
    for (std::size_t i = 0; i < g.sent.bytes.size() && i < 3; ++i)
      key |= static_cast<uint32_t>(static_cast<uint8_t>(g.sent.bytes[i])) << (8 * i);
    std::size_t slot = (key * 2654435761u) % kSlots;
    while (keys[slot] != 0 && keys[slot] != key) slot = (slot + 1) % kSlots;
    if (keys[slot] == 0) {
      keys[slot] = key;
      ids[slot] = static_cast<int16_t>(c);
    }
    g.id = ids[slot];
  }
  erased_.glyph = glyphs_[' '].id;
  erased_.fg = CellLook::kUnseen;
  erased_.bg = -1;
}

void OutputWriter::SetRepeats(Repeats repeats, TermString1 rep) {
  repeats_ = repeats;
  caps_.rep = std::move(rep);
}

void OutputWriter::SetLineDrawing(bool line_drawing, bool text_kept) {
  text_kept_ = line_drawing && text_kept;
  if (line_drawing == line_drawing_) return;
  // The glyphs are made when the next frame needs them: at start-up the terminal's answer
  // usually comes before the first frame, and so they are made once.
  line_drawing_ = line_drawing;
  glyphs_made_ = false;
  // Cells already sent were compared by the glyphs of the other set: send them all again.
  Invalidate();
}

CellLook OutputWriter::LookOf(Cell cell) const {
  const Glyph& g = glyphs_[cell.ch];
  const SgrState& s = rendition_[cell.attr];
  CellLook look;
  look.glyph = g.id;
  look.fg = static_cast<int16_t>(s.fg);
  look.bg = static_cast<int16_t>(s.bg);
  look.bold = s.bold;
  look.underline = s.underline;
  look.reverse = s.reverse;
  // In reverse video a blank shows its foreground, which bold brightens: there its
  // background is what is not seen, and its bold is.
  if (g.sent.blank && !s.underline) {
    (s.reverse ? look.bg : look.fg) = CellLook::kUnseen;
    if (!s.reverse) look.bold = false;
  }
  return look;
}

// The rendition to draw `look` with: what cannot be seen stays as the pen has it.
SgrState OutputWriter::Target(const TerminalPen& pen, const CellLook& look) const {
  SgrState s;
  s.fg = look.fg == CellLook::kUnseen ? pen.sgr.fg : look.fg;
  s.bg = look.bg == CellLook::kUnseen ? pen.sgr.bg : look.bg;
  s.bold = look.fg == CellLook::kUnseen ? pen.sgr.bold : look.bold;
  s.underline = look.underline;
  s.reverse = look.reverse;
  // A blank that changes the rendition anyway takes the foreground of the next character
  // on the row along: " Zentrel" on blue is "ESC[97;44m Zentrel", not "ESC[44m ESC[97mZ...".
  if (look.fg == CellLook::kUnseen && hint_.fg >= 0 && !(s == pen.sgr)) {
    s.fg = hint_.fg;
    s.bold = hint_.bold;
  }
  return s;
}

// Colours are always explicit: a blank drawn while the pen still has the terminal's
// default foreground (at the start of a frame) takes its own, which a block cursor shows.
SgrState OutputWriter::TargetFor(const TerminalPen& pen, const Cell& cell) const {
  SgrState s = Target(pen, LookOf(cell));
  if (s.fg < 0) s.fg = rendition_[cell.attr].fg;
  return s;
}

// --- Cursor motion ------------------------------------------------------------------

// The cheapest way along a row from a known column.
std::string OutputWriter::Horizontal(int from, int to) const {
  if (from == to) return {};
  std::string best;
  bool have = false;
  int n = to - from;
  if (n > 0) {
    if (caps_.cuf) KeepShorter(best, caps_.cuf(n), have);
    if (!caps_.cuf1.empty() && n <= kMaxSteps) KeepShorter(best, Repeat(caps_.cuf1, n), have);
  } else {
    if (caps_.cub) KeepShorter(best, caps_.cub(-n), have);
    if (!caps_.cub1.empty() && -n <= kMaxSteps) KeepShorter(best, Repeat(caps_.cub1, -n), have);
  }
  if (caps_.hpa) KeepShorter(best, caps_.hpa(to + left_), have);
  const int home = ReturnColumn();
  if (from != home) {
    std::string cr = caps_.cr;
    if (to != home) {
      std::string right = Horizontal(home, to);
      if (right.empty()) return have ? best : std::string();
      cr += right;
    }
    KeepShorter(best, cr, have);
  }
  return best;
}

// The cheapest way up or down from a known row, keeping the column.
std::string OutputWriter::Vertical(int from, int to) const {
  if (from == to) return {};
  std::string best;
  bool have = false;
  int n = to - from;
  if (n > 0) {
    if (caps_.cud) KeepShorter(best, caps_.cud(n), have);
    if (!caps_.cud1.empty() && n <= kMaxSteps) KeepShorter(best, Repeat(caps_.cud1, n), have);
  } else {
    if (caps_.cuu) KeepShorter(best, caps_.cuu(-n), have);
    if (!caps_.cuu1.empty() && -n <= kMaxSteps) KeepShorter(best, Repeat(caps_.cuu1, -n), have);
  }
  if (caps_.vpa) KeepShorter(best, caps_.vpa(to + top_), have);
  return best;
}

std::string OutputWriter::MoveBytes(const TerminalPen& pen, int row, int column,
                                    bool for_glyph) const {
  if (pen.row == row && pen.column == column) return {};
  // After the last column the next character wraps to the next line by itself.
  if (for_glyph && !Wide() && pen.column == state_.columns && pen.row >= 0 &&
      row == pen.row + 1 && column == 0) {
    return {};
  }
  std::string best = caps_.cup(row + top_, column + left_);
  if (row + top_ == 0 && column + left_ == 0 && !caps_.home.empty() &&
      caps_.home.size() < best.size()) {
    best = caps_.home;
  }
  if (pen.row < 0) return best;
  std::string vertical = Vertical(pen.row, row);
  if (pen.row != row && vertical.empty()) return best;
  // A column waiting to wrap is not trusted for relative moves: terminals differ there.
  bool column_known = pen.column >= 0 && (pen.column < state_.columns || Wide());
  std::string horizontal;
  if (column_known) {
    horizontal = Horizontal(pen.column, column);
    if (pen.column != column && horizontal.empty()) return best;
  } else {
    std::string cr = caps_.cr + Horizontal(ReturnColumn(), column);
    std::string hpa = caps_.hpa ? caps_.hpa(column + left_) : cr;
    horizontal = hpa.size() < cr.size() ? hpa : cr;
  }
  // A carriage return goes first, as "CR LF" reads.
  std::string relative = horizontal.rfind(caps_.cr, 0) == 0
                             ? caps_.cr + vertical + horizontal.substr(caps_.cr.size())
                             : vertical + horizontal;
  return relative.size() < best.size() ? relative : best;
}

void OutputWriter::MoveTo(TerminalPen& pen, std::string& out, int row, int column,
                          bool for_glyph) const {
  out += MoveBytes(pen, row, column, for_glyph);
  pen.row = row;
  pen.column = column;
}

// --- Cells --------------------------------------------------------------------------

// The pen after `count` characters written at it.
void OutputWriter::Advance(TerminalPen& pen, int count) const {
  pen.column += count;
  if (pen.column < state_.columns || Wide()) return;
  if (!caps_.am) {
    pen.column = state_.columns - 1;
  } else if (caps_.xenl) {
    pen.column = state_.columns;
  } else {
    pen.column = 0;
    pen.row += 1;
  }
}

void OutputWriter::PutCell(TerminalPen& pen, std::string& out, const Cell& cell) const {
  const TerminalGlyph& g = glyphs_[cell.ch].sent;
  SgrState s = TargetFor(pen, cell);
  out += SgrChange(pen.sgr, s, codes_);
  pen.sgr = s;
  // A space shows the same in the line-drawing set, so the set stays for it (where the set
  // is used in UTF-8, on the terminals proven to draw it right there); so does other text
  // the set leaves alone where the terminal has shown that (rxvt-unicode draws capitals in
  // it otherwise than in the normal set).
  const bool same_in_both =
      line_drawing_ && (g.bytes == " " || (text_kept_ && !g.line_drawing && SameInLineDrawing(g.bytes)));
  if (g.line_drawing != pen.line_drawing && !(pen.line_drawing && same_in_both)) {
    out += g.line_drawing ? caps_.smacs : caps_.rmacs;
    pen.line_drawing = g.line_drawing;
  }
  out += g.bytes;
  Advance(pen, 1);
}

// Blanks that end what changes on the row may be erased instead of written: "ESC [ n X"
// for the run, "ESC [ K" when the row looks like them to its end, "ESC [ J" when the rows
// below do too. The erase must give the look of the run: where the terminal erases in the
// current background (bce), a blank in any background that is not reversed or underlined;
// elsewhere (vt100, vt220, xterm-mono) only a blank in the normal rendition.
OutputWriter::Erase OutputWriter::EraseFor(const Cell* row_cells, int row, int x, int count,
                                           bool next_follows) const {
  const Cell& cell = row_cells[x];
  const TerminalGlyph& g = glyphs_[cell.ch].sent;
  if (!g.blank) return Erase::kNone;
  const CellLook look = LookOf(cell);
  if (caps_.bce ? (look.underline || look.reverse) : !(look == erased_)) return Erase::kNone;
  const std::size_t written = g.bytes.size() + RunBytes(cell, count).size();
  const std::size_t ech = caps_.ech ? caps_.ech(count).size() : 0;
  if (next_follows) {
    // An erase leaves the cursor where it was: the next change needs a move past the run.
    // Worth it for long runs where nothing is repeated: "ESC [ 48 X ESC [ 48 C".
    if (!caps_.ech || ech >= written) return Erase::kNone;
    TerminalPen at;
    at.row = row;
    at.column = x;
    const std::size_t cost = ech + MoveBytes(at, row, x + count, true).size();
    return cost < written ? Erase::kCharacters : Erase::kNone;
  }
  bool to_line_end = !Wide();
  for (int y = x + count; to_line_end && y < state_.columns; ++y) {
    to_line_end = LookOf(row_cells[y]) == look;
  }
  if (to_line_end && !caps_.ed.empty() && !Tall() && tail_row_ <= row + 1 &&
      (row + 1 == state_.rows || tail_look_ == look) &&
      (caps_.ed.size() <= written || (tail_changed_ && row + 1 < state_.rows))) {
    return Erase::kScreen;
  }
  Erase best = Erase::kNone;
  std::size_t cost = written;
  if (caps_.ech && ech <= cost) {
    best = Erase::kCharacters;
    cost = ech;
  }
  if (to_line_end && !caps_.el.empty() && caps_.el.size() <= cost) best = Erase::kLine;
  return best;
}

void OutputWriter::FindUniformTail(const Cell* cells) {
  const int columns = state_.columns;
  tail_row_ = state_.rows;
  tail_changed_ = false;
  if (caps_.ed.empty() || Tall() || Wide()) return;
  const Cell* bottom = cells + static_cast<std::ptrdiff_t>(state_.rows - 1) * columns;
  tail_look_ = LookOf(bottom[0]);
  for (int row = state_.rows - 1; row >= 0; --row) {
    const Cell* row_cells = cells + static_cast<std::ptrdiff_t>(row) * columns;
    const CellLook* shown = &state_.cells[static_cast<std::size_t>(row * columns)];
    bool changed = false;
    for (int x = 0; x < columns; ++x) {
      if (!(LookOf(row_cells[x]) == tail_look_)) return;
      changed = changed || !(shown[x] == tail_look_);
    }
    tail_row_ = row;
    tail_changed_ = tail_changed_ || changed;
  }
}

// The bytes of `count` equal cells after the first: written out or repeated
// ("x ESC [ n b") where the terminal has shown that it repeats such a character.
std::string OutputWriter::RunBytes(const Cell& cell, int count) const {
  const TerminalGlyph& g = glyphs_[cell.ch].sent;
  const bool repeats = g.bytes.size() == 1 ? repeats_ != Repeats::kNone : repeats_ == Repeats::kAny;
  if (count > 1 && caps_.rep && repeats) {
    std::string rep = caps_.rep(count - 1);
    if (rep.size() < g.bytes.size() * static_cast<std::size_t>(count - 1)) return rep;
  }
  return Repeat(g.bytes, count - 1);
}

// Rewrites the unchanged cells between the pen and `column` on its row when that is
// cheaper than moving over them: "X" then "Y" two cells on over a blank is "X Y".
void OutputWriter::FillUpTo(const Cell* row_cells, int row, int column) {
  TerminalPen& pen = state_.pen;
  if (pen.row != row || pen.column < 0 || pen.column >= column) return;
  std::string move = MoveBytes(pen, row, column, true);
  if (column - pen.column > static_cast<int>(move.size())) return;
  TerminalPen moved = pen;
  moved.column = column;
  std::string by_move = move;
  PutCell(moved, by_move, row_cells[column]);
  TerminalPen filled = pen;
  std::string by_fill;
  for (int x = pen.column; x <= column; ++x) PutCell(filled, by_fill, row_cells[x]);
  if (by_fill.size() > by_move.size()) return;
  for (int x = pen.column; x < column;) PutCell(pen, out_, row_cells[x++]);
}

void OutputWriter::DrawRow(const Cell* row_cells, int row, const std::vector<uint8_t>& changed) {
  TerminalPen& pen = state_.pen;
  int columns = state_.columns;
  // With a wrap that does not wait, the bottom-right cell would scroll the screen.
  int last = (caps_.am && !caps_.xenl && !Wide() && row == state_.rows - 1 &&
              terminal_rows_ <= top_ + state_.rows)
                 ? columns - 1
                 : columns;
  auto next_changed = [&](int from) {
    for (int x = from; x < last; ++x) {
      if (changed[static_cast<std::size_t>(x)]) return x;
    }
    return -1;
  };
  CellLook* shown = &state_.cells[static_cast<std::size_t>(row * columns)];
  int x = next_changed(0);
  while (x >= 0) {
    FillUpTo(row_cells, row, x);
    // The run of cells that look like this one, up to the last of them that changed.
    const Cell& cell = row_cells[x];
    CellLook look = LookOf(cell);
    int end = x + 1;
    for (int y = x + 1; y < last && LookOf(row_cells[y]) == look; ++y) {
      if (changed[static_cast<std::size_t>(y)]) end = y + 1;
    }
    int following = next_changed(end);
    int count = end - x;
    hint_ = CellLook{};
    for (int y = end; y < last; ++y) {
      CellLook next = LookOf(row_cells[y]);
      if (next.fg != CellLook::kUnseen) {
        hint_ = next;
        break;
      }
    }
    const Erase erase = EraseFor(row_cells, row, x, count, following == end);
    if (erase != Erase::kNone) {
      MoveTo(pen, out_, row, x, false);
      SgrState s = TargetFor(pen, cell);
      out_ += SgrChange(pen.sgr, s, codes_);
      pen.sgr = s;
      if (erase == Erase::kCharacters) {
        out_ += caps_.ech(count);
      } else {
        // The rest of the row (and of the screen) looks like the run now.
        out_ += erase == Erase::kLine ? caps_.el : caps_.ed;
        end = columns;
        const std::size_t last_cell = erase == Erase::kLine
                                          ? static_cast<std::size_t>((row + 1) * columns)
                                          : state_.cells.size();
        for (std::size_t i = static_cast<std::size_t>(row * columns + x); i < last_cell; ++i) {
          state_.cells[i] = look;
        }
        done_ = erase == Erase::kScreen;
        break;
      }
    } else {
      MoveTo(pen, out_, row, x, true);
      PutCell(pen, out_, cell);
      if (count > 1) {
        out_ += RunBytes(cell, count);
        Advance(pen, count - 1);
      }
    }
    for (int y = x; y < end; ++y) shown[y] = look;
    if (following < 0) break;
    x = following;
  }
  if (last < columns && !done_ && !(shown[last] == LookOf(row_cells[last]))) DrawCorner(row_cells, row);
}

// The bottom-right cell where writing it would scroll the screen (automatic margins
// without xenl): with the margins off for it, or written one cell to the left and pushed
// into place by inserting the cell before it. A terminal that can do neither keeps it
// as it is.
void OutputWriter::DrawCorner(const Cell* row_cells, int row) {
  TerminalPen& pen = state_.pen;
  const int corner = state_.columns - 1;
  CellLook* shown = &state_.cells[static_cast<std::size_t>(row * state_.columns)];
  if (!caps_.rmam.empty() && !caps_.smam.empty()) {
    MoveTo(pen, out_, row, corner, true);
    out_ += caps_.rmam;
    PutCell(pen, out_, row_cells[corner]);
    out_ += caps_.smam;
  } else if (corner >= 1 && (!caps_.ich1.empty() || caps_.ich || (!caps_.smir.empty() && !caps_.rmir.empty()))) {
    MoveTo(pen, out_, row, corner - 1, true);
    PutCell(pen, out_, row_cells[corner]);
    MoveTo(pen, out_, row, corner - 1, false);
    const bool insert_mode = caps_.ich1.empty() && !caps_.ich;
    out_ += !caps_.ich1.empty() ? caps_.ich1 : caps_.ich ? caps_.ich(1) : caps_.smir;
    PutCell(pen, out_, row_cells[corner - 1]);
    if (insert_mode) out_ += caps_.rmir;
    shown[corner - 1] = LookOf(row_cells[corner - 1]);
  } else {
    return;
  }
  shown[corner] = LookOf(row_cells[corner]);
  // Where the cursor is now, terminals differ: the next move is an absolute one.
  pen.row = pen.column = -1;
}

void OutputWriter::PlaceCursor(const CursorState& cursor) {
  if (cursor.Hidden()) {
    if (state_.cursor_visible != 0 && !caps_.civis.empty()) out_ += caps_.civis;
    state_.cursor_visible = 0;
    return;
  }
  int row = std::clamp(cursor.row - 1, 0, state_.rows - 1);
  int column = std::clamp(cursor.column - 1, 0, state_.columns - 1);
  MoveTo(state_.pen, out_, row, column, false);
  if (state_.cursor_visible != 1) {
    // Once the full cnorm has set the cursor up, showing it again after "ESC [ ? 25 l"
    // takes only "ESC [ ? 25 h".
    const std::string show = "\x1b[?25h";
    bool short_form = state_.cursor_shown_once && caps_.civis == "\x1b[?25l" &&
                      caps_.cnorm.size() >= show.size() &&
                      caps_.cnorm.compare(caps_.cnorm.size() - show.size(), show.size(), show) == 0;
    out_ += short_form ? show : caps_.cnorm;
    if (!short_form) state_.cursor_style = -1;  // a cnorm may reset the shape
    state_.cursor_visible = 1;
    state_.cursor_shown_once = true;
  }
  // The overwrite shape (two lines of sixteen) is thin: an underline; the insert shape a block.
  int lines = cursor.end >= cursor.start ? cursor.end - cursor.start + 1 : cursor.cell_height;
  int style = lines * 4 <= cursor.cell_height ? 1 : 0;
  const std::string& bytes = style == 1 ? caps_.cursor_underline : caps_.cursor_block;
  if (style != state_.cursor_style && !bytes.empty()) {
    out_ += bytes;
    shape_sent_ = true;
  }
  state_.cursor_style = style;
}

void OutputWriter::SetTerminalSize(int columns, int rows) {
  if (columns == terminal_columns_ && rows == terminal_rows_) return;
  terminal_columns_ = columns;
  terminal_rows_ = rows;
  Invalidate();
}

void OutputWriter::SetOrigin(int left, int top) {
  if (left == left_ && top == top_) return;
  left_ = left;
  top_ = top;
  Invalidate();
}

void OutputWriter::Start(int columns, int rows) {
  state_ = TerminalState{};
  state_.known = true;
  state_.columns = columns;
  state_.rows = rows;
  state_.cells.assign(static_cast<std::size_t>(columns * rows), CellLook{});
  out_ += caps_.sgr0;
  // The normal character set, where the reset of the rendition does not choose it.
  if (line_drawing_ && caps_.sgr0.find(caps_.rmacs) == std::string::npos) out_ += caps_.rmacs;
  if (!caps_.utf8 || line_drawing_) out_ += caps_.enacs;
  state_.pen.sgr = SgrState{};
  state_.pen.line_drawing = false;
}

std::string OutputWriter::Frame(const Cell* cells, int columns, int rows,
                                const CursorState& cursor) {
  out_.clear();
  if (columns <= 0 || rows <= 0) return out_;
  if (!glyphs_made_) MakeGlyphs();
  if (!state_.known || columns != state_.columns || rows != state_.rows) Start(columns, rows);
  std::vector<uint8_t> changed(static_cast<std::size_t>(columns));
  FindUniformTail(cells);
  done_ = false;
  for (int row = 0; row < rows && !done_; ++row) {
    const Cell* row_cells = cells + static_cast<std::ptrdiff_t>(row) * columns;
    const CellLook* shown = &state_.cells[static_cast<std::size_t>(row * columns)];
    bool any = false;
    for (int x = 0; x < columns; ++x) {
      bool c = !(LookOf(row_cells[x]) == shown[x]);
      changed[static_cast<std::size_t>(x)] = c;
      any = any || c;
    }
    if (any) DrawRow(row_cells, row, changed);
  }
  PlaceCursor(cursor);
  return out_;
}

}  // namespace zentrel
