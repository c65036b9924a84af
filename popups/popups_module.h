#pragma once

namespace zentrel {

// Starts the message-box module: from now on a field that refuses a value shows the
// " Invalid Input! " box.
void StartMessageBoxes();

}  // namespace zentrel
