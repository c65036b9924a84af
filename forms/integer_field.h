#pragma once
#include <cstdint>
#include <string>

#include "forms/edit_field.h"

namespace zentrel {

// A field holding the decimal text of a whole number: it takes digits and a leading
// sign, and when left checks the number against its range, showing the " Invalid Input! "
// box and keeping the focus when it is out of range.
//
//   IntegerField group(50, 8, 3);
//   group.SetRange(0, 255);
//   group.SetIntValue(slot.group);
//   ... form.Run() ...
//   slot.group = group.IntValue();
class IntegerField : public EditField {
 public:
  static constexpr std::size_t kMessageCapacity = 60;

  // As EditField; no range.
  IntegerField(int column, int row, int width);

  // Overrides, in slot order.
  // With a range, a value that is not a number or lies outside it shows the box and
  // answers false; option 1 lets an empty value through unchecked.
  bool Leave() override;
  ~IntegerField() override = default;
  // Digits; "-" and "+" only at the first position, once, and only when the range
  // leaves room for them (no range, minimum below 0 for "-", maximum above 0 for "+").
  bool AcceptChar(uint8_t& c) override;
  // The value cut to the field, padded with FillChar.
  void DrawValue(DisplayMode mode) override;

  // minimum = maximum means no range.
  void SetRange(int32_t minimum, int32_t maximum);
  // The number's text; with option 2, 0 leaves the field empty.
  void SetIntValue(int32_t n);
  // The number, 0 for an empty value or a text that is not digits only (such as "-5").
  int32_t IntValue() const;

  // The two lines of the out-of-range box, shared by every integer field (each cut to 60
  // characters). The range itself follows them, as "0 - 255".
  static void SetRangeMessages(const std::string& first, const std::string& second);
  static const std::string& FirstRangeLine();
  static const std::string& SecondRangeLine();

 private:
  int32_t minimum_ = 0;
  int32_t maximum_ = 0;
};

}  // namespace zentrel
