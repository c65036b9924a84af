#pragma once
#include <cstdint>
#include <string>

#include "forms/integer_field.h"

namespace zentrel {

// A number of the BBS specifics: an integer field without a range, so it takes what its
// width allows (a sign too, which reads back as 0), but a value the sysop changed must
// also fit the field's digits (0 to 99 for two) when it is left: a longer number the
// record held, typed over in part, shows the " Invalid Input! " box. The value it was
// given stays as it is, whatever it holds, as long as it is not changed.
class BbsNumberField : public IntegerField {
 public:
  BbsNumberField(int column, int row, int digits, const std::string& label, int32_t value);

  // The check above, then IntegerField's Leave.
  bool Leave() override;

 private:
  int32_t maximum_;
  std::string given_;
};

}  // namespace zentrel
