/*
 * Edits a number as text and checks it in two stages. AcceptChar filters single keystrokes by what
 * the range could allow, and Leave judges the whole text once the user moves on. Both treat equal
 * limits as no range, and the message lines are shared by all integer fields.
 */
#include "forms/integer_field.h"

#include "screen/screen_writer.h"
#include "text/string_utils.h"

namespace zentrel {

namespace {

struct RangeMessages {
  std::string first = " The number you entered is out of range. ";
  std::string second = " Enter a number in the following range: ";
};

RangeMessages& Messages() {
  // Built on the first call, so the default lines exist before any field or setter needs them.
  static RangeMessages messages;
  return messages;
}

}  // namespace

IntegerField::IntegerField(int column, int row, int width) : EditField(column, row, width) {}

bool IntegerField::Leave() {
  const int32_t n = IntValue();
  const bool unchecked =
      (HasOption(kOptionEmptyAccepted) && value_.empty()) || minimum_ == maximum_;
  // IntValue gives 0 for text that is not a number, so the text is tested too; otherwise such text
  // would pass a range like 0 to 255.
  if (!unchecked && (!IsNumberText(value_) || n > maximum_ || n < minimum_)) {
    ShowInvalidInput(FirstRangeLine(), SecondRangeLine(), "",
                     IntToText(minimum_) + " - " + IntToText(maximum_));
    return false;
  }
  DrawValue(kNormal);
  DrawLabel(kNormal);
  ClearHelp();
  return true;
}

bool IntegerField::AcceptChar(uint8_t& c) {
  const bool at_start = cursor_pos_ <= 1;
  if (c == '+' || c == '-') {
    if (value_.find(static_cast<char>(c)) != std::string::npos || !at_start) return false;
    // With the range 0 to 255, "-" is refused because 0 is not below 0, and "+" is taken because
    // 255 is above 0.
    if (minimum_ == maximum_) return true;
    return c == '-' ? minimum_ < 0 : maximum_ > 0;
  }
  return c >= '0' && c <= '9';
}

void IntegerField::DrawValue(DisplayMode mode) {
  Screen().WriteAt(x1_, y1_, FieldAttr(mode), FitLeft(value_, max_length_, fill_char_));
}

void IntegerField::SetRange(int32_t minimum, int32_t maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

void IntegerField::SetIntValue(int32_t n) {
  value_ = HasOption(kOptionZeroShowsEmpty) && n == 0 ? std::string() : IntToText(n);
  // The cursor stays where it was, as far as the new text reaches.
  KeepCursorInValue();
}

int32_t IntegerField::IntValue() const { return IsNumberText(value_) ? TextToInt(value_) : 0; }

void IntegerField::SetRangeMessages(const std::string& first, const std::string& second) {
  Messages().first = first.substr(0, kMessageCapacity);
  Messages().second = second.substr(0, kMessageCapacity);
}

const std::string& IntegerField::FirstRangeLine() { return Messages().first; }
const std::string& IntegerField::SecondRangeLine() { return Messages().second; }

}  // namespace zentrel
