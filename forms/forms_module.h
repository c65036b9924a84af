#pragma once

namespace zentrel {

// Makes Style() with the colour or the monochrome defaults, as Display() can show them,
// replacing any earlier instance, and clears EscapeRequested and HelpRequested.
// StartDisplay() comes first.
void StartForms();

}  // namespace zentrel
