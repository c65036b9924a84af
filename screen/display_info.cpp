/*
 * Detects the display adapter once, at construction, and fills the fields that DisplayInfo hands
 * out. Detection asks the most detailed video query first and falls back to older ones only when
 * it goes unanswered. IsColour joins the stored kind with the video mode of the moment, so its
 * answer can change while the object lives.
 */
#include "screen/display_info.h"

#include "platform/machine/platform.h"

namespace zentrel {

namespace {

// The active display code of the display-combination query, as an adapter kind.
uint8_t KindOfDisplayCode(uint8_t code) {
  switch (code) {
    case 0x00: return kAdapterNone;
    case 0x01: return kAdapterMda;
    case 0x04: return kAdapterEgaColour;
    case 0x05: return kAdapterEgaMono;
    case 0x07: return kAdapterVgaMono;
    case 0x08: return kAdapterVgaColour;
    case 0x0A:
    case 0x0C: return kAdapterMcgaColour;
    case 0x0B: return kAdapterMcgaMono;
    // Codes not listed, such as 0x02, count as a CGA, so a kind always results.
    default: return kAdapterCga;
  }
}

uint8_t DetectAdapter() {
  uint8_t code = 0;
  if (Sys().ReadDisplayCombination(code)) return KindOfDisplayCode(code);
  uint8_t bh = 0;
  if (!Sys().ReadEgaInformation(bh)) {
    // No EGA: the equipment word's initial video mode tells a monochrome card.
    return (Sys().EquipmentWord() & 0x30) == 0x30 ? kAdapterMda : kAdapterCga;
  }
  return bh == 0 ? kAdapterEgaColour : kAdapterEgaMono;
}

}  // namespace

DisplayInfo::DisplayInfo() {
  // Comes first because snow_prone_ below is derived from the kind.
  adapter_kind_ = DetectAdapter();
  video_segment_ = Sys().VideoMode() == 7 ? 0xB000 : 0xB800;
  snow_prone_ = adapter_kind_ == kAdapterCga;
  columns_ = 80;
  rows_ = static_cast<uint8_t>(Sys().Rows());
  video_buffer_ = Sys().TextBuffer();
}

bool DisplayInfo::IsColour() const {
  switch (adapter_kind_) {
    case kAdapterMda:
    case kAdapterMcgaMono:
    case kAdapterEgaMono:
    case kAdapterVgaMono: return false;
    default: break;
  }
  return Sys().VideoMode() != 2;
}

}  // namespace zentrel
