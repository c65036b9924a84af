#include "platform/terminal/output_writer.h"

#include <algorithm>

namespace zentrel {

namespace {

// Relative motions repeated one step at a time are only worth it for short distances.
constexpr int kMaxSteps = 4;

// Characters the line-drawing set shows as the normal set does on every terminal that
// draws it (the set's own letters are lower case, the backquote and "_"; some add arrows
// and a block for "+,-.0").
bool SameInLineDrawing(char c) {
  return c > ' ' && c < '_' && c != '+' && c != ',' && c != '-' && c != '.' && c != '0';
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Keeps a way of `size` bytes, made by `make` only when it is shorter than the one kept
// (or none is kept yet).
template <typename Make>
void KeepShorter(std::string& best, bool& have, std::size_t size, Make make) {
  if (!have || size < best.size()) {
    best = make();
    have = true;
  }
}

}  // namespace

OutputWriter::OutputWriter(const TerminalCaps& caps) : caps_(caps), codes_(SgrCodes::For(caps)) {
  for (std::size_t a = 0; a < 256; ++a) {
    const SgrState s = AttributeToSgr(static_cast<uint8_t>(a), caps_.colours);
    CellLook& seen = looks_by_attr_[2 * a];
    seen.fg = static_cast<int8_t>(s.fg);
    seen.bg = static_cast<int8_t>(s.bg);
    seen.rendition = static_cast<uint8_t>((s.bold ? CellLook::kBold : 0) | (s.underline ? CellLook::kUnderline : 0) |
                                          (s.reverse ? CellLook::kReverse : 0));
    // In reverse video a blank shows its foreground, which bold brightens: there its
    // background is what is not seen, and its bold is.
    CellLook& blank = looks_by_attr_[2 * a + 1];
    blank = seen;
    if (!s.underline) {
      (s.reverse ? blank.bg : blank.fg) = CellLook::kUnseen;
      if (!s.reverse) blank.rendition &= static_cast<uint8_t>(~CellLook::kBold);
    }
  }
}

void OutputWriter::ResetGlyphs() {
  glyphs_made_ = true;
  glyph_middle_dot_ = repeats_ != Repeats::kAny;
  for (Glyph& g : glyphs_) g.made = false;
  MakeGlyph(' ');
  erased_.glyph = glyphs_[' '].key;
  erased_.fg = CellLook::kUnseen;
  erased_.bg = -1;
}

void OutputWriter::MakeGlyph(uint8_t code) {
  Glyph& g = glyphs_[code];
  const TerminalGlyph sent = GlyphForTerminal(code, caps_, line_drawing_, glyph_middle_dot_);
  g.size = static_cast<uint8_t>(std::min<std::size_t>(sent.bytes.size(), sizeof g.bytes));
  std::copy_n(sent.bytes.data(), g.size, g.bytes);
  g.line_drawing = sent.line_drawing;
  g.blank = sent.blank;
  g.space = g.size == 1 && g.bytes[0] == ' ';
  g.plain_text = g.size == 1 && SameInLineDrawing(g.bytes[0]);
  // A glyph is at most 3 bytes of UTF-8: with their count and the set they make one word,
  // never 0.
  g.key = (static_cast<uint32_t>(g.size) << 24) | (g.line_drawing ? 1u << 28 : 0u);
  for (std::size_t i = 0; i < g.size; ++i) g.key |= static_cast<uint32_t>(static_cast<uint8_t>(g.bytes[i])) << (8 * i);
  g.made = true;
}

void OutputWriter::SetRepeats(Repeats repeats, TermString1 rep) {
  repeats_ = repeats;
  caps_.rep = std::move(rep);
}

void OutputWriter::SetLineDrawing(bool line_drawing, bool text_kept) {
  text_kept_ = line_drawing && text_kept;
  if (line_drawing == line_drawing_) return;
  // The glyphs are made as frames show them: at start-up the terminal's answer usually
  // comes before the first frame, and so each is made once.
  line_drawing_ = line_drawing;
  glyphs_made_ = false;
  // Cells already sent were compared by the glyphs of the other set: send them all again.
  Invalidate();
}

// The rendition to draw the frame's cell `at` with: what cannot be seen stays as the pen
// has it.
SgrState OutputWriter::TargetFor(const TerminalPen& pen, std::size_t at) const {
  const CellLook& look = looks_[at];
  SgrState s;
  s.fg = look.fg == CellLook::kUnseen ? pen.sgr.fg : look.fg;
  s.bg = look.bg == CellLook::kUnseen ? pen.sgr.bg : look.bg;
  s.bold = look.fg == CellLook::kUnseen ? pen.sgr.bold : look.Bold();
  s.underline = look.Underline();
  s.reverse = look.Reverse();
  // A blank that changes the rendition anyway takes the foreground of the next character
  // on the row along: " Zentrel" on blue is "ESC[97;44m Zentrel", not "ESC[44m ESC[97mZ...".
  if (look.fg == CellLook::kUnseen && hint_.fg >= 0 && !(s == pen.sgr)) {
    s.fg = hint_.fg;
    s.bold = hint_.Bold();
  }
  // Colours are always explicit: a blank drawn while the pen still has the terminal's
  // default foreground (at the start of a frame) takes its own, which a block cursor shows.
  if (s.fg < 0) s.fg = looks_by_attr_[2u * cells_[at].attr].fg;
  return s;
}

// --- Cursor motion ------------------------------------------------------------------

// The cheapest way along a row from a known column.
OutputWriter::Stride OutputWriter::Horizontal(int from, int to) const {
  Stride best;
  if (from == to) return best;
  bool have = false;
  auto keep = [&](const Stride& way) {
    if (!have || way.size < best.size) {
      best = way;
      have = true;
    }
  };
  const int n = to - from;
  const TermString1& steps = n > 0 ? caps_.cuf : caps_.cub;
  const std::string& step = n > 0 ? caps_.cuf1 : caps_.cub1;
  const int distance = n > 0 ? n : -n;
  if (steps) keep({false, &steps, distance, nullptr, 0, SizeOf(steps, distance)});
  if (!step.empty() && distance <= kMaxSteps)
    keep({false, nullptr, 0, &step, distance, step.size() * static_cast<std::size_t>(distance)});
  if (caps_.hpa) keep({false, &caps_.hpa, to + left_, nullptr, 0, SizeOf(caps_.hpa, to + left_)});
  const int home = ReturnColumn();
  if (from != home) {
    Stride right;
    if (to != home) {
      right = Horizontal(home, to);
      if (right.size == 0) return have ? best : Stride{};
    }
    right.by_return = true;
    right.size += caps_.cr.size();
    keep(right);
  }
  return best;
}

std::string OutputWriter::Made(const Stride& way, const std::string& vertical) const {
  // A carriage return goes first, as "CR LF" reads.
  std::string out = way.by_return ? caps_.cr : std::string();
  out += vertical;
  if (way.motion != nullptr) out += (*way.motion)(way.argument);
  if (way.step != nullptr) out += Repeat(*way.step, way.steps);
  return out;
}

// The cheapest way up or down from a known row, keeping the column.
std::string OutputWriter::Vertical(int from, int to) const {
  if (from == to) return {};
  std::string best;
  bool have = false;
  const int n = to - from;
  const TermString1& steps = n > 0 ? caps_.cud : caps_.cuu;
  const std::string& step = n > 0 ? caps_.cud1 : caps_.cuu1;
  const int distance = n > 0 ? n : -n;
  if (steps) KeepShorter(best, have, SizeOf(steps, distance), [&] { return steps(distance); });
  if (!step.empty() && distance <= kMaxSteps)
    KeepShorter(best, have, step.size() * static_cast<std::size_t>(distance), [&] { return Repeat(step, distance); });
  if (caps_.vpa) KeepShorter(best, have, SizeOf(caps_.vpa, to + top_), [&] { return caps_.vpa(to + top_); });
  return best;
}

// The ways are weighed by their lengths; only the one chosen is made, and none where only
// its length is asked for (`size`).
std::string OutputWriter::MoveBytes(const TerminalPen& pen, int row, int column, bool for_glyph,
                                    std::size_t* size) const {
  if (size != nullptr) *size = 0;
  if (Reached(pen, row, column, for_glyph)) return {};
  const int at_row = row + top_;
  const int at_column = column + left_;
  std::size_t absolute_size = SizeOf(caps_.cup, at_row, at_column);
  const bool home = at_row == 0 && at_column == 0 && !caps_.home.empty() && caps_.home.size() < absolute_size;
  if (home) absolute_size = caps_.home.size();
  auto absolute = [&]() -> std::string {
    if (size != nullptr) {
      *size = absolute_size;
      return {};
    }
    return home ? caps_.home : caps_.cup(at_row, at_column);
  };
  if (pen.row < 0) return absolute();
  std::string vertical = Vertical(pen.row, row);
  if (pen.row != row && vertical.empty()) return absolute();
  // A column waiting to wrap is not trusted for relative moves: terminals differ there.
  bool column_known = pen.column >= 0 && (pen.column < state_.columns || Wide());
  Stride way;
  if (column_known) {
    way = Horizontal(pen.column, column);
    if (pen.column != column && way.size == 0) return absolute();
  } else {
    way = Horizontal(ReturnColumn(), column);
    way.by_return = true;
    way.size += caps_.cr.size();
    if (caps_.hpa) {
      const Stride by_column{false, &caps_.hpa, at_column, nullptr, 0, SizeOf(caps_.hpa, at_column)};
      if (by_column.size < way.size) way = by_column;
    }
  }
  if (vertical.size() + way.size >= absolute_size) return absolute();
  if (size != nullptr) {
    *size = vertical.size() + way.size;
    return {};
  }
  return Made(way, vertical);
}

// Whether the pen needs no move to get there.
bool OutputWriter::Reached(const TerminalPen& pen, int row, int column, bool for_glyph) const {
  if (pen.row == row && pen.column == column) return true;
  // After the last column the next character wraps to the next line by itself.
  return for_glyph && !Wide() && pen.column == state_.columns && pen.row >= 0 && row == pen.row + 1 &&
         column == 0;
}

void OutputWriter::MoveTo(TerminalPen& pen, std::string& out, int row, int column,
                          bool for_glyph) const {
  if (!Reached(pen, row, column, for_glyph)) out += MoveBytes(pen, row, column, for_glyph);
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

void OutputWriter::PutCell(TerminalPen& pen, std::string& out, std::size_t at) const {
  const Glyph& g = glyphs_[cells_[at].ch];
  const SgrState s = TargetFor(pen, at);
  if (!(s == pen.sgr)) {
    AppendSgrChange(out, pen.sgr, s, codes_);
    pen.sgr = s;
  }
  // A space shows the same in the line-drawing set, so the set stays for it (where the set
  // is used in UTF-8, on the terminals proven to draw it right there); so does other text
  // the set leaves alone where the terminal has shown that (rxvt-unicode draws capitals in
  // it otherwise than in the normal set).
  const bool same_in_both = line_drawing_ && (g.space || (text_kept_ && !g.line_drawing && g.plain_text));
  if (g.line_drawing != pen.line_drawing && !(pen.line_drawing && same_in_both)) {
    out += g.line_drawing ? caps_.smacs : caps_.rmacs;
    pen.line_drawing = g.line_drawing;
  }
  // Most glyphs are one byte, which a string takes faster on its own.
  if (g.size == 1)
    out += g.bytes[0];
  else
    out.append(g.bytes, g.size);
  Advance(pen, 1);
}

// Blanks that end what changes on the row may be erased instead of written: "ESC [ n X"
// for the run, "ESC [ K" when the row looks like them to its end, "ESC [ J" when the rows
// below do too. The erase must give the look of the run: where the terminal erases in the
// current background (bce), a blank in any background that is not reversed or underlined;
// elsewhere (vt100, vt220, xterm-mono) only a blank in the normal rendition.
OutputWriter::Erase OutputWriter::EraseFor(int row, int x, int count, bool next_follows) {
  const std::size_t first = static_cast<std::size_t>(row * state_.columns);
  const Glyph& g = glyphs_[cells_[first + static_cast<std::size_t>(x)].ch];
  if (!g.blank) return Erase::kNone;
  const CellLook* looks = &looks_[first];
  const CellLook look = looks[x];
  if (caps_.bce ? (look.Underline() || look.Reverse()) : !(look == erased_)) return Erase::kNone;
  const std::size_t written = g.size + RunSize(g, count);
  const std::size_t ech = caps_.ech ? SizeOf(caps_.ech, count) : 0;
  if (next_follows) {
    // An erase leaves the cursor where it was: the next change needs a move past the run.
    // Worth it for long runs where nothing is repeated: "ESC [ 48 X ESC [ 48 C".
    if (!caps_.ech || ech >= written) return Erase::kNone;
    TerminalPen at;
    at.row = row;
    at.column = x;
    std::size_t move = 0;
    MoveBytes(at, row, x + count, true, &move);
    const std::size_t cost = ech + move;
    return cost < written ? Erase::kCharacters : Erase::kNone;
  }
  const int columns = state_.columns;
  bool to_line_end = !Wide();
  if (to_line_end && x + count < columns) {
    if (uniform_from_ < 0) {
      uniform_from_ = columns - 1;
      while (uniform_from_ > 0 && looks[uniform_from_ - 1] == looks[columns - 1]) --uniform_from_;
    }
    to_line_end = x + count >= uniform_from_ && looks[columns - 1] == look;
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

void OutputWriter::FindUniformTail() {
  const int columns = state_.columns;
  tail_row_ = state_.rows;
  tail_changed_ = false;
  if (caps_.ed.empty() || Tall() || Wide()) return;
  tail_look_ = looks_[static_cast<std::size_t>((state_.rows - 1) * columns)];
  for (int row = state_.rows - 1; row >= 0; --row) {
    const CellLook* looks = &looks_[static_cast<std::size_t>(row * columns)];
    const CellLook* shown = &state_.cells[static_cast<std::size_t>(row * columns)];
    bool changed = false;
    for (int x = 0; x < columns; ++x) {
      if (!(looks[x] == tail_look_)) return;
      changed = changed || !(shown[x] == tail_look_);
    }
    tail_row_ = row;
    tail_changed_ = tail_changed_ || changed;
  }
}

// `count` equal cells after the first are repeated where the terminal has shown that it
// repeats such a character and the repeat is shorter than writing them out.
bool OutputWriter::Repeated(const Glyph& g, int count, std::size_t& size) const {
  const bool repeats = g.size == 1 ? repeats_ != Repeats::kNone : repeats_ == Repeats::kAny;
  if (count <= 1 || !caps_.rep || !repeats) return false;
  size = SizeOf(caps_.rep, count - 1);
  return size < g.size * static_cast<std::size_t>(count - 1);
}

std::size_t OutputWriter::RunSize(const Glyph& g, int count) const {
  std::size_t size = 0;
  if (Repeated(g, count, size)) return size;
  return g.size * static_cast<std::size_t>(std::max(count - 1, 0));
}

void OutputWriter::AppendRun(std::string& out, const Glyph& g, int count) const {
  std::size_t size = 0;
  if (Repeated(g, count, size)) {
    out += caps_.rep(count - 1);
    return;
  }
  if (g.size == 1)
    out.append(static_cast<std::size_t>(std::max(count - 1, 0)), g.bytes[0]);
  else
    for (int i = 1; i < count; ++i) out.append(g.bytes, g.size);
}

// Rewrites the unchanged cells between the pen and `column` on its row when that is
// cheaper than moving over them: "X" then "Y" two cells on over a blank is "X Y".
void OutputWriter::FillUpTo(int row, int column) {
  TerminalPen& pen = state_.pen;
  if (pen.row != row || pen.column < 0 || pen.column >= column) return;
  std::size_t move = 0;
  MoveBytes(pen, row, column, true, &move);
  if (column - pen.column > static_cast<int>(move)) return;
  const std::size_t first = static_cast<std::size_t>(row * state_.columns);
  TerminalPen moved = pen;
  moved.column = column;
  std::string by_move;
  PutCell(moved, by_move, first + static_cast<std::size_t>(column));
  TerminalPen filled = pen;
  std::string by_fill;
  for (int x = pen.column; x <= column; ++x) PutCell(filled, by_fill, first + static_cast<std::size_t>(x));
  if (by_fill.size() > move + by_move.size()) return;
  for (int x = pen.column; x < column;) PutCell(pen, out_, first + static_cast<std::size_t>(x++));
}

void OutputWriter::DrawRow(int row) {
  TerminalPen& pen = state_.pen;
  int columns = state_.columns;
  const std::size_t first = static_cast<std::size_t>(row * columns);
  const CellLook* looks = &looks_[first];
  CellLook* shown = &state_.cells[first];
  uniform_from_ = -1;
  // With a wrap that does not wait, the bottom-right cell would scroll the screen.
  int last = (caps_.am && !caps_.xenl && !Wide() && row == state_.rows - 1 &&
              terminal_rows_ <= top_ + state_.rows)
                 ? columns - 1
                 : columns;
  // Cells are compared with what the terminal shows as they are reached: those after the
  // run being drawn are still as they were.
  auto next_changed = [&](int from) {
    for (int x = from; x < last; ++x) {
      if (!(looks[x] == shown[x])) return x;
    }
    return -1;
  };
  int x = next_changed(0);
  while (x >= 0) {
    FillUpTo(row, x);
    // The run of cells that look like this one, up to the last of them that changed.
    const std::size_t at = first + static_cast<std::size_t>(x);
    const CellLook look = looks[x];
    int end = x + 1;
    for (int y = x + 1; y < last && looks[y] == look; ++y) {
      if (!(looks[y] == shown[y])) end = y + 1;
    }
    int following = next_changed(end);
    int count = end - x;
    hint_ = CellLook{};
    for (int y = end; y < last; ++y) {
      if (looks[y].fg != CellLook::kUnseen) {
        hint_ = looks[y];
        break;
      }
    }
    const Erase erase = EraseFor(row, x, count, following == end);
    if (erase != Erase::kNone) {
      MoveTo(pen, out_, row, x, false);
      SgrState s = TargetFor(pen, at);
      AppendSgrChange(out_, pen.sgr, s, codes_);
      pen.sgr = s;
      if (erase == Erase::kCharacters) {
        out_ += caps_.ech(count);
      } else {
        // The rest of the row (and of the screen) looks like the run now.
        out_ += erase == Erase::kLine ? caps_.el : caps_.ed;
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
      PutCell(pen, out_, at);
      if (count > 1) {
        AppendRun(out_, glyphs_[cells_[at].ch], count);
        Advance(pen, count - 1);
      }
    }
    std::copy(looks + x, looks + end, shown + x);
    if (following < 0) break;
    x = following;
  }
  if (last < columns && !done_ && !(shown[last] == looks[last])) DrawCorner(row);
}

// The bottom-right cell where writing it would scroll the screen (automatic margins
// without xenl): with the margins off for it, or written one cell to the left and pushed
// into place by inserting the cell before it. A terminal that can do neither keeps it
// as it is.
void OutputWriter::DrawCorner(int row) {
  TerminalPen& pen = state_.pen;
  const int corner = state_.columns - 1;
  const std::size_t first = static_cast<std::size_t>(row * state_.columns);
  const std::size_t at = first + static_cast<std::size_t>(corner);
  CellLook* shown = &state_.cells[first];
  if (!caps_.rmam.empty() && !caps_.smam.empty()) {
    MoveTo(pen, out_, row, corner, true);
    out_ += caps_.rmam;
    PutCell(pen, out_, at);
    out_ += caps_.smam;
  } else if (corner >= 1 && (!caps_.ich1.empty() || caps_.ich || (!caps_.smir.empty() && !caps_.rmir.empty()))) {
    MoveTo(pen, out_, row, corner - 1, true);
    PutCell(pen, out_, at);
    MoveTo(pen, out_, row, corner - 1, false);
    const bool insert_mode = caps_.ich1.empty() && !caps_.ich;
    out_ += !caps_.ich1.empty() ? caps_.ich1 : caps_.ich ? caps_.ich(1) : caps_.smir;
    PutCell(pen, out_, at - 1);
    if (insert_mode) out_ += caps_.rmir;
    shown[corner - 1] = looks_[at - 1];
  } else {
    return;
  }
  shown[corner] = looks_[at];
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
  if (!glyphs_made_) ResetGlyphs();
  if (!state_.known || columns != state_.columns || rows != state_.rows) Start(columns, rows);
  const std::size_t size = static_cast<std::size_t>(columns * rows);
  if (looks_.size() != size) looks_.assign(size, CellLook{});
  cells_ = cells;
  for (std::size_t i = 0; i < size; ++i) {
    const Glyph& g = glyphs_[cells[i].ch];
    if (!g.made) MakeGlyph(cells[i].ch);
    looks_[i] = looks_by_attr_[cells[i].attr * 2u + (g.blank ? 1u : 0u)];
    looks_[i].glyph = g.key;
  }
  FindUniformTail();
  done_ = false;
  for (int row = 0; row < rows && !done_; ++row) {
    const std::size_t first = static_cast<std::size_t>(row * columns);
    if (!std::equal(looks_.begin() + static_cast<std::ptrdiff_t>(first),
                    looks_.begin() + static_cast<std::ptrdiff_t>(first + static_cast<std::size_t>(columns)),
                    state_.cells.begin() + static_cast<std::ptrdiff_t>(first))) {
      DrawRow(row);
    }
  }
  PlaceCursor(cursor);
  return out_;
}

}  // namespace zentrel
