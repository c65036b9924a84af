#include "screen/display_module.h"

#include <memory>

#include "screen/colour_scheme.h"
#include "screen/display_info.h"

namespace zentrel {

namespace {
std::unique_ptr<DisplayInfo> g_display;
std::unique_ptr<ColourScheme> g_colours;
}  // namespace

DisplayInfo& Display() { return *g_display; }
ColourScheme& Colours() { return *g_colours; }

void StartDisplay() {
  // The scheme reads the display, so the display comes first.
  g_colours.reset();
  g_display = std::make_unique<DisplayInfo>();
  g_colours = std::make_unique<ColourScheme>();
}

}  // namespace zentrel
