#pragma once
#include <string>

#include "forms/string_field.h"

namespace zentrel {

// A path of the directories dialog: as many characters as the record holds for it, shown
// and typed in upper case, the first key typed replacing the old path, and only the
// characters a text of the record may hold as typed (no control codes), as set takes them.
class PathField : public StringField {
 public:
  PathField(int column, int row, int width, const std::string& label, const std::string& path,
            const std::string& help);

  // IsTextCharacter of the field rules.
  bool AcceptChar(uint8_t& c) override;
};

}  // namespace zentrel
