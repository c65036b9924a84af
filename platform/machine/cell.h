#pragma once
#include <cstdint>

namespace zentrel {

// One character cell of the text display: the code page 437 character, then its attribute
// (bits 0-3 foreground, 4-6 background, 7 blink or bright background).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 2, "a cell is two bytes, as in video memory");

}  // namespace zentrel
