#pragma once

namespace zentrel {

// Makes Display() and then Colours(), replacing any earlier instances.
// The platform must be installed first.
void StartDisplay();

}  // namespace zentrel
