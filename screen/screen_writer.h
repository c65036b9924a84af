#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/machine/cell.h"
#include "platform/machine/platform.h"
#include "screen/screen_surface.h"

namespace zentrel {

// The only path by which text reaches the screen. One ScreenWriter, the screen, writes
// into the display's text buffer; others hold off-screen copies of it (Snapshot).
//
// Coordinates are 1-based, column first, and relative to the clip window while it is
// active. Texts are short strings (anything past 255 characters is cut off). In the text
// operations the attribute 0 keeps the colours already in the cells. A write that could
// cover the mouse pointer hides it and shows it again afterwards.
class ScreenWriter {
 public:
  // No cells yet; the clip is reset (which moves the console's cursor origin and the
  // cursor to the screen's top-left cell).
  ScreenWriter();
  // An off-screen writer gives back its buffer.
  ~ScreenWriter();
  ScreenWriter(const ScreenWriter&) = delete;
  ScreenWriter& operator=(const ScreenWriter&) = delete;

  // (0, 0): become the visible screen over the display's buffer (attr unused).
  // Any other size: an off-screen buffer of width x depth cells cleared in attr;
  // ScreenError 1 when there is not that much memory.
  void CreateScreen(int width, int depth, uint8_t attr);
  int Width() const { return width_; }
  // The display's rows while this writer follows the display.
  int Depth() const;
  Cell* Buffer() const { return buffer_; }
  uint8_t HotKeyMarker() const { return hot_key_marker_; }
  bool Visible() const { return visible_; }

  // --- Text ------------------------------------------------------------------------
  void WriteAt(int x, int y, uint8_t attr, const std::string& text);
  void WritePlain(int x, int y, const std::string& text);
  // The characters between two "~" markers in hot, the rest in normal; the markers take
  // no cell: WriteHotKey(10, 2, h, n, " ~E~rrorlevels ").
  void WriteHotKey(int x, int y, uint8_t hot, uint8_t normal, const std::string& text);
  // Centred in the clip window (or on the screen); a 10-character text on 80 columns
  // starts at column 35.
  void WriteCentred(int y, uint8_t attr, const std::string& text);
  void WriteCentredIn(int x1, int x2, int y, uint8_t attr, const std::string& text);
  // The text's last character at column x (its first no further left than column 1).
  void WriteRight(int x, int y, uint8_t attr, const std::string& text);

  // --- Rectangles (empty when x2 < x1 or y2 < y1) -----------------------------------
  void PaintRect(int x1, int y1, int x2, int y2, uint8_t attr);
  void FillRect(int x1, int y1, int x2, int y2, uint8_t attr, uint8_t ch);
  // FillRect over (1, 1)-(Width, Depth): exactly the clip window while one is active.
  void ClearScreen(uint8_t attr, uint8_t ch);

  // --- Reading the display's cells (clip origin added) -------------------------------
  // A cell outside the display reads as character 0, attribute 0.
  void ReadCell(int x, int y, uint8_t& attr, uint8_t& ch) const;
  uint8_t AttrAt(int x, int y) const;

  // --- Clip window ---------------------------------------------------------------------
  // Absolute coordinates; the rectangle becomes the console's cursor origin.
  void SetClip(int x1, int y1, int x2, int y2);
  void ResetClip();
  // True when the clip was active and is now off (the cursor position kept for
  // ResumeClip); false, changing nothing, when it was not active.
  bool SuspendClip();
  // The stored rectangle active again, the cursor back where SuspendClip found it.
  void ResumeClip();
  void GetClip(int& x1, int& y1, int& x2, int& y2) const;
  bool ClipActive() const;

  // --- Cursor position (the visible screen moves the hardware cursor; an off-screen
  //     writer only keeps the position) ---------------------------------------------------
  void GotoXY(int x, int y);
  int WhereX() const;
  int WhereY() const;

  // --- Block moves of count cells ---------------------------------------------------
  void MoveFromScreen(const Cell* source, Cell* destination, int count);
  void MoveToScreen(const Cell* source, Cell* destination, int count);

  // --- Cursor shape -------------------------------------------------------------------
  // The hardware cursor's absolute position and shape into this writer's fields; a
  // hidden cursor reads as shape (0, 0).
  void ReadCursor();
  // Scan lines 0-15 from the top of the cell; (0, 0) hides the cursor. Only the visible
  // screen touches the hardware cursor; every writer keeps the pair.
  void SetCursorShape(uint8_t top, uint8_t bottom);
  uint8_t CursorTop() const { return cursor_top_; }
  uint8_t CursorBottom() const { return cursor_bottom_; }
  int CursorColumn() const { return cursor_column_; }
  int CursorRow() const { return cursor_row_; }
  // Scan lines of a character cell: 14 on an MDA, 8 on a CGA or EGA colour (and for
  // every off-screen writer on other adapters), else what the video services say.
  int CellHeight() const;
  void CursorHalfBlock();  // insert mode
  void CursorUnderline();  // overwrite mode
  void CursorOff();

  // --- Screen copies ------------------------------------------------------------------
  // Makes this writer an off-screen copy of the whole visible screen (cells, cursor,
  // clip); ScreenError 1 when there is not that much memory.
  void Snapshot();
  // A rectangle of this writer's buffer into a block of (x2-x1+1) x (y2-y1+1) cells,
  // row after row, and back. Cells outside the buffer are left alone on both sides.
  void SaveRect(int x1, int y1, int x2, int y2, Cell* block);
  void RestoreRect(int x1, int y1, int x2, int y2, const Cell* block);
  // A rectangle of this off-screen writer onto the display at (toX, toY); what would
  // fall outside the display is dropped.
  void CopyRectToScreen(int x1, int y1, int x2, int y2, int toX, int toY);

 private:
  void LinkSurface();
  int BufferCells() const;
  struct RectSpan {
    int n = 0, from = 0, to = 0, first = 0, last = 0;
  };
  bool RectInBuffer(int& x1, int& y1, int& x2, int& y2, RectSpan& span) const;
  // Hides a visible mouse pointer whose cell lies in the rectangle; true when hidden.
  static bool HidePointerIn(int x1, int y1, int x2, int y2);
  static bool HidePointer();
  static void ShowPointerIf(bool hidden);

  int width_ = 0;
  int depth_ = 0;
  Cell* buffer_ = nullptr;
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  uint8_t cursor_top_ = 0;
  uint8_t cursor_bottom_ = 0;
  std::unique_ptr<ScreenSurface> surface_;
  uint8_t hot_key_marker_ = '~';
  bool follows_display_ = false;
  bool visible_ = false;
  MemoryBlock block_;  // an off-screen writer's cells
};

// The visible screen, made by StartScreen() (screen_module.h).
ScreenWriter& Screen();

// count copies of ch (0 or less: empty; at most 255).
std::string Replicate(int count, uint8_t ch);
// background x 16 + foreground, kept to 8 bits.
uint8_t MakeAttr(int fg, int bg);
// Bits 4-6 of the attribute (blink is not part of it).
uint8_t BackgroundOf(uint8_t attr);

}  // namespace zentrel
