/*
 * Records the text cells, cursor, clip window and mouse pointer as one value that compares with
 * ==, and fills the screen with a varied pattern. A test can fill, capture, run a window through
 * its life, capture again and compare the two. Capture only reads, while FillVaried writes
 * straight into the platform's text buffer.
 */
#pragma once
#include <vector>

#include "input/mouse_device.h"
#include "platform/machine/platform.h"
#include "screen/screen_writer.h"

namespace zentrel::test {

// Everything a window promises to put back.
struct ScreenState {
  std::vector<Cell> cells;
  int cursor_column = 0, cursor_row = 0;
  uint8_t cursor_start = 0, cursor_end = 0;
  int clip_x1 = 0, clip_y1 = 0, clip_x2 = 0, clip_y2 = 0;
  bool clip_active = false;
  bool pointer_visible = false;
  bool pointer_shown = false;
  friend bool operator==(const ScreenState&, const ScreenState&) = default;
};

inline ScreenState Capture() {
  ScreenState s;
  const Cell* b = Sys().TextBuffer();
  s.cells.assign(b, b + Sys().Columns() * Sys().Rows());
  Sys().GetCursor(s.cursor_column, s.cursor_row, s.cursor_start, s.cursor_end);
  Screen().GetClip(s.clip_x1, s.clip_y1, s.clip_x2, s.clip_y2);
  s.clip_active = Screen().ClipActive();
  s.pointer_visible = Mouse().PointerVisible();
  s.pointer_shown = Sys().MousePointerShown();
  return s;
}

// A screen where every cell differs from its neighbours in character and attribute.
inline void FillVaried() {
  Cell* b = Sys().TextBuffer();
  // Characters stay within 33 to 122 and attributes within 1 to 255. Cell (1, 1) gets 53 and 5,
  // cell (2, 1) gets 60 and 6.
  for (int y = 1; y <= Sys().Rows(); ++y)
    for (int x = 1; x <= 80; ++x)
      b[(y - 1) * 80 + x - 1] = Cell{static_cast<uint8_t>(33 + (x * 7 + y * 13) % 90),
                                      static_cast<uint8_t>(1 + (x + y * 3) % 255)};
}

}  // namespace zentrel::test
