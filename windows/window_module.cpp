/*
 * Keeps a file-local record of video mode and cursor shape, overwritten by StartWindows and read
 * through WindowStart.
 */
#include "windows/window_module.h"

#include "platform/machine/platform.h"

namespace zentrel {

namespace {
WindowStartState g_start;
}  // namespace

void StartWindows() {
  int column = 1;
  int row = 1;
  uint8_t top = 0;
  uint8_t bottom = 0;
  Sys().GetCursor(column, row, top, bottom);
  g_start.video_mode = Sys().VideoMode();
  // Only the low four bits are kept: 0x2D becomes 0x0D.
  g_start.cursor_top = static_cast<uint8_t>(top & 0x0F);
  g_start.cursor_bottom = static_cast<uint8_t>(bottom & 0x0F);
  g_start.flag = false;
}

const WindowStartState& WindowStart() { return g_start; }

}  // namespace zentrel
