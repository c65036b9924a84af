#pragma once
#include <cstdint>

#include "input/key_code.h"

namespace zentrel {

// The attributes that windows and pop-up menus take by default, the key that starts a
// keyboard move of a window and the marks beside the highlighted menu item. Chosen from
// a colour set or a monochrome set by what the display can show.
class ColourScheme {
 public:
  // Reads Display(): colour set when it IsColour(), else the monochrome set.
  ColourScheme();

  uint8_t WindowBorder() const { return window_border_; }
  uint8_t WindowBody() const { return window_body_; }
  uint8_t WindowTitle() const { return window_title_; }
  uint8_t WindowIcon() const { return window_icon_; }
  KeyCode WindowMoveKey() const { return window_move_key_; }
  uint8_t MenuBorder() const { return menu_border_; }
  uint8_t MenuTitle() const { return menu_title_; }
  uint8_t MenuIcon() const { return menu_icon_; }
  uint8_t MenuHighlightHot() const { return menu_highlight_hot_; }
  uint8_t MenuHighlightText() const { return menu_highlight_text_; }
  uint8_t MenuHot() const { return menu_hot_; }
  uint8_t MenuText() const { return menu_text_; }
  uint8_t MenuInactive() const { return menu_inactive_; }
  // Shown before / after the highlighted menu item when not 0.
  uint8_t MarkerBefore() const { return marker_before_; }
  uint8_t MarkerAfter() const { return marker_after_; }

  // Note the order: the icon comes before the title.
  void SetWindowColours(uint8_t border, uint8_t body, uint8_t icon, uint8_t title);

 private:
  void SetMarks(uint8_t before, uint8_t after, uint8_t mark3, uint8_t mark4);

  uint8_t window_border_;
  uint8_t window_body_;
  uint8_t window_title_;
  uint8_t window_icon_;
  KeyCode window_move_key_ = kKeyCtrlF5;
  uint8_t menu_border_;
  uint8_t menu_title_;
  uint8_t menu_icon_;
  uint8_t menu_highlight_hot_;
  uint8_t menu_highlight_text_;
  uint8_t menu_hot_;
  uint8_t menu_text_;
  uint8_t menu_inactive_;
  uint8_t marker_before_ = 0;
  uint8_t marker_after_ = 0;
  uint8_t mark3_ = 251;
  uint8_t mark4_ = 32;
};

// The program's colour scheme, made by StartDisplay() (display_module.h).
ColourScheme& Colours();

// The refusal beep: 2000 Hz for 100 ms, then silence.
void ErrorBeep();

}  // namespace zentrel
