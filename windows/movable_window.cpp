#include "windows/movable_window.h"

#include <algorithm>

#include "input/key_input.h"
#include "input/mouse_device.h"
#include "screen/box.h"
#include "screen/colour_scheme.h"
#include "screen/display_info.h"
#include "screen/screen_writer.h"
#include "screen/shadow_settings.h"
#include "windows/window_error.h"

namespace zentrel {

namespace {

// Keyboard moves measure each arrow key from this fixed point.
constexpr int kKeyOrigin = 20;

// Copies a packed block of cells into the rectangle of a buffer `width` cells wide, or
// the rectangle out of the buffer into the block.
void BlockToBuffer(const Cell* block, Cell* buffer, int width, int x1, int y1, int x2, int y2) {
  const int n = x2 - x1 + 1;
  for (int r = y1; r <= y2; ++r)
    std::copy_n(block + (r - y1) * n, n, buffer + (r - 1) * width + (x1 - 1));
}

void BufferToBlock(const Cell* buffer, int width, int x1, int y1, int x2, int y2, Cell* block) {
  const int n = x2 - x1 + 1;
  for (int r = y1; r <= y2; ++r)
    std::copy_n(buffer + (r - 1) * width + (x1 - 1), n, block + (r - y1) * n);
}

// Puts the background back on every cell of `from` that `to` does not cover: a column
// strip on the side the window left and a row strip on the edge it left.
void Uncover(ScreenWriter& background, int fx1, int fy1, int fx2, int fy2, int tx1, int ty1,
             int tx2, int ty2) {
  auto copy = [&](int x1, int y1, int x2, int y2) {
    if (x1 <= x2 && y1 <= y2) background.CopyRectToScreen(x1, y1, x2, y2, x1, y1);
  };
  if (tx1 > fx1) copy(fx1, fy1, std::min(fx2, tx1 - 1), fy2);
  if (tx2 < fx2) copy(std::max(fx1, tx2 + 1), fy1, fx2, fy2);
  if (ty1 > fy1) copy(fx1, fy1, fx2, std::min(fy2, ty1 - 1));
  if (ty2 < fy2) copy(fx1, std::max(fy1, ty2 + 1), fx2, fy2);
}

}  // namespace

void TwoToneBeep() {
  Sys().Sound(800);
  Sys().Delay(150);
  Sys().Sound(600);
  Sys().Delay(100);
  Sys().NoSound();
}

MovableWindow::MovableWindow() : move_key_(Colours().WindowMoveKey()) {
  SetMoveLimits(1, 1, Display().Columns(), Display().Rows());
}

void MovableWindow::SetMoveLimits(int min_x1, int min_y1, int max_x2, int max_y2) {
  min_x1_ = min_x1, min_y1_ = min_y1, max_x2_ = max_x2, max_y2_ = max_y2;
}

void MovableWindow::HandleEvent(KeyCode& code, int& column, int& row) {
  if (code == move_key_ && movable_) {
    MoveLoop(MoveMode::kKeyboard, column, row);
  } else if (code == kLeftClick && row == y1_ && column >= x1_ && column <= x2_) {
    if (column == x1_ + 3 && closable_) {
      Remove();
      code = kWindowClosed;
    } else if (movable_) {
      MoveLoop(MoveMode::kMouse, column, row);
      code = kWindowMoved;
    }
  }
}

std::size_t MovableWindow::MoveMemoryNeeded() const {
  const std::size_t columns = static_cast<std::size_t>(Display().Columns());
  const std::size_t rows = static_cast<std::size_t>(Display().Rows());
  const std::size_t w = static_cast<std::size_t>(x2_ - x1_ + 1);
  const std::size_t h = static_cast<std::size_t>(y2_ - y1_ + 1);
  const std::size_t cover_w = std::min(columns, w + Shadows().width);
  const std::size_t cover_h = std::min(rows, h + Shadows().depth);
  return columns * rows * 2 + w * h * 2 + cover_w * cover_h * 2;
}

void MovableWindow::MoveLoop(MoveMode mode, int start_column, int start_row) {
  // A window that is not up has nothing to move (and no saved background to paste).
  if (!saved_) return;
  if (Sys().MaxAvail() < MoveMemoryNeeded()) {
    TwoToneBeep();
    return;
  }
  ScreenWriter& screen = Screen();
  screen.ReadCursor();
  const int cursor_x = screen.WhereX();
  const int cursor_y = screen.WhereY();
  const uint8_t cursor_top = screen.CursorTop();
  const uint8_t cursor_bottom = screen.CursorBottom();
  screen.CursorOff();
  const bool pointer_was_visible = Mouse().PointerVisible();
  if (pointer_was_visible) Mouse().HidePointer();

  // The screen as it was before this window was drawn.
  ScreenWriter background;
  background.Snapshot();
  BlockToBuffer(saved_.Cells(), background.Buffer(), background.Width(), cover_x1_, cover_y1_,
                cover_x2_, cover_y2_);

  const int w = x2_ - x1_ + 1;
  const int h = y2_ - y1_ + 1;
  MemoryBlock image = Sys().Allocate(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2);
  screen.SaveRect(x1_, y1_, x2_, y2_, image.Cells());

  // The window moves without its shadow.
  if (cover_x1_ < x1_) background.CopyRectToScreen(cover_x1_, cover_y1_, x1_ - 1, cover_y2_, cover_x1_, cover_y1_);
  if (cover_x2_ > x2_) background.CopyRectToScreen(x2_ + 1, cover_y1_, cover_x2_, cover_y2_, x2_ + 1, cover_y1_);
  if (cover_y1_ < y1_) background.CopyRectToScreen(cover_x1_, cover_y1_, cover_x2_, y1_ - 1, cover_x1_, cover_y1_);
  if (cover_y2_ > y2_) background.CopyRectToScreen(cover_x1_, y2_ + 1, cover_x2_, cover_y2_, cover_x1_, y2_ + 1);

  // The display hears where the window is while it moves (a terminal that shows only part
  // of the screen keeps it in view).
  Sys().WindowMoving(x1_, y1_, x2_, y2_);
  int prev_column = start_column;
  int prev_row = start_row;
  for (;;) {
    int new_column = prev_column;
    int new_row = prev_row;
    KeyCode code = kKeyNone;
    if (mode == MoveMode::kMouse) {
      Mouse().ShowPointer();
      bool left = false, middle = false, right = false;
      Mouse().ReadState(left, middle, right, new_column, new_row);
      if (!left) break;
    } else {
      prev_column = new_column = kKeyOrigin;
      prev_row = new_row = kKeyOrigin;
      Keys().WaitForInput();
      code = Keys().LastCode();
      if (code == kKeyUp) new_row = kKeyOrigin - 1;
      else if (code == kKeyDown) new_row = kKeyOrigin + 1;
      else if (code == kKeyRight) new_column = kKeyOrigin + 1;
      else if (code == kKeyLeft) new_column = kKeyOrigin - 1;
    }

    if (new_column != prev_column || new_row != prev_row) {
      const int old_x1 = x1_, old_y1 = y1_, old_x2 = x2_, old_y2 = y2_;
      const int dx = new_column - prev_column;
      if (dx != 0 && x1_ + dx >= min_x1_ && x2_ + dx <= max_x2_) x1_ += dx, x2_ += dx;
      const int dy = new_row - prev_row;
      if (dy != 0 && y1_ + dy >= min_y1_ && y2_ + dy <= max_y2_) y1_ += dy, y2_ += dy;
      if (x1_ != old_x1 || y1_ != old_y1) {
        if (Mouse().PointerVisible()) Mouse().HidePointer();
        screen.RestoreRect(x1_, y1_, x2_, y2_, image.Cells());
        Uncover(background, old_x1, old_y1, old_x2, old_y2, x1_, y1_, x2_, y2_);
        Sys().WindowMoving(x1_, y1_, x2_, y2_);
      }
      // A blocked axis does not catch up later.
      prev_column = new_column;
      prev_row = new_row;
    }
    if (mode == MoveMode::kKeyboard && (code == kKeyEnter || code == kKeyEsc)) break;
  }
  Sys().WindowMoveEnded();

  if (Mouse().PointerVisible()) Mouse().HidePointer();
  screen.SuspendClip();
  DrawShadow(x1_, y1_, x2_, y2_);
  screen.ResumeClip();
  if (pointer_was_visible) Mouse().ShowPointer();

  // What Remove puts back at the new place comes from the background, not the screen.
  saved_.Free();
  ShadowCover(x1_, y1_, x2_, y2_, cover_x1_, cover_y1_, cover_x2_, cover_y2_);
  saved_size_ = static_cast<uint32_t>(cover_x2_ - cover_x1_ + 1) *
                static_cast<uint32_t>(cover_y2_ - cover_y1_ + 1) * 2u;
  saved_ = Sys().Allocate(saved_size_);
  if (!saved_) WindowError(kNotEnoughMemoryForWindow);
  BufferToBlock(background.Buffer(), background.Width(), cover_x1_, cover_y1_, cover_x2_,
                cover_y2_, saved_.Cells());

  int ix1, iy1, ix2, iy2;
  InteriorOf(ix1, iy1, ix2, iy2);
  screen.SetClip(ix1, iy1, ix2, iy2);
  screen.GotoXY(cursor_x, cursor_y);
  screen.SetCursorShape(cursor_top, cursor_bottom);
}

}  // namespace zentrel
