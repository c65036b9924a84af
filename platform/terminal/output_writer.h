#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/cell.h"
#include "platform/machine/host.h"
#include "platform/terminal/sgr.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/terminal/terminal_quirks.h"

namespace zentrel {

// What one cell shows: its glyph and rendition, with what cannot be seen left out, so
// that two cells which look the same compare equal. A blank's foreground and bold are not
// seen (in reverse video its background is not seen instead, and its bold is).
struct CellLook {
  int16_t glyph = -1;  // the lowest code sent as the same bytes; -1: not known
  int16_t fg = -1;     // palette index; kUnseen when it cannot be seen
  int16_t bg = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  static constexpr int16_t kUnseen = -2;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// Where the terminal's cursor is and how it draws, as far as the writer knows.
struct TerminalPen {
  int row = -1;     // 0-based; -1 not known
  int column = -1;  // 0-based; == columns: after the last column, waiting to wrap; -1 not known
  SgrState sgr;
  bool line_drawing = false;  // the alternate character set is selected
};

// What the terminal shows now, as far as the writer knows: the cells it last sent, the
// cursor position and the SGR state. Unknown after a resize or at the start (full repaint).
struct TerminalState {
  bool known = false;
  int columns = 0;
  int rows = 0;
  std::vector<CellLook> cells;
  TerminalPen pen;
  int cursor_visible = -1;  // -1 not known, 0 hidden, 1 shown
  int cursor_style = -1;    // -1 not known, 0 block, 1 underline
  bool cursor_shown_once = false;
};

// Turns the cells of the display into the bytes that bring the terminal up to date.
// The terminal's output processing is off (a line feed does not return the carriage),
// as in raw mode. The alternate screen and keypad modes are the host's to set.
class OutputWriter {
 public:
  explicit OutputWriter(const TerminalCaps& caps);

  // Bytes that turn what the terminal shows into `cells` (columns x rows, row after row)
  // with the cursor as given (hidden, block or underline; see host.h CursorState: start
  // bit 5 = hidden; a thin shape of at most a quarter of cell_height lines is an
  // underline, anything thicker a block). Only cells that changed are sent. Returns ""
  // when nothing changed. The first frame begins with a reset of the rendition.
  std::string Frame(const Cell* cells, int columns, int rows, const CursorState& cursor);

  // Forget what the terminal shows: the next Frame repaints everything (after a resize,
  // after the program was stopped and continued).
  void Invalidate() { state_.known = false; }

  // The terminal's own size, when it is larger than the frames (0: the size of the frames).
  // On a wider terminal the cursor does not wrap after a frame's last column, so each row
  // is reached by a move of its own. A change of size repaints everything.
  void SetTerminalSize(int columns, int rows);
  // Where the frames stand on the terminal: the terminal columns left of them and rows
  // above them (a screen centred on a larger terminal). A change repaints everything.
  void SetOrigin(int left, int top);

  // Which characters may be repeated from now on, and with which repeat string (the
  // entry's, or the terminal's own), as the terminal has shown (none until it has).
  void SetRepeats(Repeats repeats, TermString1 rep);
  void SetRepeats(Repeats repeats) { repeats_ = repeats; }
  // Whether frames and shading come from the line-drawing set in a UTF-8 locale, as the
  // terminal has shown it draws them right there (off until it has). A change once the
  // terminal shows something repaints everything. With `text_kept`, the characters the
  // set draws as in the normal one (capitals, digits 1-9, most punctuation) are sent
  // without leaving it, as the terminal has shown it draws them the same there.
  void SetLineDrawing(bool line_drawing, bool text_kept = false);
  // Whether an erase fills with the current background (the terminal's answer may show
  // that it does not, whatever the entry said).
  void SetErasesInColour(bool on) { caps_.bce = on; }

  const TerminalState& State() const { return state_; }
  // Whether a cursor shape has ever been sent: from then on the terminal's own shape is no
  // longer there to be asked.
  bool ShapeSent() const { return shape_sent_; }

 private:
  // How a cell looks on this terminal (once the glyphs are made).
  CellLook LookOf(Cell cell) const;
  struct Glyph {
    TerminalGlyph sent;
    int16_t id;
  };

  void MakeGlyphs();
  void Start(int columns, int rows);
  std::string MoveBytes(const TerminalPen& pen, int row, int column, bool for_glyph) const;
  std::string Horizontal(int from, int to) const;
  std::string Vertical(int from, int to) const;
  void MoveTo(TerminalPen& pen, std::string& out, int row, int column, bool for_glyph) const;
  SgrState Target(const TerminalPen& pen, const CellLook& look) const;
  SgrState TargetFor(const TerminalPen& pen, const Cell& cell) const;
  // Writes one cell (rendition, character set, glyph) at the pen, which is where it goes.
  void PutCell(TerminalPen& pen, std::string& out, const Cell& cell) const;
  void Advance(TerminalPen& pen, int count) const;
  // How a run of `count` equal blanks from column x of the row is best sent, when an erase
  // gives the same look: the characters, the rest of the line, or the rest of the screen
  // (the rows below look like the run).
  enum class Erase : uint8_t { kNone, kCharacters, kLine, kScreen };
  Erase EraseFor(const Cell* row_cells, int row, int x, int count, bool next_follows) const;
  // Finds the rows at the bottom of the frame that hold one look throughout.
  void FindUniformTail(const Cell* cells);
  std::string RunBytes(const Cell& cell, int count) const;
  void FillUpTo(const Cell* row_cells, int row, int column);
  void DrawRow(const Cell* row_cells, int row, const std::vector<uint8_t>& changed);
  void DrawCorner(const Cell* row_cells, int row);
  void PlaceCursor(const CursorState& cursor);

  // Whether the terminal is wider than the frame being drawn: no wrap after its last column.
  bool Wide() const { return terminal_columns_ > left_ + state_.columns; }
  // The frame column a carriage return goes to.
  int ReturnColumn() const { return -left_; }
  // Whether the terminal has rows below the frame.
  bool Tall() const { return terminal_rows_ > top_ + state_.rows; }

  TerminalCaps caps_;
  SgrCodes codes_;
  int terminal_columns_ = 0;
  int terminal_rows_ = 0;
  int left_ = 0;
  int top_ = 0;
  Repeats repeats_ = Repeats::kNone;
  bool line_drawing_ = false;  // frames and shading in the line-drawing set in UTF-8
  bool text_kept_ = false;     // text the set leaves alone is sent without leaving it
  std::array<SgrState, 256> rendition_;
  std::array<Glyph, 256> glyphs_;
  bool glyphs_made_ = false;  // glyphs_ and erased_ are those of line_drawing_
  TerminalState state_;
  bool shape_sent_ = false;
  CellLook hint_;  // the next character with a visible foreground on the row being drawn
  // A blank as an erase leaves it where the terminal does not erase in the current
  // background (no bce): the normal rendition.
  CellLook erased_;
  // The rows from tail_row_ to the bottom of the frame being drawn all look like tail_look_
  // (tail_row_ == rows: no such rows).
  int tail_row_ = 0;
  CellLook tail_look_;
  bool tail_changed_ = false;  // some of those rows show something else now
  bool done_ = false;  // the rest of the frame was erased: no more rows to draw
  std::string out_;
};

}  // namespace zentrel
