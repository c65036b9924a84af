/*
 * Turns a windows error code into text and ends the program after printing it.
 */
#include "windows/window_error.h"

#include <string>

#include "platform/machine/platform.h"

namespace zentrel {

const char* WindowErrorMessage(int code) {
  switch (code) {
    case kNotEnoughMemoryForWindow:
      return "Not enough memory to create window";
    case kInvalidWindowDimensions:
      return "Invalid window dimensions";
    case kNotEnoughMemoryForZozidUre:
      return "Not enough memory to create ZozidUre";
    default:
      return "Unknown Error";
  }
}

void WindowError(int code) {
  // The std::string must come first, because + cannot join a literal to the const char* returned.
  Sys().ConsoleWrite(std::string("DerIZI error: ") + WindowErrorMessage(code) + "\n");
  Sys().Exit(0);
}

}  // namespace zentrel
