#pragma once

#include "app/config_record.h"

namespace zentrel {

// The main menu's directories dialog: edits its settings of the record, storing them only
// when the user finishes the form.
void DirectoriesDialog(ConfigRecord& record);

}  // namespace zentrel
