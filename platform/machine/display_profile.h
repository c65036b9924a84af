#pragma once
#include <cstdint>

namespace zentrel {

// How the video services answer: the display-combination, EGA-information,
// equipment-word, video-mode and character-height queries of a PC video adapter.
struct DisplayProfile {
  bool has_display_combination = true;  // function 1Ah/00h answers AL = 1Ah
  uint8_t display_code = 0x08;          // its active display code (08h: VGA, colour)
  bool has_ega_information = true;      // function 12h/BL=10h changes BX
  uint8_t ega_bh = 0;                   // 0: colour mode in effect, 1: monochrome
  uint16_t equipment_word = 0x0020;     // bits 4-5: initial video mode (11b: 80 x 25 mono)
  uint8_t video_mode = 3;               // current mode: 3 colour text, 7 monochrome, 2 colour off
  uint16_t character_height = 16;       // function 11h/30h, CX

  static DisplayProfile VgaColour() { return {}; }
  static DisplayProfile VgaMono() {
    DisplayProfile p;
    p.display_code = 0x07;
    p.ega_bh = 1;
    p.equipment_word = 0x0030;
    p.video_mode = 7;
    return p;
  }
  static DisplayProfile Mda() {
    DisplayProfile p;
    p.has_display_combination = false;
    p.has_ega_information = false;
    p.equipment_word = 0x0030;
    p.video_mode = 7;
    p.character_height = 14;
    return p;
  }
  static DisplayProfile Cga() {
    DisplayProfile p;
    p.has_display_combination = false;
    p.has_ega_information = false;
    p.equipment_word = 0x0020;
    p.video_mode = 3;
    p.character_height = 8;
    return p;
  }
  static DisplayProfile Ega(bool colour) {
    DisplayProfile p;
    p.has_display_combination = false;
    p.ega_bh = colour ? 0 : 1;
    p.video_mode = colour ? 3 : 7;
    p.character_height = 14;
    return p;
  }
  static DisplayProfile Mcga(bool colour) {
    DisplayProfile p;
    p.display_code = colour ? 0x0C : 0x0B;
    p.has_ega_information = false;
    p.video_mode = colour ? 3 : 7;
    p.character_height = 16;
    return p;
  }
};

}  // namespace zentrel
