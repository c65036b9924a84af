/*
 * Holds the program's single form style; Style() dereferences the pointer, so StartForms() must
 * run before a field is built or drawn.
 */
#include "forms/forms_module.h"

#include <memory>

#include "forms/form_item.h"
#include "forms/form_style.h"
#include "screen/display_info.h"

namespace zentrel {

namespace {
std::unique_ptr<FormStyle> g_style;
}  // namespace

FormStyle& Style() { return *g_style; }

void StartForms() {
  g_style = std::make_unique<FormStyle>(Display().IsColour());
  EscapeRequested() = false;
  HelpRequested() = false;
}

}  // namespace zentrel
