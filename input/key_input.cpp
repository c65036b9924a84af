#include "input/key_input.h"

#include "input/mouse_device.h"
#include "platform/machine/platform.h"

namespace zentrel {

namespace {

// Timer ticks (18.2 a second since midnight) of the last polling pass that saw a mouse
// button held. A press long after it is a fresh press; one soon after is a held button.
uint32_t g_last_held_ticks = 0;

constexpr double kTicksPerSecond = 18.2;
constexpr unsigned kFreshPressMarginMs = 200;

}  // namespace

KeyInput::KeyInput() : IdleHook([] {}), KeyHook([](KeyCode&) {}) {
  g_last_held_ticks = 0;
  SetMouseMode(2);
}

void KeyInput::SetMouseMode(uint8_t mode) {
  if ((mode == 1 || mode == 2) && Mouse().Present()) {
    mouse_mode_ = mode;
    button_count_ = Mouse().ButtonCount();
  } else {
    mouse_mode_ = 0;
  }
}

bool KeyInput::QueueCode(KeyCode code) {
  const int next = queue_write_ == kQueueSize ? 1 : queue_write_ + 1;
  if (next == queue_read_) return false;  // full: one entry always stays free
  queue_[static_cast<std::size_t>(queue_write_ - 1)] = code;
  queue_write_ = next;
  return true;
}

bool KeyInput::InputWaiting() { return queue_read_ != queue_write_ || Sys().KeyPressed(); }

bool KeyInput::AltPressed() { return (Sys().ShiftState() & kAlt) != 0; }
bool KeyInput::CtrlPressed() { return (Sys().ShiftState() & kCtrl) != 0; }
bool KeyInput::ShiftPressed() { return (Sys().ShiftState() & (kLeftShift | kRightShift)) != 0; }

void KeyInput::WaitForInput() {
  KeyCode code = 0;
  if (!TakeQueued(code)) {
    bool mouse_event = false;
    for (;;) {
      if (IdleHook) IdleHook();
      if (mouse_mode_ == 2) mouse_event = PollMouse(code);
      // With a click recognised the keyboard is not asked: a keystroke that came with
      // the click waits for the next call.
      if (mouse_event || InputWaiting()) break;
      // Nothing yet: the next pass comes when something has arrived (the platform sleeps
      // until then instead of turning the loop).
      Sys().Idle();
    }
    // A code that a hook queued while waiting goes before the keyboard.
    if (!mouse_event && !TakeQueued(code)) code = ReadKeystroke();
  }
  if (KeyHook) KeyHook(code);
  last_code_ = code;
}

bool KeyInput::TakeQueued(KeyCode& code) {
  if (queue_read_ == queue_write_) return false;
  code = queue_[static_cast<std::size_t>(queue_read_ - 1)];
  queue_read_ = queue_read_ == kQueueSize ? 1 : queue_read_ + 1;
  return true;
}

bool KeyInput::PollMouse(KeyCode& code) {
  const unsigned window_ms = slow_double_click_ ? kSlowDoubleClickMs : kDoubleClickMs;
  const uint32_t now = Sys().Ticks();
  bool left = false, middle = false, right = false;
  Mouse().ReadState(left, middle, right, last_column_, last_row_);
  const bool held = left || middle || right;
  if (held) {
    const int32_t ticks = static_cast<int32_t>(now - g_last_held_ticks);
    const double elapsed_ms = ticks / kTicksPerSecond * 1000.0;
    if (elapsed_ms > window_ms + kFreshPressMarginMs) {
      code = ClickCode(window_ms);
    } else {
      Sys().Delay(kHeldRepeatMs);
      code = 0;
    }
    g_last_held_ticks = now;
    if (code == 0) code = left ? kLeftClick : right ? kRightClick : kMiddleClick;
  }
  // Clear the driver's counters for the next pass.
  int column = 0, row = 0;
  for (int button = 0; button < 3; ++button) Mouse().PressInfo(button, column, row);
  for (int button = 0; button < 3; ++button) Mouse().ReleaseInfo(button, column, row);
  return held;
}

// A fresh press: waits out the double-click window and names the buttons released in it;
// 0 when none was.
KeyCode KeyInput::ClickCode(unsigned window_ms) {
  Sys().Delay(window_ms);
  int column = 0, row = 0;
  const int left = Mouse().ReleaseInfo(0, column, row);
  const int right = Mouse().ReleaseInfo(1, column, row);
  const int middle = button_count_ > 2 ? Mouse().ReleaseInfo(2, column, row) : 0;
  // Bit 0 left, bit 1 right, bit 2 middle released.
  static constexpr KeyCode kByReleased[8] = {0,
                                             kLeftClick,
                                             kRightClick,
                                             kLeftRightClick,
                                             kMiddleClick,
                                             kLeftMiddleClick,
                                             kRightMiddleClick,
                                             kAllButtonsClick};
  KeyCode code = kByReleased[(left != 0 ? 1 : 0) | (right != 0 ? 2 : 0) | (middle != 0 ? 4 : 0)];
  if (left >= 2)
    code = kLeftDoubleClick;
  else if (right >= 2)
    code = kRightDoubleClick;
  else if (middle >= 2)
    code = kMiddleDoubleClick;
  return code;
}

KeyCode KeyInput::ReadKeystroke() {
  const uint8_t ch = Sys().ReadKey();
  if (ch != 0) return ch;
  KeyCode code = static_cast<KeyCode>(kKeyExtended + Sys().ReadKey());
  if (code >= kKeyCursorFirst && code <= kKeyCursorLast) {
    if (AltPressed())
      code += kKeyAltOffset;
    else if (ShiftPressed())
      code += kKeyShiftOffset;
    else if (CtrlPressed())
      code += kKeyCtrlOffset;
  }
  return code;
}

}  // namespace zentrel
