#include "app/path_field.h"

#include "app/field_rules.h"

namespace zentrel {

namespace {

constexpr int kHelpColumn = 25;
constexpr int kHelpRow = 25;
// The first key typed replaces the old path; no move-on when the field is full.
constexpr FieldOptions kPathOptions = kOptionTypeOver;

}  // namespace

PathField::PathField(int column, int row, int width, const std::string& label, const std::string& path,
                     const std::string& help)
    : StringField(column, row, width) {
  SetLabel(label);
  SetValue(path);
  SetCase(kPathCase);
  SetCaseWhileEditing(true);
  SetOptions(kPathOptions);
  SetHelp(kHelpColumn, kHelpRow, help);
}

bool PathField::AcceptChar(uint8_t& c) { return IsTextCharacter(c); }

}  // namespace zentrel
