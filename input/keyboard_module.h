#pragma once

namespace zentrel {

// Makes the keyboard and mouse objects, in this order: Chars(), Mouse(), Keys(); each
// replaces any earlier instance. The string utilities then convert case with Chars()'
// case procedures.
void StartKeyboard();

}  // namespace zentrel
