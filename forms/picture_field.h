#pragma once
#include <string>

#include "forms/string_field.h"

namespace zentrel {

// A string field shaped by a picture: "#", "@", "!" and "*" are input cells, every other
// character is a literal that is shown as it is and that the cursor skips. The value
// holds the input cells' characters only: "##:##" showing 12:30 has the value "1230".
//
//   "#"  digits, "-" and the number format's decimal character
//   "@"  letters and the word delimiters (space , . : ;)
//   "!"  anything; a to z are kept in upper case
//   "*"  anything, as typed
//
//   PictureField start(30, 8, "##:##");   // columns 30 to 34, four input cells
//   start.SetValue("0930");
class PictureField : public StringField {
 public:
  static constexpr std::size_t kPictureCapacity = 80;
  static constexpr std::size_t kCharsCapacity = 40;

  // Spans the picture (cut to 80 characters); width and maximum length are its number
  // of input cells.
  PictureField(int column, int row, const std::string& picture);

  // Overrides, in slot order.
  // The allowed and refused characters, then what the cell under the cursor takes.
  bool AcceptChar(uint8_t& c) override;
  // As EditField's, with the cursor column following the input cells.
  void Clear() override;
  void CursorEnd() override;
  void CursorHome() override;
  void CursorLeft() override;
  void CursorRight() override;
  void DeleteChar() override;
  void Backspace() override;
  void PlaceCursor() override;
  // Unfocused, the case-converted value merged into the picture; focused, cell by
  // cell with the literals in the literal colour.
  void DrawValue(DisplayMode mode) override;
  // EditField's rule, then the cursor column of the new position.
  void PlaceOnEntry() override;

  // When not empty, a typed character must be one of these (up to 40 kept).
  void SetAllowedChars(const std::string& chars) { allowed_ = chars.substr(0, kCharsCapacity); }
  // When not empty, a typed character must be none of these (up to 40 kept).
  void SetRefusedChars(const std::string& chars) { refused_ = chars.substr(0, kCharsCapacity); }

  // The screen column of input cell n (from 1); past the last one, the column right of
  // the picture. For "##:##" at column 40: 40, 41, 43, 44, then 45.
  int ColumnOf(int n) const;
  int CursorColumn() const { return cursor_column_; }

 private:
  static bool IsInputCell(char p);

  std::string picture_;
  int cursor_column_ = 0;
  std::string allowed_;
  std::string refused_;
};

}  // namespace zentrel
