#pragma once

#include "app/config_record.h"

namespace zentrel {

// The main menu's errorlevels dialog: edits its settings of the record, storing them only
// when the user finishes the form.
void ErrorlevelsDialog(ConfigRecord& record);

}  // namespace zentrel
