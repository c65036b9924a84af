/*
 * Holds the visible writer and the shadow settings in two pointers that stay empty until
 * StartScreen() runs, so neither accessor may be called before it.
 */
#include "screen/screen_module.h"

#include <memory>

#include "screen/screen_writer.h"
#include "screen/shadow_settings.h"

namespace zentrel {

namespace {
std::unique_ptr<ScreenWriter> g_screen;
std::unique_ptr<ShadowSettings> g_shadows;
}  // namespace

ScreenWriter& Screen() { return *g_screen; }
ShadowSettings& Shadows() { return *g_shadows; }

void StartScreen() {
  g_screen.reset();
  g_screen = std::make_unique<ScreenWriter>();
  g_screen->CreateScreen(0, 0, 0);
  g_shadows = std::make_unique<ShadowSettings>();
}

}  // namespace zentrel
