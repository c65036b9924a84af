#pragma once

#include <utility>
#include <vector>

#include "input/keyboard_module.h"
#include "platform/machine/platform.h"
#include "screen/display_info.h"
#include "screen/display_module.h"
#include "screen/screen_module.h"
#include "support/scripted_machine.h"

namespace zentrel::test {

// The machine with the modules started in the program's order.
struct Started {
  explicit Started(int rows = 25, DisplayProfile profile = DisplayProfile::VgaColour())
      : m(rows, profile) {
    StartDisplay();
    StartKeyboard();
    StartScreen();
  }
  std::vector<Cell> All() const {
    Cell* b = const_cast<Platform&>(m.platform).TextBuffer();
    return std::vector<Cell>(b, b + 80 * m.platform.Rows());
  }
  // The (column, row) of the cells that differ from `before`, in buffer order.
  std::vector<std::pair<int, int>> ChangedSince(const std::vector<Cell>& before) const {
    std::vector<std::pair<int, int>> changed;
    const std::vector<Cell> now = All();
    for (std::size_t i = 0; i < now.size(); ++i)
      if (!(now[i] == before[i])) changed.emplace_back(static_cast<int>(i % 80) + 1, static_cast<int>(i / 80) + 1);
    return changed;
  }
  void HardwareCursor(int& column, int& row, uint8_t& start, uint8_t& end) const {
    m.platform.GetCursor(column, row, start, end);
  }
  ScriptedMachine m;
};

}  // namespace zentrel::test
