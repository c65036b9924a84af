#include "app/time_slots_dialog.h"

namespace zentrel {

void TimeSlotsDialog(ConfigRecord&) {}

}  // namespace zentrel
