#pragma once
#include <cstdint>
#include <string>

#include "forms/picture_field.h"

namespace zentrel {

// A time of the time-slot dialog: "HHMM" through the picture "##:##". A value the sysop
// changed must be a time of day, 00:00 to 23:59, all four digits, or empty; anything else
// shows the " Invalid Input! " box when the field is left, and the field keeps the focus
// until it is mended (or the form is left with Esc). The value it was given stays as it
// is, whatever it holds, as long as it is not changed.
class TimeField : public PictureField {
 public:
  TimeField(int column, int row, const std::string& hhmm, FieldOptions options);

  // The check above, then PictureField's Leave.
  bool Leave() override;

  // Whether the value differs from the one the field was given.
  bool Changed() const { return Value() != given_; }

 private:
  std::string given_;
};

}  // namespace zentrel
