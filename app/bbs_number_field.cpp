/*
 * A number field whose upper bound is checked only on leaving, and only when its text differs from
 * the starting text.
 */
#include "app/bbs_number_field.h"

#include "app/field_rules.h"
#include "text/string_utils.h"

namespace zentrel {

BbsNumberField::BbsNumberField(int column, int row, int digits, const std::string& label, int32_t value)
    : IntegerField(column, row, digits), maximum_(MaximumOfDigits(digits)) {
  SetLabel(label);
  SetIntValue(value);
  // Read back from the field, so Leave compares like with like.
  given_ = Value();
}

bool BbsNumberField::Leave() {
  if (Value() != given_ && IntValue() > maximum_) {
    ShowInvalidInput(FirstRangeLine(), SecondRangeLine(), "", "0 - " + IntToText(maximum_));
    return false;
  }
  return IntegerField::Leave();
}

}  // namespace zentrel
