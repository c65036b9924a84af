#include "app/directories_dialog.h"

namespace zentrel {

void DirectoriesDialog(ConfigRecord&) {}

}  // namespace zentrel
