#pragma once
#include <cstdint>

#include "platform/machine/host.h"
#include "platform/machine/input_event.h"

namespace zentrel {

// Where the program's screen of 80 x 25 cells stands on the terminal, and what the
// terminal's mouse reports come to on it.
// - A terminal of at least 80 x 25 shows the whole screen, centred; the margin around it
//   stays blank. 100 x 30: columns 11-90, rows 3-27.
// - A terminal of 24 rows shows 24 of the 25: rows 2-25 (the key help of the bottom row
//   matters more than the title), or rows 1-24 while the text cursor is on row 1 or a
//   window the user moves comes up to row 2 or 1 (the top of what the other view shows),
//   so that it can be moved on to row 1 and be seen there.
// - A smaller terminal shows none of it.
class ScreenPlacement {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  // The smallest terminal that shows the screen.
  static constexpr int kMinColumns = 80;
  static constexpr int kMinRows = 24;

  // The terminal's size; answers true when that moved the screen on it.
  bool SetTerminalSize(int columns, int rows);

  bool Fits() const { return columns_ >= kMinColumns && rows_ >= kMinRows; }
  // Whether there are terminal cells around the screen.
  bool HasMargin() const { return Fits() && (columns_ > kColumns || rows_ > kRows); }
  // Terminal cells left of and above the first cell shown.
  int Left() const { return Fits() ? (columns_ - kColumns) / 2 : 0; }
  int Top() const { return Fits() && rows_ > kRows ? (rows_ - kRows) / 2 : 0; }
  // The first of the screen's rows shown (1, or 2 on a terminal of 24 rows), and how many.
  int FirstRow() const { return rows_ < kRows ? first_row_ : 1; }
  int ShownRows() const { return rows_ < kRows ? kMinRows : kRows; }

  // Chooses the rows that a terminal of 24 rows shows, for a frame with this cursor and
  // this window move; answers true when that changed the rows shown.
  bool Follow(const CursorState& cursor, const WindowMove& move);

  // The screen cell shown at a terminal cell (both 1-based); false when the terminal cell
  // is not on the screen (in the margin, or the terminal is too small).
  bool ToScreen(int terminal_column, int terminal_row, int& column, int& row) const;

  // Turns a report of the terminal's mouse into one of the screen's. A press in the margin
  // is no press on the screen: that button stays out of the reports until it is released.
  // A button pressed on the screen and dragged into the margin is at the nearest screen
  // cell. Answers false for a report that says nothing to the screen (the pointer in the
  // margin with no button of the screen's held or let go).
  bool MapMouse(const MouseReport& terminal, MouseReport& screen);
  // The buttons the screen's reports hold now.
  uint8_t ScreenButtons() const { return screen_buttons_; }

 private:
  int columns_ = kColumns;
  int rows_ = kRows;
  int first_row_ = 2;
  uint8_t held_ = 0;            // the buttons the terminal reports held
  uint8_t margin_buttons_ = 0;  // held, pressed in the margin
  uint8_t screen_buttons_ = 0;  // held, as the screen's reports say
};

}  // namespace zentrel
