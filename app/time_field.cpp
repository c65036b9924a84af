/*
 * Refuses to let go of a time field while it holds a changed, non-empty value that FaultOfTime
 * rejects.
 */
#include "app/time_field.h"

#include "app/field_rules.h"

namespace zentrel {

TimeField::TimeField(int column, int row, const std::string& hhmm, FieldOptions options)
    : PictureField(column, row, kTimePicture) {
  SetValue(hhmm);
  SetOptions(options);
  // Read back after SetValue, so Changed() compares with the value as stored.
  given_ = Value();
}

bool TimeField::Leave() {
  if (Changed() && !Value().empty() && FaultOfTime(Value()) != TimeFault::kNone) {
    ShowInvalidInput(" The time you entered is not a time of day. ",
                     " Enter hours and minutes in the following range: ", "", kTimeRange);
    return false;
  }
  return PictureField::Leave();
}

}  // namespace zentrel
