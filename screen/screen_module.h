#pragma once

namespace zentrel {

// Makes Screen(), the visible screen (CreateScreen(0, 0, 0)), and Shadows(), replacing
// any earlier instances. StartDisplay() and StartKeyboard() come first.
void StartScreen();

}  // namespace zentrel
