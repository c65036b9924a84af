#pragma once
#include <cstdint>

#include "input/key_code.h"
#include "windows/window.h"

namespace zentrel {

// A window the user can move while it is up: with the move key (Ctrl-F5) and then the
// arrow keys, ended by Enter or Esc, or by dragging its top frame row with the left
// button. A move shifts the window's image by block copies, puts back the background it
// uncovers and re-takes the saved cells under the new place, so Remove stays exact.
class MovableWindow : public Window {
 public:
  // A Window, movable, with the ColourScheme's move key, limited to the whole screen.
  MovableWindow();

  // The outer rectangle may not go left of min_x1, above min_y1, right of max_x2 or
  // below max_y2.
  void SetMoveLimits(int min_x1, int min_y1, int max_x2, int max_y2) override;
  // The move key runs a keyboard move (the code stays); a left click on the top row
  // removes the window on the close icon (kWindowClosed) or else drags it (kWindowMoved).
  void HandleEvent(KeyCode& code, int& column, int& row) override;

  void SetMovable(bool on) { movable_ = on; }

 private:
  enum class MoveMode : uint8_t { kKeyboard, kMouse };

  // Free memory a move needs: the background copy of the whole screen, the image of the
  // window and the saved cells at the new place (at most the unclipped covered size).
  std::size_t MoveMemoryNeeded() const;
  void MoveLoop(MoveMode mode, int start_column, int start_row);

  int min_x1_ = 1, min_y1_ = 1, max_x2_ = 80, max_y2_ = 25;
  KeyCode move_key_;
  bool movable_ = true;
};

// 800 Hz for 150 ms, then 600 Hz for 100 ms, then silence: a move refused for memory.
void TwoToneBeep();

}  // namespace zentrel
