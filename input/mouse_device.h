#pragma once
#include <cstdint>

namespace zentrel {

// The one mouse of the program, over the platform's mouse driver. Presence is decided once
// when it is made; positions are 1-based text cells (8 driver pixels per cell). Without a
// mouse every operation does nothing or answers neutral values.
class MouseDevice {
 public:
  // Tests for the driver and resets it; the pointer starts hidden.
  MouseDevice();
  virtual ~MouseDevice() = default;

  bool Present() const { return present_; }
  uint8_t ButtonCount() const { return button_count_; }
  bool PointerVisible() const { return visible_; }
  // The driver's service number (0x33) when a mouse is present, else 0.
  uint16_t ServiceEntry() const { return service_entry_; }

  void ShowPointer();
  void HidePointer();
  void MovePointer(int column, int row);
  // Without a mouse the outputs are left unchanged.
  void GetPosition(int& column, int& row);
  // Without a mouse: no buttons, cell (1, 1).
  void ReadState(bool& left, bool& middle, bool& right, int& column, int& row);
  // True only when present, visible and the pointer cell lies in the rectangle (inclusive).
  bool PointerIn(int x1, int y1, int x2, int y2);
  // Presses (or releases) of button 0 left, 1 right, 2 middle since the last call (low
  // byte of the driver's count), with the cell of the last one. Without a mouse: 0.
  int PressInfo(int button, int& column, int& row);
  int ReleaseInfo(int button, int& column, int& row);

  // Driver pixels and text cells.
  static int PixelToCell(int pixel) { return pixel / 8 + 1; }
  static int CellToPixel(int cell) { return cell * 8 - 1; }

 private:
  bool present_ = false;
  uint8_t button_count_ = 0;
  uint16_t service_entry_ = 0;
  bool visible_ = false;
};

// The program's mouse, made by StartKeyboard().
MouseDevice& Mouse();

}  // namespace zentrel
