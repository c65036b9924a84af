#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "input/key_code.h"

namespace zentrel {

// The one source of input of every interactive part: WaitForInput waits until a keystroke
// is there or a mouse click has been recognised and records one KeyCode with the text cell
// under the pointer.
//
//   Keys().WaitForInput();
//   KeyCode code = Keys().LastCode();   // 513/523: see LastMouseColumn/Row
class KeyInput {
 public:
  static constexpr int kQueueSize = 30;
  static constexpr unsigned kDoubleClickMs = 100;
  static constexpr unsigned kSlowDoubleClickMs = 350;
  static constexpr unsigned kHeldRepeatMs = 20;

  // Empty queue, last code 0, quick double clicks, do-nothing hooks, then mouse mode 2.
  // Made after the MouseDevice, whose presence it reads.
  KeyInput();
  virtual ~KeyInput() = default;

  void WaitForInput();
  KeyCode LastCode() const { return last_code_; }
  // The pointer cell read with the last code; (1, 1) until the mouse was read, and kept
  // from the call before when the mouse is not read (mode 0, a queued code).
  int LastMouseColumn() const { return last_column_; }
  int LastMouseRow() const { return last_row_; }

  // 1 or 2 are taken only when a mouse is present; anything else gives 0 (keyboard only).
  void SetMouseMode(uint8_t mode);
  uint8_t MouseMode() const { return mouse_mode_; }

  // A keystroke in the platform's keyboard buffer or a code in the pending queue.
  bool InputWaiting();
  // The keyboard's shift state now; ShiftPressed is true for either Shift key.
  bool AltPressed();
  bool CtrlPressed();
  bool ShiftPressed();

  // Chooses the double-click window: 350 ms when set, else 100 ms.
  void SetSlowDoubleClick(bool slow) { slow_double_click_ = slow; }

  // Codes served before the keyboard. False (and nothing added) when the queue is full.
  bool QueueCode(KeyCode code);

  // Called once per polling pass while waiting.
  std::function<void()> IdleHook;
  // Called with each code before it is recorded; it may change the code.
  std::function<void(KeyCode&)> KeyHook;

 private:
  // The mouse part of a polling pass in mode 2: true when it recognised a click, with
  // its code; it records the pointer cell it read.
  bool PollMouse(KeyCode& code);
  KeyCode ClickCode(unsigned window_ms);
  bool TakeQueued(KeyCode& code);
  KeyCode ReadKeystroke();

  uint8_t mouse_mode_ = 0;
  std::array<KeyCode, kQueueSize> queue_{};
  int queue_read_ = 1;
  int queue_write_ = 1;
  KeyCode last_code_ = 0;
  int last_column_ = 1;
  int last_row_ = 1;
  bool slow_double_click_ = false;
  uint8_t button_count_ = 0;
};

// The program's key input, made by StartKeyboard().
KeyInput& Keys();

}  // namespace zentrel
