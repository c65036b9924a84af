/*
 * Registers a reporter that shows four lines of text in a message box and returns after the user
 * has ended it.
 */
#include "popups/popups_module.h"

#include "forms/invalid_input.h"
#include "popups/message_box.h"

namespace zentrel {

void StartMessageBoxes() {
  SetInvalidInputReporter([](const std::string& line1, const std::string& line2,
                             const std::string& line3, const std::string& line4) {
    // Each report needs its own box, as a box runs once.
    MessageBox box(kFrameDouble, " Invalid Input! ");
    box.AddLine("");
    box.AddLine(" " + line1);
    box.AddLine(" " + line2);
    box.AddLine(" " + line3);
    box.AddLine(" " + line4);
    box.AddLine("");
    box.Show();
  });
}

}  // namespace zentrel
