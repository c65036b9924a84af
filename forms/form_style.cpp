/*
 * Holds attribute bytes in groups of four, filled from a colour or a monochrome set and
 * replaceable group by group, and picks a pair from a group by display mode.
 */
#include "forms/form_style.h"

namespace zentrel {

namespace {
constexpr ColourGroup kMonochrome = {7, 15, 15, 15};
}  // namespace

FormStyle::FormStyle(bool colour) {
  if (colour) {
    label_ = {78, 76, 79, 76};
    button_ = {32, 46, 47, 46};
    check_box_ = {48, 62, 63, 62};
    spare_ = {48, 62, 31, 30};
    field_ = {48, 31, 23, 71};
  } else {
    label_ = button_ = check_box_ = spare_ = field_ = kMonochrome;
  }
}

void FormStyle::SetLabelColours(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  label_ = {a, b, c, d};
}
void FormStyle::SetButtonColours(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  button_ = {a, b, c, d};
}
void FormStyle::SetCheckBoxColours(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  check_box_ = {a, b, c, d};
}
void FormStyle::SetSpareColours(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  spare_ = {a, b, c, d};
}
void FormStyle::SetFieldColours(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  field_ = {a, b, c, d};
}

uint8_t FormStyle::FieldColour(int n) const {
  return n >= 1 && n <= 4 ? field_[static_cast<std::size_t>(n - 1)] : 0;
}

AttributePair PairFor(const ColourGroup& group, DisplayMode mode) {
  switch (mode) {
    case kFocused:
      return {group[3], group[2]};
    case kNormal:
      return {group[1], group[0]};
    default: {
      // The group passed in is not used here: the colour comes from the field group of Style().
      // Both halves are equal, so a hot letter does not stand out, and a 0 makes DrawLabel fall
      // back to WritePlain.
      uint8_t a = Style().FieldColour(4);
      return {a, a};
    }
  }
}

}  // namespace zentrel
