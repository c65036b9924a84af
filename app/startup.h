#pragma once

namespace zentrel {

// Creates the toolkit's shared objects from the bottom up, in the program's start-up order:
// display detection and colour scheme, character classes, mouse and key input, the screen
// and its shadow settings, the window module, the form style, message boxes, the day and
// month names and the number format. Nothing is drawn. Calling it again starts afresh.
void StartToolkit();

}  // namespace zentrel
