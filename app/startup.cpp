/*
 * Brings up the toolkit by calling one start function per module, lowest layer first, so a new
 * module's call belongs after those it builds on.
 */
#include "app/startup.h"

#include "forms/forms_module.h"
#include "input/keyboard_module.h"
#include "popups/popups_module.h"
#include "screen/display_module.h"
#include "screen/screen_module.h"
#include "text/day_month_names.h"
#include "text/number_format.h"
#include "windows/window_module.h"

namespace zentrel {

void StartToolkit() {
  StartDisplay();
  StartKeyboard();
  StartScreen();
  StartWindows();
  StartForms();
  StartMessageBoxes();
  StartDayMonthNames();
  StartNumberFormat();
}

}  // namespace zentrel
