#pragma once
#include <cstdint>

namespace zentrel {

// Keyboard shift-state bits, as the PC keyboard reports them.
enum ShiftBits : uint8_t {
  kRightShift = 0x01,
  kLeftShift = 0x02,
  kCtrl = 0x04,
  kAlt = 0x08,
};

// Mouse button bits, as the mouse driver reports them.
enum MouseButtonBits : uint8_t {
  kLeftButton = 0x01,
  kRightButton = 0x02,
  kMiddleButton = 0x04,
};

// One keystroke: a character byte, or 0 and a scan code for an extended key, with the
// shift state that was in force when it was typed.
struct KeyStroke {
  uint8_t ch = 0;
  uint8_t scan = 0;
  uint8_t shift = 0;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// The mouse as a report gives it: buttons held and the pointer cell (1-based).
struct MouseReport {
  uint8_t buttons = 0;
  int column = 1;
  int row = 1;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

// What a backend delivers while the program waits.
struct InputEvent {
  enum class Kind : uint8_t { kKey, kMouse };
  Kind kind = Kind::kKey;
  KeyStroke key;
  MouseReport mouse;
};

}  // namespace zentrel
