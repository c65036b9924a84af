/*
 * Turns a screen error code into its message, prints it through the platform layer and ends the
 * program there; a code outside the three known ones prints as "Unknown Error".
 */
#include "screen/screen_error.h"

#include <string>

#include "platform/machine/platform.h"

namespace zentrel {

namespace {
const char* MessageOf(int code) {
  switch (code) {
    case kScreenNoMemory: return "Not enough memory to initialize screen";
    case kScreenInactive: return "Cannot write to inactive screen";
    case kScreenNoMemoryForCopy: return "Not enough memory for screen move/copy";
    default: return "Unknown Error";
  }
}
}  // namespace

void ScreenError(int code) {
  Sys().ConsoleWrite(std::string("derEVID error: ") + MessageOf(code) + "\n");
  Sys().Exit(0);
}

}  // namespace zentrel
