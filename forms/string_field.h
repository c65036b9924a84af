#pragma once
#include <cstdint>

#include "forms/edit_field.h"
#include "text/letter_case.h"

namespace zentrel {

// Free text of up to its width in characters, with a case conversion applied whenever
// the field is drawn unfocused (and, when asked, while it is being edited): the stored
// value changes, not only what the screen shows.
//
//   StringField path(20, 9, 40);
//   path.SetCase(kCaseUpper);
//   path.SetCaseWhileEditing(true);   // typed letters show and are kept in upper case
class StringField : public EditField {
 public:
  // As EditField; the case settings from Style().
  StringField(int column, int row, int width);

  // Converts the value's case unless it is being edited (or always, with case while
  // editing), then shows it cut to the field and padded with FillChar.
  void DrawValue(DisplayMode mode) override;

  void SetCase(LetterCase mode) { case_mode_ = mode; }
  LetterCase CaseMode() const { return case_mode_; }
  void SetCaseWhileEditing(bool on) { case_while_editing_ = on; }
  bool CaseWhileEditing() const { return case_while_editing_; }

 protected:
  void ConvertValueCase();

  LetterCase case_mode_;
  bool case_while_editing_;
};

}  // namespace zentrel
