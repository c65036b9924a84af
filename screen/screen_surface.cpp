/*
 * Turns writes at 1-based positions into stores in a linked cell buffer. PutText, PutChars and
 * PutAttrs all let Place do the bounds arithmetic, so their loops need no checks of their own;
 * until Link supplies a buffer they store nothing. SetClip and ResetClip keep the rectangle here
 * and also hand it to the platform as its text window, and the cursor methods work from that
 * window, not from the stored clip.
 */
#include "screen/screen_surface.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/platform.h"
#include "screen/display_info.h"

namespace zentrel {

namespace {
constexpr std::size_t kMaxText = 255;
}  // namespace

void ScreenSurface::Link(int width, Cell* buffer, int cells) {
  width_ = width;
  buffer_ = buffer;
  // A null buffer counts as zero cells, so BufferRows() is 0 as well.
  cells_ = buffer ? cells : 0;
}

void ScreenSurface::GetClip(int& x1, int& y1, int& x2, int& y2) const {
  x1 = clip_x1_;
  y1 = clip_y1_;
  x2 = clip_x2_;
  y2 = clip_y2_;
}

// Example: with the clip (11, 5)-(50, 10) active, a 10-character run at (35, 1) starts at
// absolute (45, 5) and is cut to 50 - 45 + 1 = 6 cells.
bool ScreenSurface::Place(int x, int y, int length, Cell*& first, int& count, int& skip) const {
  if (buffer_ == nullptr || width_ <= 0 || length <= 0) return false;
  // Widened before the addition, so positions near the int limits cannot overflow.
  long long ax = clip_active_ ? static_cast<long long>(x) + clip_x1_ - 1 : x;
  const long long ay = clip_active_ ? static_cast<long long>(y) + clip_y1_ - 1 : y;
  long long n = length;
  if (clip_active_) {
    if (ay > clip_y2_) return false;
    // A start right of the clip makes n zero or negative, which the next test rejects.
    n = std::min(n, clip_x2_ - ax + 1);
  }
  if (n <= 0 || ay < 1 || ay > BufferRows() || ax > width_) return false;
  long long dropped = 0;
  if (ax < 1) {  // nothing lands left of the first column
    // Without a clip, x = -2 drops 1 - (-2) = 3 characters; callers step over them by skip, so the
    // fourth lands in column 1.
    dropped = 1 - ax;
    n -= dropped;
    ax = 1;
    if (n <= 0) return false;
  }
  const long long index = (ay - 1) * width_ + (ax - 1);
  // The limit is the end of the buffer, not of the row, which lets unclipped text run on. In 80 x
  // 25 cells a start at (75, 25) has index 1994, leaving 2000 - 1994 = 6.
  n = std::min(n, cells_ - index);
  if (n <= 0) return false;
  first = buffer_ + index;
  count = static_cast<int>(n);
  skip = static_cast<int>(dropped);
  return true;
}

void ScreenSurface::PutText(int x, int y, uint8_t attr, const std::string& text) {
  Cell* cell = nullptr;
  int count = 0, skip = 0;
  const int length = static_cast<int>(std::min(text.size(), kMaxText));
  if (!Place(x, y, length, cell, count, skip)) return;
  const char* ch = text.data() + skip;
  for (int i = 0; i < count; ++i, ++cell) {
    cell->ch = static_cast<uint8_t>(ch[i]);
    cell->attr = attr;
  }
}

void ScreenSurface::PutChars(int x, int y, const std::string& text) {
  Cell* cell = nullptr;
  int count = 0, skip = 0;
  const int length = static_cast<int>(std::min(text.size(), kMaxText));
  if (!Place(x, y, length, cell, count, skip)) return;
  const char* ch = text.data() + skip;
  for (int i = 0; i < count; ++i, ++cell) cell->ch = static_cast<uint8_t>(ch[i]);
}

void ScreenSurface::ConsoleWrite(const std::string& text) { Sys().ConsoleWrite(text); }

void ScreenSurface::GotoXY(int x, int y) {
  int ox1, oy1, ox2, oy2;
  Sys().GetTextWindow(ox1, oy1, ox2, oy2);
  if (x < 1 || y < 1) return;
  // In a window starting at column 11, x = 5 becomes 5 + 11 - 1 = 15; WhereX undoes this.
  const long long ax = static_cast<long long>(x) + ox1 - 1;
  const long long ay = static_cast<long long>(y) + oy1 - 1;
  if (ax > ox2 || ay > oy2) return;
  Sys().SetCursorPosition(static_cast<int>(ax), static_cast<int>(ay));
}

int ScreenSurface::WhereX() const {
  int ox1, oy1, ox2, oy2, column, row;
  uint8_t start, end;
  Sys().GetTextWindow(ox1, oy1, ox2, oy2);
  Sys().GetCursor(column, row, start, end);
  return column - ox1 + 1;
}

int ScreenSurface::WhereY() const {
  int ox1, oy1, ox2, oy2, column, row;
  uint8_t start, end;
  Sys().GetTextWindow(ox1, oy1, ox2, oy2);
  Sys().GetCursor(column, row, start, end);
  return row - oy1 + 1;
}

void ScreenSurface::SetClip(int x1, int y1, int x2, int y2) {
  clip_x1_ = x1;
  clip_y1_ = y1;
  clip_x2_ = x2;
  clip_y2_ = y2;
  clip_active_ = true;
  Sys().SetTextWindow(x1, y1, x2, y2);
}

void ScreenSurface::ResetClip() {
  clip_x1_ = 1;
  clip_y1_ = 1;
  clip_x2_ = Display().Columns();
  clip_y2_ = Display().Rows();
  // The rectangle stays stored, so a later SetClipActive(true) clips to the whole display.
  clip_active_ = false;
  Sys().SetTextWindow(1, 1, clip_x2_, clip_y2_);
}

void ScreenSurface::PutAttrs(int x, int y, uint8_t attr, int count) {
  Cell* cell = nullptr;
  int n = 0, skip = 0;
  // The skip is not needed here, as each cell gets the same attribute.
  if (!Place(x, y, count, cell, n, skip)) return;
  for (int i = 0; i < n; ++i, ++cell) cell->attr = attr;
}

void ScreenSurface::MoveFromScreen(const Cell* source, Cell* destination, int count) {
  if (count <= 0 || source == nullptr || destination == nullptr) return;
  // memmove allows the two ranges to overlap.
  std::memmove(destination, source, static_cast<std::size_t>(count) * sizeof(Cell));
}

void ScreenSurface::MoveToScreen(const Cell* source, Cell* destination, int count) {
  if (count <= 0 || source == nullptr || destination == nullptr) return;
  std::memmove(destination, source, static_cast<std::size_t>(count) * sizeof(Cell));
}

}  // namespace zentrel
