// The ScreenWriter's buffers, cursor shape and screen copies.
#include <algorithm>

#include "platform/machine/platform.h"
#include "screen/display_info.h"
#include "screen/screen_error.h"
#include "screen/screen_writer.h"

namespace zentrel {

namespace {

constexpr uint8_t kCursorHiddenStart = 0x20;  // with end 0: the cursor is off

int Bound(int v) { return std::clamp(v, -(1 << 20), 1 << 20); }

std::size_t BytesFor(int width, int depth) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) * sizeof(Cell);
}

}  // namespace

void ScreenWriter::CreateScreen(int width, int depth, uint8_t attr) {
  if (width == 0 && depth == 0) {
    block_.Free();
    width_ = Display().Columns();
    depth_ = Display().Rows();
    follows_display_ = true;
    buffer_ = Display().VideoBuffer();
    visible_ = true;
    // A multitasker would offer a shadow buffer here; none answers on this platform, so
    // the screen writes into the display's own buffer.
    LinkSurface();
    ReadCursor();
    ResetClip();
    return;
  }
  width = std::clamp(width, 0, 255);
  depth = std::clamp(depth, 0, 255);
  const std::size_t bytes = BytesFor(width, depth);
  block_.Free();
  buffer_ = nullptr;
  if (Sys().MaxAvail() < bytes) ScreenError(kScreenNoMemory);
  width_ = width;
  depth_ = depth;
  follows_display_ = false;
  visible_ = false;
  block_ = Sys().Allocate(bytes);
  if (!block_) ScreenError(kScreenNoMemory);
  buffer_ = block_.Cells();
  LinkSurface();
  SetClip(1, 1, width_, depth_);
  ClearScreen(attr, ' ');
  cursor_column_ = 1;
  cursor_row_ = 1;
  CursorUnderline();
}

ScreenWriter::~ScreenWriter() = default;

// --- Cursor shape ------------------------------------------------------------------------

void ScreenWriter::ReadCursor() {
  int column = 1, row = 1;
  uint8_t start = 0, end = 0;
  Sys().GetCursor(column, row, start, end);
  cursor_column_ = column;
  cursor_row_ = row;
  // The hidden-cursor bit goes, so a hidden cursor reads as (0, 0).
  cursor_top_ = start & 0x0F;
  cursor_bottom_ = end & 0x0F;
}

void ScreenWriter::SetCursorShape(uint8_t top, uint8_t bottom) {
  if (visible_) {
    if (top == 0 && bottom == 0)
      Sys().SetCursorType(kCursorHiddenStart, 0);
    else
      Sys().SetCursorType(top, bottom);
  }
  cursor_top_ = top;
  cursor_bottom_ = bottom;
}

int ScreenWriter::CellHeight() const {
  const uint8_t kind = Display().AdapterKind();
  if (kind == kAdapterMda) return 14;
  if (!visible_ || kind == kAdapterCga || kind == kAdapterEgaColour) return 8;
  return Sys().CharacterHeight();
}

namespace {
// The presets need a cell of 3 to 16 scan lines to give lines 0-15.
int PresetHeight(int h) { return std::clamp(h, 3, 16); }
}  // namespace

void ScreenWriter::CursorHalfBlock() {
  const int h = PresetHeight(CellHeight());
  SetCursorShape(static_cast<uint8_t>(h / 2), static_cast<uint8_t>(h - 1));
}

void ScreenWriter::CursorUnderline() {
  const int h = PresetHeight(CellHeight());
  SetCursorShape(static_cast<uint8_t>(h - 3), static_cast<uint8_t>(h - 2));
}

void ScreenWriter::CursorOff() { SetCursorShape(0, 0); }

// --- Screen copies -----------------------------------------------------------------------

void ScreenWriter::Snapshot() {
  block_.Free();
  buffer_ = nullptr;
  const int width = Display().Columns();
  const int depth = Display().Rows();
  const std::size_t bytes = BytesFor(width, depth);
  if (Sys().MaxAvail() < bytes) ScreenError(kScreenNoMemory);
  width_ = width;
  depth_ = depth;
  follows_display_ = false;
  block_ = Sys().Allocate(bytes);
  if (!block_) ScreenError(kScreenNoMemory);
  buffer_ = block_.Cells();
  const bool hidden = HidePointer();
  MoveFromScreen(Display().VideoBuffer(), buffer_, width * depth);
  ReadCursor();
  LinkSurface();
  int x1, y1, x2, y2;
  Screen().GetClip(x1, y1, x2, y2);
  SetClip(x1, y1, x2, y2);
  ShowPointerIf(hidden);
}

// The part of a rectangle that lies in this writer's buffer: its columns from..to and rows
// first..last, and n, the width of the whole rectangle (the row length of a packed block).
bool ScreenWriter::RectInBuffer(int& x1, int& y1, int& x2, int& y2, RectSpan& span) const {
  x1 = Bound(x1);
  y1 = Bound(y1);
  x2 = Bound(x2);
  y2 = Bound(y2);
  span.n = x2 - x1 + 1;
  if (buffer_ == nullptr || span.n <= 0 || width_ <= 0) return false;
  span.from = std::max(x1, 1);
  span.to = std::min(x2, width_);
  span.first = std::max(y1, 1);
  span.last = std::min(y2, BufferCells() / width_);
  return span.from <= span.to;
}

// One block move per row. The block is packed: row r of the rectangle starts at cell
// (r - y1) x (x2 - x1 + 1); cells of the rectangle outside the buffer are skipped.
void ScreenWriter::SaveRect(int x1, int y1, int x2, int y2, Cell* block) {
  RectSpan s;
  if (block == nullptr || !RectInBuffer(x1, y1, x2, y2, s)) return;
  const bool hidden = HidePointer();
  for (int r = s.first; r <= s.last; ++r)
    MoveFromScreen(buffer_ + (r - 1) * width_ + (s.from - 1), block + (r - y1) * s.n + (s.from - x1),
                   s.to - s.from + 1);
  ShowPointerIf(hidden);
}

void ScreenWriter::RestoreRect(int x1, int y1, int x2, int y2, const Cell* block) {
  RectSpan s;
  if (block == nullptr || !RectInBuffer(x1, y1, x2, y2, s)) return;
  const bool hidden = HidePointer();
  for (int r = s.first; r <= s.last; ++r)
    MoveToScreen(block + (r - y1) * s.n + (s.from - x1), buffer_ + (r - 1) * width_ + (s.from - 1),
                 s.to - s.from + 1);
  ShowPointerIf(hidden);
}

void ScreenWriter::CopyRectToScreen(int x1, int y1, int x2, int y2, int toX, int toY) {
  x1 = Bound(x1);
  y1 = Bound(y1);
  x2 = std::min(Bound(x2), Width());
  y2 = std::min(Bound(y2), depth_);
  toX = Bound(toX);
  toY = Bound(toY);
  Cell* screen = Display().VideoBuffer();
  if (buffer_ == nullptr || screen == nullptr) return;
  const int columns = Display().Columns();
  const int rows = Display().Rows();
  // Source columns whose destination column lies on the display.
  const int from = std::max({x1, 1, x1 + 1 - toX});
  const int to = std::min(x2, x1 + columns - toX);
  if (from > to) return;
  const int first = std::max({y1, 1, y1 + 1 - toY});
  const int last = std::min(y2, y1 + rows - toY);
  const bool hidden = HidePointer();
  for (int r = first; r <= last; ++r) {
    const int dest_row = toY + r - y1;
    const int dest_column = toX + from - x1;
    MoveToScreen(buffer_ + (r - 1) * width_ + (from - 1),
                 screen + (dest_row - 1) * columns + (dest_column - 1), to - from + 1);
  }
  ShowPointerIf(hidden);
}

}  // namespace zentrel
