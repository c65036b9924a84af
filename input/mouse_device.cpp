/*
 * Puts the platform's pixel-based mouse services in terms of 1-based text cells. The constructor
 * settles whether a mouse is there, and the other methods test that result before they reach the
 * driver. The show and hide calls made here are remembered in visible_, which PointerIn consults
 * before it reads the position.
 */
#include "input/mouse_device.h"

#include "platform/machine/platform.h"

namespace zentrel {

namespace {
constexpr uint16_t kMouseService = 0x33;
}  // namespace

MouseDevice::MouseDevice() {
  button_count_ = 0;
  int buttons = 0;
  // No driver at all, or one whose reset answers that no mouse is there.
  present_ = Sys().MouseDriverInstalled() && Sys().MouseReset(buttons);
  if (present_) {
    service_entry_ = kMouseService;
    visible_ = false;
    // The second reset gives the button count; a reset leaves the pointer hidden.
    Sys().MouseReset(buttons);
    button_count_ = static_cast<uint8_t>(buttons);
  }
  visible_ = false;
}

void MouseDevice::ShowPointer() {
  if (!present_ || visible_) return;
  Sys().MouseShow();
  visible_ = true;
}

void MouseDevice::HidePointer() {
  // The driver counts hides, so a repeated one would take two shows to undo; the visible_ test
  // prevents that.
  if (!present_ || !visible_) return;
  Sys().MouseHide();
  visible_ = false;
}

void MouseDevice::MovePointer(int column, int row) {
  if (!present_) return;
  // Cell 80 becomes pixel 639, the last of its eight, and converts back to 80.
  Sys().MouseSetPosition(CellToPixel(column), CellToPixel(row));
}

void MouseDevice::GetPosition(int& column, int& row) {
  if (!present_) return;
  int x = 0, y = 0;
  Sys().MousePosition(x, y);
  column = PixelToCell(x);
  row = PixelToCell(y);
}

void MouseDevice::ReadState(bool& left, bool& middle, bool& right, int& column, int& row) {
  if (!present_) {
    left = middle = right = false;
    column = row = 1;
    return;
  }
  uint8_t buttons = 0;
  int x = 0, y = 0;
  // Unlike GetPosition, this takes in new input and may sleep while a button is held.
  Sys().MouseGetState(buttons, x, y);
  left = (buttons & kLeftButton) != 0;
  right = (buttons & kRightButton) != 0;
  middle = (buttons & kMiddleButton) != 0;
  column = PixelToCell(x);
  row = PixelToCell(y);
}

bool MouseDevice::PointerIn(int x1, int y1, int x2, int y2) {
  if (!present_ || !visible_) return false;
  int column = 0, row = 0;
  GetPosition(column, row);
  return column >= x1 && column <= x2 && row >= y1 && row <= y2;
}

int MouseDevice::PressInfo(int button, int& column, int& row) {
  if (!present_) return 0;
  int x = 0, y = 0;
  // Reading clears the driver's count; at 0 the cell still comes from the last recorded press.
  const int count = Sys().MousePressInfo(button, x, y) & 0xFF;
  column = PixelToCell(x);
  row = PixelToCell(y);
  return count;
}

int MouseDevice::ReleaseInfo(int button, int& column, int& row) {
  if (!present_) return 0;
  int x = 0, y = 0;
  const int count = Sys().MouseReleaseInfo(button, x, y) & 0xFF;
  column = PixelToCell(x);
  row = PixelToCell(y);
  return count;
}

}  // namespace zentrel
