#pragma once
#include <array>
#include <bit>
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
  uint32_t glyph = 0;  // the glyph's bytes, their count and its character set; 0: not known
  int8_t fg = -1;      // palette index of a PC colour (0-15); kUnseen when it cannot be seen
  int8_t bg = -1;
  uint8_t rendition = 0;  // kBold | kUnderline | kReverse
  uint8_t unused = 0;     // eight bytes without padding, compared as one word
  static constexpr int8_t kUnseen = -2;
  static constexpr uint8_t kBold = 1, kUnderline = 2, kReverse = 4;
  bool Bold() const { return (rendition & kBold) != 0; }
  bool Underline() const { return (rendition & kUnderline) != 0; }
  bool Reverse() const { return (rendition & kReverse) != 0; }
  friend bool operator==(const CellLook& a, const CellLook& b) {
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
  }
};
static_assert(sizeof(CellLook) == sizeof(uint64_t));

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
  // How one code is sent, with what the writer asks of it cell by cell.
  struct Glyph {
    bool made = false;  // the rest is known (a code is made when a frame first shows it)
    char bytes[3];
    uint8_t size;
    bool line_drawing;  // sent in the line-drawing set
    bool blank;         // its foreground is not seen
    bool space;         // a space, which shows the same in the line-drawing set
    bool plain_text;    // text the line-drawing set draws as the normal one on some terminals
    uint32_t key;       // the bytes, their count and the set: the glyph of its CellLook
  };

  // Forgets the glyphs made for another set; they are made again as frames show them.
  void ResetGlyphs();
  void MakeGlyph(uint8_t code);
  void Start(int columns, int rows);
  bool Reached(const TerminalPen& pen, int row, int column, bool for_glyph) const;
  std::string MoveBytes(const TerminalPen& pen, int row, int column, bool for_glyph,
                        std::size_t* size = nullptr) const;
  // A way along a row, weighed before it is made: a carriage return or not, then a motion
  // at an argument or a one-column step repeated; size 0 where there is none (or none is
  // needed).
  struct Stride {
    bool by_return = false;
    const TermString1* motion = nullptr;
    int argument = 0;
    const std::string* step = nullptr;
    int steps = 0;
    std::size_t size = 0;
  };
  Stride Horizontal(int from, int to) const;
  // The bytes of a way along the row with the `vertical` move made with it.
  std::string Made(const Stride& way, const std::string& vertical) const;
  std::string Vertical(int from, int to) const;
  void MoveTo(TerminalPen& pen, std::string& out, int row, int column, bool for_glyph) const;
  // The rendition for the frame's cell `at` (row * columns + column).
  SgrState TargetFor(const TerminalPen& pen, std::size_t at) const;
  // Writes the frame's cell `at` (rendition, character set, glyph) at the pen, which is
  // where it goes.
  void PutCell(TerminalPen& pen, std::string& out, std::size_t at) const;
  void Advance(TerminalPen& pen, int count) const;
  // How a run of `count` equal blanks from column x of the row is best sent, when an erase
  // gives the same look: the characters, the rest of the line, or the rest of the screen
  // (the rows below look like the run).
  enum class Erase : uint8_t { kNone, kCharacters, kLine, kScreen };
  Erase EraseFor(int row, int x, int count, bool next_follows);
  // Finds the rows at the bottom of the frame that hold one look throughout.
  void FindUniformTail();
  // Whether `count` equal cells after the first are repeated ("x ESC [ n b") rather than
  // written out, with the length of the repeat.
  bool Repeated(const Glyph& g, int count, std::size_t& size) const;
  // The bytes of those cells: their length, or the bytes appended to `out`.
  std::size_t RunSize(const Glyph& g, int count) const;
  void AppendRun(std::string& out, const Glyph& g, int count) const;
  void FillUpTo(int row, int column);
  void DrawRow(int row);
  void DrawCorner(int row);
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
  // The look of each attribute, for a glyph that is seen and for a blank (at 2 * attr + 1),
  // without the glyph.
  std::array<CellLook, 512> looks_by_attr_;
  std::array<Glyph, 256> glyphs_;
  bool glyphs_made_ = false;  // glyphs_ and erased_ are those of line_drawing_
  // The middle dot comes from the line-drawing set (no UTF-8 repeats when the glyphs were
  // reset).
  bool glyph_middle_dot_ = false;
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
  // The cells of the frame being drawn and the look of each, row after row.
  const Cell* cells_ = nullptr;
  std::vector<CellLook> looks_;
  // The first column of the row being drawn from which every cell looks like its last one;
  // -1 until it is asked for.
  int uniform_from_ = -1;
  std::string out_;
};

}  // namespace zentrel
