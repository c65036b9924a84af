#pragma once
#include <cstdint>

namespace zentrel {

// How drop shadows are drawn; made once at start-up and never changed.
struct ShadowSettings {
  uint8_t position = 3;  // 0 up and left, 1 up and right, 2 down and left, 3 down and right
  uint8_t attr = 7;      // light grey on black
  uint8_t ch = 32;       // a space: recolour the cells and keep their characters
  uint8_t width = 2;     // columns beside the box
  uint8_t depth = 1;     // rows above or below the box
};

// The program's shadow settings, made by StartScreen() (screen_module.h).
ShadowSettings& Shadows();

}  // namespace zentrel
