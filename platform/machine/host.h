#pragma once
#include <cstdint>
#include <string_view>

#include "platform/machine/cell.h"
#include "platform/machine/display_profile.h"
#include "platform/machine/input_event.h"

namespace zentrel {

// What the display shows of the cursor: its absolute cell (1-based) and shape in scan lines.
struct CursorState {
  int column = 1;
  int row = 1;
  uint8_t start = 13;  // bit 5 set: hidden
  uint8_t end = 14;
  uint16_t cell_height = 16;
  bool Hidden() const { return (start & 0x20) != 0; }
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

// A window the user is moving, with the move key or by dragging it: its outer rectangle
// (absolute cells) at this step of the move. `moving` is false once the move has ended.
struct WindowMove {
  bool moving = false;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const WindowMove&, const WindowMove&) = default;
};

// The part of the platform that differs between the real terminal and the scripted
// backend of the tests: time, waiting for input, showing the cells, sound and the end.
class Host {
 public:
  virtual ~Host() = default;

  // The display the video services describe, and the rows of the text area (80 columns).
  virtual DisplayProfile Profile() = 0;
  virtual int Rows() = 0;
  // Whether a mouse driver is there, and its button count.
  virtual bool MousePresent() = 0;
  virtual int MouseButtons() = 0;

  // Milliseconds on a monotonic clock, and the local time of day in milliseconds.
  virtual uint64_t NowMs() = 0;
  virtual uint32_t MsSinceMidnight() = 0;

  // Waits until an input event is there or the clock reaches deadline_ms
  // (UINT64_MAX: no deadline). Answers false when the deadline passed first.
  virtual bool WaitInput(uint64_t deadline_ms, InputEvent& event) = 0;

  // Shows the cells and the cursor; called at every moment the program waits.
  virtual void Present(const Cell* cells, int columns, int rows, const CursorState& cursor) = 0;
  // Where a window the user is moving stands, told at the start of the move, after each
  // step and at its end, before the frame that shows it. A display that shows only part
  // of the screen shows the part the window is being moved into; one that shows it all
  // needs nothing of it.
  virtual void MoveWindow(const WindowMove& move) { static_cast<void>(move); }

  // Speaker: a tone of hz (0: silence).
  virtual void Tone(unsigned hz) = 0;

  // Console text, which the program writes only on its way out: the first call gives the
  // display back (what the program shows from then on is not seen), then the text is
  // written where the user reads it after the end. Answers 0 or the error number of a
  // failed write.
  virtual int WriteConsole(std::string_view text) = 0;

  // Ends the program, the display given back, the console text left for the user to read.
  [[noreturn]] virtual void Exit(int status) = 0;
};

}  // namespace zentrel
