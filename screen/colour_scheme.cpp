/*
 * Picks the default attributes once, at construction, from what Display() answers at that moment.
 * A later change of video mode does not alter them; SetWindowColours replaces the window set,
 * while the menu set stays as chosen.
 */
#include "screen/colour_scheme.h"

#include "platform/machine/platform.h"
#include "screen/display_info.h"

namespace zentrel {

ColourScheme::ColourScheme() {
  if (Display().IsColour()) {
    // The high four bits hold the background and the low four the foreground: 0x1E is yellow (14)
    // on blue (1).
    window_border_ = 0x4C;
    window_body_ = 0x4F;
    window_title_ = 0x4E;
    window_icon_ = 0x43;
    menu_border_ = 0x17;
    menu_title_ = 0x1E;
    menu_icon_ = 0x1B;
    menu_highlight_hot_ = 0x4E;
    menu_highlight_text_ = 0x4F;
    menu_hot_ = 0x1E;
    menu_text_ = 0x1F;
    menu_inactive_ = 0x17;
    // The highlight has its own background here, 4 against 1, so both markers stay 0.
    SetMarks(0, 0, 251, 32);
  } else {
    window_border_ = 0x70;
    window_body_ = 0x70;
    window_title_ = 0x70;
    window_icon_ = 0x70;
    menu_border_ = 0x70;
    menu_title_ = 0x70;
    menu_icon_ = 0x70;
    menu_highlight_hot_ = 0x07;
    menu_highlight_text_ = 0x0F;
    menu_hot_ = 0x0F;
    menu_text_ = 0x70;
    menu_inactive_ = 0x08;
    SetMarks(16, 17, 251, 32);  // ► and ◄ mark the highlighted item
  }
}

void ColourScheme::SetWindowColours(uint8_t border, uint8_t body, uint8_t icon, uint8_t title) {
  window_border_ = border;
  window_body_ = body;
  window_icon_ = icon;
  window_title_ = title;
}

void ColourScheme::SetMarks(uint8_t before, uint8_t after, uint8_t mark3, uint8_t mark4) {
  marker_before_ = before;
  marker_after_ = after;
  mark3_ = mark3;
  mark4_ = mark4;
}

void ErrorBeep() {
  Sys().Sound(2000);
  Sys().Delay(100);
  Sys().NoSound();
}

}  // namespace zentrel
