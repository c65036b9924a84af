#pragma once
#include <cstdint>
#include <string>

#include "platform/machine/cell.h"

namespace zentrel {

// The lower layer of a ScreenWriter: turns a position and a text into stores of
// consecutive cells of the owner's buffer and applies the clip window.
//
// With the clip inactive, positions are absolute and a text that passes the last column
// goes on at the start of the next row. With it active, positions count from the clip's
// top-left cell, and a text is cut at its right column and dropped below its bottom row.
// Nothing is ever stored outside the buffer: a start above the first or below the last
// row, or right of the last column, stores nothing; characters that would fall left of
// column 1 are dropped; a text stops at the buffer's last cell.
class ScreenSurface {
 public:
  ScreenSurface() = default;
  ScreenSurface(const ScreenSurface&) = delete;
  ScreenSurface& operator=(const ScreenSurface&) = delete;

  // Characters and the attribute.
  virtual void PutText(int x, int y, uint8_t attr, const std::string& text);
  // Characters only; the attribute bytes stay as they are.
  virtual void PutChars(int x, int y, const std::string& text);
  // Through the console's ordinary text output at its cursor.
  virtual void ConsoleWrite(const std::string& text);
  // The hardware cursor, counted from the console's cursor origin. A position outside
  // the origin's area is ignored.
  virtual void GotoXY(int x, int y);
  virtual int WhereX() const;
  virtual int WhereY() const;
  // Stores the rectangle (absolute, inclusive), makes it active and the console's cursor
  // origin; the cursor goes to its top-left cell.
  virtual void SetClip(int x1, int y1, int x2, int y2);
  // The whole display, inactive; the cursor origin and the cursor go to the screen's
  // top-left cell.
  virtual void ResetClip();
  // Sets the attribute of count cells from (x, y).
  virtual void PutAttrs(int x, int y, uint8_t attr, int count);
  // Copy count cells forward; the first reads video memory, the second writes it.
  virtual void MoveFromScreen(const Cell* source, Cell* destination, int count);
  virtual void MoveToScreen(const Cell* source, Cell* destination, int count);
  virtual ~ScreenSurface() = default;

  // Takes the owner's row stride and buffer (of `cells` cells).
  void Link(int width, Cell* buffer, int cells);
  int Width() const { return width_; }
  Cell* Buffer() const { return buffer_; }

  void GetClip(int& x1, int& y1, int& x2, int& y2) const;
  bool ClipActive() const { return clip_active_; }
  // Switches the stored rectangle on or off without touching the console.
  void SetClipActive(bool active) { clip_active_ = active; }
  // The absolute cell of a position (the clip's top-left added while it is active).
  int AbsoluteX(int x) const { return clip_active_ ? x + clip_x1_ - 1 : x; }
  int AbsoluteY(int y) const { return clip_active_ ? y + clip_y1_ - 1 : y; }
  // The rows of the buffer.
  int BufferRows() const { return width_ > 0 ? cells_ / width_ : 0; }

 private:
  // The first cell and the number of cells a run of `length` from (x, y) may store,
  // after clipping, and how many leading characters fall left of column 1; false when
  // nothing is stored.
  bool Place(int x, int y, int length, Cell*& first, int& count, int& skip) const;

  int width_ = 0;
  Cell* buffer_ = nullptr;
  int cells_ = 0;
  int clip_x1_ = 1, clip_y1_ = 1, clip_x2_ = 80, clip_y2_ = 25;
  bool clip_active_ = false;
};

}  // namespace zentrel
