#pragma once
#include <cstdint>

namespace zentrel {

// What the window module notes at start-up: the video mode and the cursor shape then in
// force, and a flag that starts cleared. Nothing in the program acts on them.
struct WindowStartState {
  uint8_t video_mode = 0;
  uint8_t cursor_top = 0;
  uint8_t cursor_bottom = 0;
  bool flag = false;
};

// Takes the start-up record afresh (after StartScreen, before the forms).
void StartWindows();
const WindowStartState& WindowStart();

}  // namespace zentrel
