/*
 * Base fixture that starts the toolkit's modules from the display up to the message boxes, then
 * fills the screen, so that tests can compare Cells() before and after a pop-up.
 */
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "forms/forms_module.h"
#include "input/keyboard_module.h"
#include "input/mouse_device.h"
#include "popups/popups_module.h"
#include "screen/display_module.h"
#include "screen/screen_module.h"
#include "screen/screen_writer.h"
#include "support/form_result_print.h"
#include "support/scripted_machine.h"
#include "windows/window_module.h"

namespace zentrel::test {

// The toolkit up to the pop-ups on a scripted machine, over a screen of varied cells.
class PopupsTest : public ::testing::Test {
 protected:
  explicit PopupsTest(DisplayProfile profile = DisplayProfile::VgaColour())
      : m(25, profile) {
    m.gap_ms = 200;
    StartDisplay();
    StartKeyboard();
    StartScreen();
    StartWindows();
    StartForms();
    StartMessageBoxes();
    Cell* b = Sys().TextBuffer();
    // Characters run from 33 to 122 and attributes from 1 to 127. The pair repeats after 90 * 127
    // cells, so no two of these 2000 match.
    for (int i = 0; i < 80 * 25; ++i)
      b[i] = Cell{static_cast<uint8_t>(33 + (i * 7) % 90), static_cast<uint8_t>(1 + (i * 3) % 127)};
  }
  std::vector<Cell> Cells() const {
    const Cell* b = const_cast<Platform&>(m.platform).TextBuffer();
    return std::vector<Cell>(b, b + 80 * 25);
  }
  ScriptedMachine m;
};

}  // namespace zentrel::test
