#include "app/bbs_setup_dialog.h"

namespace zentrel {

void BbsSetupDialog(ConfigRecord&) {}

}  // namespace zentrel
