/*
 * Passes text, fills and cursor moves to the ScreenSurface that each writer owns. The text calls
 * end in WriteAt() or WritePlain(), which bound the coordinates, hide the mouse pointer if the
 * text could cover it, let the surface clip and store, and then show the pointer again. The
 * surface keeps its own copy of the buffer, width and cell count, so LinkSurface() must follow a
 * change to them. ReadCell() reads the display's memory, whichever buffer the writer itself has.
 */
#include "screen/screen_writer.h"

#include <algorithm>

#include "input/mouse_device.h"
#include "platform/machine/platform.h"
#include "screen/display_info.h"

namespace zentrel {

namespace {

constexpr std::size_t kMaxText = 255;

// Where SuspendClip found the cursor, for ResumeClip; shared by all writers.
int g_suspended_x = 1;
int g_suspended_y = 1;

// Coordinates far outside any buffer all behave alike; keeping them within a million
// cells keeps the arithmetic below free of overflow.
int Bound(long long v) { return static_cast<int>(std::clamp(v, -(1LL << 20), 1LL << 20)); }

std::string ShortString(const std::string& text) {
  return text.size() > kMaxText ? text.substr(0, kMaxText) : text;
}

// Limits the length as ShortString() does, so a column computed from it fits the text that is
// really written.
int LengthOf(const std::string& text) {
  return static_cast<int>(std::min(text.size(), kMaxText));
}

}  // namespace

std::string Replicate(int count, uint8_t ch) {
  if (count <= 0) return std::string();
  return std::string(static_cast<std::size_t>(std::min(count, 255)), static_cast<char>(ch));
}

// Foreground 15 on background 4 gives 4 * 16 + 15 = 79.
uint8_t MakeAttr(int fg, int bg) { return static_cast<uint8_t>(bg * 16 + fg); }

// Both 0x4F and 0xCF give 4, since the mask drops bit 7.
uint8_t BackgroundOf(uint8_t attr) { return static_cast<uint8_t>((attr & 0x70) >> 4); }

ScreenWriter::ScreenWriter() : surface_(std::make_unique<ScreenSurface>()) {
  // Width and buffer are still empty here, so the surface ignores writes until it is linked again
  // with real cells.
  LinkSurface();
  surface_->ResetClip();
}


int ScreenWriter::Depth() const { return follows_display_ ? Display().Rows() : depth_; }

int ScreenWriter::BufferCells() const {
  if (follows_display_) return Display().Columns() * Display().Rows();
  return width_ * depth_;
}

void ScreenWriter::LinkSurface() { surface_->Link(width_, buffer_, BufferCells()); }

// The result is meant for ShowPointerIf(), so that a pointer already hidden by someone else is not
// shown by this writer.
bool ScreenWriter::HidePointerIn(int x1, int y1, int x2, int y2) {
  if (!Mouse().PointerVisible() || !Mouse().PointerIn(x1, y1, x2, y2)) return false;
  Mouse().HidePointer();
  return true;
}

bool ScreenWriter::HidePointer() {
  if (!Mouse().PointerVisible()) return false;
  Mouse().HidePointer();
  return true;
}

void ScreenWriter::ShowPointerIf(bool hidden) {
  if (hidden) Mouse().ShowPointer();
}

// --- Text ----------------------------------------------------------------------------

void ScreenWriter::WriteAt(int x, int y, uint8_t attr, const std::string& text) {
  if (attr == 0) {
    WritePlain(x, y, text);
    return;
  }
  const std::string t = ShortString(text);
  // The pointer test needs absolute cells, while the surface gets the unshifted position and adds
  // the clip origin itself; handing it sx would shift the text twice. The inner Bound() keeps the
  // int addition in AbsoluteX() from overflowing.
  const int sx = Bound(surface_->AbsoluteX(Bound(x)));
  const int sy = Bound(surface_->AbsoluteY(Bound(y)));
  // The span tested is one column wider than the text.
  const bool hidden = HidePointerIn(sx, sy, sx + LengthOf(t), sy);
  surface_->PutText(Bound(x), Bound(y), attr, t);
  ShowPointerIf(hidden);
}

void ScreenWriter::WritePlain(int x, int y, const std::string& text) {
  const std::string t = ShortString(text);
  const int sx = Bound(surface_->AbsoluteX(Bound(x)));
  const int sy = Bound(surface_->AbsoluteY(Bound(y)));
  const bool hidden = HidePointerIn(sx, sy, sx + LengthOf(t), sy);
  surface_->PutChars(Bound(x), Bound(y), t);
  ShowPointerIf(hidden);
}

// Example: " ~E~rrorlevels " at column 10 writes " " at 10 in normal, "E" at 11 in hot
// and "rrorlevels " from 12 in normal.
void ScreenWriter::WriteHotKey(int x, int y, uint8_t hot, uint8_t normal, const std::string& text) {
  // The text is cut before the markers are taken out, so they count towards the 255 characters.
  std::string rest = ShortString(text);
  bool highlight = false;
  int column = Bound(x);
  for (;;) {
    const std::size_t marker = rest.find(static_cast<char>(hot_key_marker_));
    if (marker == std::string::npos) break;
    // A marker at index 0 writes nothing. Two in a row just flip the highlight twice, so the
    // marker character itself can't be shown.
    if (marker > 0) WriteAt(column, y, highlight ? hot : normal, rest.substr(0, marker));
    // The column advances by the characters written and not by the marker, which the next line
    // erases along with them.
    column += static_cast<int>(marker);
    rest.erase(0, marker + 1);
    highlight = !highlight;
  }
  // After an unpaired marker the whole tail is written in hot.
  WriteAt(column, y, highlight ? hot : normal, rest);
}

void ScreenWriter::WriteCentred(int y, uint8_t attr, const std::string& text) {
  const int length = LengthOf(text);
  int column;
  if (surface_->ClipActive()) {
    int x1, y1, x2, y2;
    surface_->GetClip(x1, y1, x2, y2);
    // The column is relative, because WriteAt() adds the clip origin: in a clip over columns 11 to
    // 50, ten characters start at (40 - 10) / 2 = 15, which is absolute column 25.
    column = ((x2 - x1 + 1) - length) / 2;
  } else {
    column = (Width() - length) / 2;
  }
  // A text wider than the area would start at zero or below and lose its beginning, so it starts
  // at column 1.
  if (column < 1) column = 1;
  WriteAt(column, y, attr, text);
}

void ScreenWriter::WriteCentredIn(int x1, int x2, int y, uint8_t attr, const std::string& text) {
  x1 = Bound(x1);
  x2 = Bound(x2);
  const int span = x2 - x1 + 1;
  const int length = LengthOf(text);
  // An odd space goes to the right: five characters in columns 10 to 19 start at 10 + 5 / 2 = 12,
  // with two cells free before them and three after. A text too long for the span starts at x1 and
  // is not cut at x2.
  WriteAt(length >= span ? x1 : x1 + (span - length) / 2, y, attr, text);
}

void ScreenWriter::WriteRight(int x, int y, uint8_t attr, const std::string& text) {
  // Ten characters ending at column 80 start at 80 - 10 + 1 = 71.
  int column = Bound(x) - LengthOf(text) + 1;
  if (column < 1) column = 1;
  WriteAt(column, y, attr, text);
}

// --- Rectangles ------------------------------------------------------------------------

void ScreenWriter::PaintRect(int x1, int y1, int x2, int y2, uint8_t attr) {
  x1 = Bound(x1);
  y1 = Bound(y1);
  x2 = Bound(x2);
  y2 = Bound(y2);
  // Only rows that lie in the buffer can change.
  const int oy = surface_->AbsoluteY(1);
  // Here oy is the absolute row of relative row 1. With a clip from row 5 on a 25-row buffer, the
  // relative rows inside it run from 2 - 5 = -3 to 25 - 5 + 1 = 21.
  const int first = std::max(y1, 2 - oy);
  const int last = std::min(y2, surface_->BufferRows() - oy + 1);
  // The pointer is hidden once for the whole loop, wherever it stands, instead of being tested for
  // each row.
  const bool hidden = HidePointer();
  for (int row = first; row <= last; ++row) surface_->PutAttrs(x1, row, attr, x2 - x1 + 1);
  ShowPointerIf(hidden);
}

void ScreenWriter::FillRect(int x1, int y1, int x2, int y2, uint8_t attr, uint8_t ch) {
  x1 = Bound(x1);
  y1 = Bound(y1);
  x2 = Bound(x2);
  y2 = Bound(y2);
  // Colours go first and straight to the attribute bytes, so attribute 0 is really stored here;
  // WritePlain() then adds the characters without touching them.
  PaintRect(x1, y1, x2, y2, attr);
  // Columns left of the buffer's first one take nothing, so the row text starts there.
  const int from = std::max(x1, 2 - surface_->AbsoluteX(1));
  const std::string line = Replicate(x2 - from + 1, ch);
  if (line.empty()) return;
  const int oy = surface_->AbsoluteY(1);
  const int first = std::max(y1, 2 - oy);
  const int last = std::min(y2, surface_->BufferRows() - oy + 1);
  for (int row = first; row <= last; ++row) WritePlain(from, row, line);
}

void ScreenWriter::ClearScreen(uint8_t attr, uint8_t ch) { FillRect(1, 1, Width(), Depth(), attr, ch); }

// --- Reading back --------------------------------------------------------------------

void ScreenWriter::ReadCell(int x, int y, uint8_t& attr, uint8_t& ch) const {
  const int ax = Bound(surface_->AbsoluteX(Bound(x)));
  const int ay = Bound(surface_->AbsoluteY(Bound(y)));
  const Cell* cells = Display().VideoBuffer();
  if (cells == nullptr || ax < 1 || ax > Display().Columns() || ay < 1 || ay > Display().Rows()) {
    attr = 0;
    ch = 0;
    return;
  }
  // On 80 columns, row 2 and column 3 give index 1 * 80 + 2 = 82.
  const Cell& cell = cells[(ay - 1) * Display().Columns() + (ax - 1)];
  attr = cell.attr;
  ch = cell.ch;
}

uint8_t ScreenWriter::AttrAt(int x, int y) const {
  uint8_t attr = 0, ch = 0;
  ReadCell(x, y, attr, ch);
  return attr;
}

// --- Clip window -------------------------------------------------------------------------

void ScreenWriter::SetClip(int x1, int y1, int x2, int y2) { surface_->SetClip(x1, y1, x2, y2); }

void ScreenWriter::ResetClip() { surface_->ResetClip(); }

bool ScreenWriter::SuspendClip() {
  if (!surface_->ClipActive()) return false;
  // The position is read before the text window changes, because it counts from that window.
  // Another suspend before ResumeClip() would overwrite the shared pair.
  g_suspended_x = surface_->WhereX();
  g_suspended_y = surface_->WhereY();
  surface_->SetClipActive(false);
  Sys().SetTextWindow(1, 1, Display().Columns(), Display().Rows());
  return true;
}

// Call this only after SuspendClip() returned true, since it makes the stored rectangle active
// without checking.
void ScreenWriter::ResumeClip() {
  int x1, y1, x2, y2;
  surface_->GetClip(x1, y1, x2, y2);
  surface_->SetClip(x1, y1, x2, y2);
  // The cursor goes last: its saved position counts from the window that SetClip() has just
  // restored, and SetClip() itself moves the cursor.
  surface_->GotoXY(g_suspended_x, g_suspended_y);
}

void ScreenWriter::GetClip(int& x1, int& y1, int& x2, int& y2) const { surface_->GetClip(x1, y1, x2, y2); }

bool ScreenWriter::ClipActive() const { return surface_->ClipActive(); }

// --- Cursor position -----------------------------------------------------------------

void ScreenWriter::GotoXY(int x, int y) {
  if (visible_) {
    surface_->GotoXY(x, y);
  } else {
    // Off screen the position is kept as given, with no range check or clip origin applied.
    cursor_column_ = x;
    cursor_row_ = y;
  }
}

int ScreenWriter::WhereX() const { return visible_ ? surface_->WhereX() : cursor_column_; }

int ScreenWriter::WhereY() const { return visible_ ? surface_->WhereY() : cursor_row_; }

void ScreenWriter::MoveFromScreen(const Cell* source, Cell* destination, int count) {
  surface_->MoveFromScreen(source, destination, count);
}

// Unlike the text calls, the block moves do not hide the mouse pointer, so a caller copying over
// it has to see to that.
void ScreenWriter::MoveToScreen(const Cell* source, Cell* destination, int count) {
  surface_->MoveToScreen(source, destination, count);
}

}  // namespace zentrel
