#pragma once
#include <cstdint>

#include "app/config_record.h"

namespace zentrel {

// The program's main line, after the toolkit has started: clears the console, sets the
// program's colours, loads ZENTREL.CFG (a corrupt file ends the program with status 1),
// shows the credit box, runs the main menu until the user quits, asks whether to save
// (with changes, Esc there goes back to the menu), and ends with "Exit from Setup" and
// status 0. It never returns.
[[noreturn]] void RunSetupProgram(ConfigRecord& record);

// The main menu's entries.
enum MainMenuEntry : uint8_t {
  kEntryTimeSlots = 2,
  kEntryDirectories = 3,
  kEntryErrorlevels = 4,
  kEntryBbsSetup = 5,
  kEntryQuit = 7,
};

}  // namespace zentrel
