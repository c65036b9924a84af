#pragma once

#include "app/config_record.h"

namespace zentrel {

// The main menu's time slots dialog: edits its settings of the record, storing them only
// when the user finishes the form.
void TimeSlotsDialog(ConfigRecord& record);

}  // namespace zentrel
