#pragma once

#include "app/config_record.h"

namespace zentrel {

// The main menu's bbs setup dialog: edits its settings of the record, storing them only
// when the user finishes the form.
void BbsSetupDialog(ConfigRecord& record);

}  // namespace zentrel
