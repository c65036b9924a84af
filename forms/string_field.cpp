/*
 * Case conversion happens as a side effect of drawing: DrawValue may rewrite the stored value
 * first, then shows the text fitted to the field.
 */
#include "forms/string_field.h"

#include "forms/form_style.h"
#include "screen/screen_writer.h"
#include "text/string_utils.h"

namespace zentrel {

StringField::StringField(int column, int row, int width)
    : EditField(column, row, width),
      case_mode_(Style().CaseMode()),
      case_while_editing_(Style().EditCaseMode() != 0) {}

void StringField::DrawValue(DisplayMode mode) {
  if (mode != kFocused || case_while_editing_) ConvertValueCase();
  // Justification waits until the focus leaves; while focused the text stays left-aligned.
  const Alignment fit = mode == kFocused ? kAlignLeft : justification_;
  Screen().WriteAt(x1_, y1_, FieldAttr(mode),
                   FitText(fit, ShownText(), visible_width_, fill_char_));
}

void StringField::ConvertValueCase() { value_ = ConvertCase(case_mode_, value_); }

}  // namespace zentrel
