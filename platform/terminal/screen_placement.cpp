/*
 * Maps terminal cells and mouse reports onto the program's screen, using the stored terminal size
 * and first visible row. SetTerminalSize and Follow change that view, and MapMouse places each
 * report by the view in force when it is called. Button masks carry over from one report to the
 * next.
 */
#include "platform/terminal/screen_placement.h"

#include <algorithm>

namespace zentrel {

bool ScreenPlacement::SetTerminalSize(int columns, int rows) {
  // Taken before the size changes, because each is computed from columns_ and rows_.
  const int left = Left(), top = Top(), first = FirstRow(), shown = ShownRows();
  const bool fits = Fits();
  columns_ = std::max(columns, 0);
  rows_ = std::max(rows, 0);
  return fits != Fits() || left != Left() || top != Top() || first != FirstRow() ||
         shown != ShownRows();
}

bool ScreenPlacement::Follow(const CursorState& cursor, const WindowMove& move) {
  const bool top_needed = (!cursor.Hidden() && cursor.row == 1) || (move.moving && move.y1 <= 2);
  const int first = top_needed ? 1 : 2;
  if (first == first_row_) return false;
  first_row_ = first;
  // With 25 rows or more the choice is only remembered: FirstRow stays 1.
  return rows_ < kRows;
}

bool ScreenPlacement::ToScreen(int terminal_column, int terminal_row, int& column,
                               int& row) const {
  if (!Fits()) return false;
  const int c = terminal_column - Left();
  const int r = terminal_row - Top();
  if (c < 1 || c > kColumns || r < 1 || r > ShownRows()) return false;
  column = c;
  // With rows 2-25 shown, terminal row 24 gives 24 + 2 - 1 = 25.
  row = r + FirstRow() - 1;
  return true;
}

bool ScreenPlacement::MapMouse(const MouseReport& terminal, MouseReport& screen) {
  int column = 0, row = 0;
  const bool on_screen = ToScreen(terminal.column, terminal.row, column, row);
  const uint8_t pressed = static_cast<uint8_t>(terminal.buttons & ~held_);
  if (!on_screen) margin_buttons_ |= pressed;
  // A released button leaves the mask, so its next press is judged afresh.
  margin_buttons_ &= terminal.buttons;
  held_ = terminal.buttons;
  const uint8_t before = screen_buttons_;
  screen_buttons_ = static_cast<uint8_t>(terminal.buttons & ~margin_buttons_);
  if (!on_screen) {
    // A nonzero before lets the release of a screen button in the margin through.
    if (screen_buttons_ == 0 && before == 0) return false;
    // Held from the screen into the margin (or let go there): the nearest screen cell.
    if (Fits()) {
      column = std::clamp(terminal.column - Left(), 1, kColumns);
      row = std::clamp(terminal.row - Top(), 1, ShownRows()) + FirstRow() - 1;
    } else {
      column = row = 1;
    }
  }
  screen = MouseReport{screen_buttons_, column, row};
  return true;
}

}  // namespace zentrel
