#pragma once
#include <array>
#include <cstdint>

#include "forms/entry_cursor.h"
#include "forms/field_options.h"
#include "forms/form_result.h"
#include "text/alignment.h"
#include "text/letter_case.h"

namespace zentrel {

// Four attributes of one kind of item: normal text, normal hot letter, focused text,
// focused hot letter. For edit fields: normal, focused, picture literals while focused,
// not selectable.
using ColourGroup = std::array<uint8_t, 4>;

// The colours of every form item and the defaults copied into each new edit field; one
// instance, Style(), shared by all forms of the program.
class FormStyle {
 public:
  // The colour defaults, or the monochrome ones (7, 15, 15, 15 in every group).
  explicit FormStyle(bool colour);

  // Each takes the four attributes in the order of its group and stores them unchanged.
  void SetLabelColours(uint8_t normal, uint8_t normal_hot, uint8_t focused, uint8_t focused_hot);
  void SetButtonColours(uint8_t normal, uint8_t normal_hot, uint8_t focused, uint8_t focused_hot);
  void SetCheckBoxColours(uint8_t normal, uint8_t normal_hot, uint8_t focused,
                          uint8_t focused_hot);
  // Kept for completeness; no item reads this group.
  void SetSpareColours(uint8_t normal, uint8_t normal_hot, uint8_t focused, uint8_t focused_hot);
  void SetFieldColours(uint8_t normal, uint8_t focused, uint8_t literal, uint8_t not_selectable);

  const ColourGroup& LabelColours() const { return label_; }
  const ColourGroup& ButtonColours() const { return button_; }
  const ColourGroup& CheckBoxColours() const { return check_box_; }
  const ColourGroup& SpareColours() const { return spare_; }
  const ColourGroup& FieldColours() const { return field_; }
  // One edit-field attribute: 1 normal, 2 focused, 3 literal, 4 not selectable
  // (0 for any other number).
  uint8_t FieldColour(int n) const;

  // Help lines; 0 writes the help text in the attributes already on the screen.
  uint8_t HelpAttr() const { return help_attr_; }
  void SetHelpAttr(uint8_t attr) { help_attr_ = attr; }

  // Defaults of new edit fields.
  uint8_t FillChar() const { return fill_char_; }
  LetterCase CaseMode() const { return case_mode_; }
  uint8_t EditCaseMode() const { return edit_case_mode_; }
  Alignment Justification() const { return justification_; }
  EntryCursor CursorPlacement() const { return cursor_placement_; }
  uint8_t InsertMode() const { return insert_mode_; }  // 0 overwrite, 1 insert
  FieldOptions Options() const { return options_; }

 private:
  ColourGroup label_;
  ColourGroup button_;
  ColourGroup check_box_;
  ColourGroup spare_;
  ColourGroup field_;
  uint8_t help_attr_ = 0;
  uint8_t fill_char_ = 250;
  LetterCase case_mode_ = kCaseAsTyped;
  uint8_t edit_case_mode_ = 0;
  Alignment justification_ = kAlignLeft;
  EntryCursor cursor_placement_ = kCursorKept;
  uint8_t insert_mode_ = 0;
  FieldOptions options_ = kOptionEmptyAccepted;
};

// The attributes WriteHotKey takes for a group in a display mode.
struct AttributePair {
  uint8_t hot;
  uint8_t normal;
};

// Focused: the group's fourth and third; normal: second and first; not selectable (and
// any other mode): the edit fields' fourth attribute for both.
AttributePair PairFor(const ColourGroup& group, DisplayMode mode);

// The program's form style, made by StartForms() (forms_module.h).
FormStyle& Style();

}  // namespace zentrel
