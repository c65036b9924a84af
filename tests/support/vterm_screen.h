#pragma once
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace zentrel::test {

// A terminal emulator (libvterm, xterm-like) to replay the bytes sent to the terminal and
// read back what it shows. Columns and rows are 1-based here too.
class VtermScreen {
 public:
  VtermScreen(int columns, int rows, bool utf8 = true);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  // Switches to a screen of its own on "ESC [ ? 1049 h" and back on "l", as xterm does
  // (off by default: the one screen, as on the Linux console).
  void EnableAlternateScreen();

  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // The glyph of a cell as UTF-8 (" " for an empty cell).
  std::string CellText(int column, int row) const;
  // The palette index of a cell's colours, -1 for the terminal's default colour. The output
  // writer does not send what cannot be seen: a blank keeps whatever foreground (and bold)
  // the terminal had, and a reversed blank whatever background.
  int Foreground(int column, int row) const;
  int Background(int column, int row) const;
  // The colours as 0xRRGGBB, as this emulator shows them (an index through its palette);
  // -1 for the default colour.
  int ForegroundRgb(int column, int row) const;
  int BackgroundRgb(int column, int row) const;
  bool Bold(int column, int row) const;
  bool Reverse(int column, int row) const;
  bool Underline(int column, int row) const;
  bool Blink(int column, int row) const;

  int CursorColumn() const;
  int CursorRow() const;
  bool CursorVisible() const { return cursor_visible_; }
  // 1 block, 2 underline, 3 bar (libvterm's numbering); whether it blinks.
  int CursorShape() const { return cursor_shape_; }
  bool CursorBlink() const { return cursor_blink_; }

  // The screen's text, one line per row, for failure messages.
  std::string Dump() const;

  // libvterm's report of a terminal property (cursor visible, shape, blink).
  static int SetTermProp(int prop, void* value, void* user);

 private:

  int columns_;
  int rows_;
  VTerm* vt_;
  VTermScreen* screen_;
  bool cursor_visible_ = true;
  int cursor_shape_ = 1;
  bool cursor_blink_ = true;
};

}  // namespace zentrel::test
