#include "app/errorlevels_dialog.h"

namespace zentrel {

void ErrorlevelsDialog(ConfigRecord&) {}

}  // namespace zentrel
