/*
 * Edits a value through a picture by keeping two cursor positions: cursor_pos_ counts characters
 * of the value, and cursor_column_ is the screen column of the matching input cell. Moves change
 * cursor_pos_ first and derive the column with ColumnOf. AcceptChar works back from the column to
 * the picture cell, so a stale column would test a key against the wrong cell.
 */
#include "forms/picture_field.h"

#include <algorithm>

#include "forms/form_style.h"
#include "input/char_classes.h"
#include "screen/screen_writer.h"
#include "text/number_format.h"
#include "text/string_utils.h"

namespace zentrel {

PictureField::PictureField(int column, int row, const std::string& picture)
    : StringField(column, row, static_cast<int>(std::min(picture.size(), kPictureCapacity))),
      picture_(picture.substr(0, kPictureCapacity)) {
  // The base class got the full picture length; only input cells hold characters, so "##:##" drops
  // from 5 to 4.
  visible_width_ = max_length_ =
      static_cast<int>(std::count_if(picture_.begin(), picture_.end(), IsInputCell));
  SetInsertMode(Style().InsertMode() != 0);
  // ColumnOf reads picture_, which is built after the base class, so the cursor column can only be
  // set here.
  PlaceOnEntry();
}

bool PictureField::IsInputCell(char p) { return p == '#' || p == '@' || p == '!' || p == '*'; }

int PictureField::ColumnOf(int n) const {
  int seen = 0;
  for (std::size_t i = 0; i < picture_.size(); ++i) {
    // Literals do not advance the count: for n = 3 in "##:##" the colon at i = 2 is passed over
    // and i = 3 matches.
    if (IsInputCell(picture_[i]) && ++seen == n) return x1_ + static_cast<int>(i);
  }
  return x1_ + static_cast<int>(picture_.size());
}

bool PictureField::AcceptChar(uint8_t& c) {
  const char ch = static_cast<char>(c);
  // Both lists see the character as typed, before a "!" cell raises it: allowing only "A" refuses
  // a typed "a".
  if (!allowed_.empty() && allowed_.find(ch) == std::string::npos) return false;
  if (!refused_.empty() && refused_.find(ch) != std::string::npos) return false;
  int index = cursor_column_ - x1_ + 1;
  if (index < 1 || index > static_cast<int>(picture_.size())) {
    // The cursor stands after the picture: only typing over the old value can go on, and
    // the character then lands in the first input cell.
    if (!(fresh_entry_ && HasOption(kOptionTypeOver))) return false;
    index = ColumnOf(1) - x1_ + 1;
    // A picture without input cells ends here, since ColumnOf(1) then lies right of the picture.
    if (index > static_cast<int>(picture_.size())) return false;
  }
  const char p = picture_[static_cast<std::size_t>(index - 1)];
  // c is a reference, so the caller receives the upper-case letter.
  if (p == '!' && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
  switch (p) {
    case '#': return (c >= '0' && c <= '9') || c == '-' || c == Numbers().DecimalChar();
    case '@': return Chars().IsLetter(c) || Chars().IsDelimiter(c);
    case '!':
    case '*': return true;
    default: return false;
  }
}

void PictureField::Clear() {
  value_.clear();
  cursor_pos_ = 1;
  PlaceOnEntry();
  Draw(kFocused);
}

void PictureField::CursorEnd() {
  if (cursor_pos_ > static_cast<int>(value_.size())) return;
  cursor_pos_ = LastCursorPos();
  cursor_column_ = ColumnOf(cursor_pos_);
}

void PictureField::CursorHome() {
  cursor_pos_ = 1;
  cursor_column_ = ColumnOf(1);
}

// The cursor column always follows CursorPos: the n-th input cell, so stepping over the
// literals between two input cells.
void PictureField::CursorLeft() {
  if (cursor_pos_ <= 1) return;
  --cursor_pos_;
  cursor_column_ = ColumnOf(cursor_pos_);
}

void PictureField::CursorRight() {
  if (cursor_pos_ >= LastCursorPos()) return;
  ++cursor_pos_;
  cursor_column_ = ColumnOf(cursor_pos_);
}

void PictureField::DeleteChar() {
  // Later characters close up across literals: deleting at position 2 of "1230" in "##:##" leaves
  // "130", shown as 13:0 and one fill character.
  if (cursor_pos_ <= std::min(static_cast<int>(value_.size()), max_length_))
    value_.erase(static_cast<std::size_t>(cursor_pos_ - 1), 1);
  DrawValue(kFocused);
}

void PictureField::Backspace() {
  if (cursor_pos_ <= 1) return;
  CursorLeft();
  DeleteChar();
  DrawValue(kFocused);
}

void PictureField::PlaceCursor() { Screen().GotoXY(cursor_column_, y1_); }

void PictureField::DrawValue(DisplayMode mode) {
  if (mode != kFocused) {
    ConvertValueCase();
    Screen().WriteAt(x1_, y1_, FieldAttr(mode), MergePicture(value_, picture_, fill_char_));
    return;
  }
  const uint8_t input_attr = FieldAttr(kFocused);
  const uint8_t literal_attr = Style().FieldColour(3);
  // k counts input cells and i counts picture cells. With "12" in "##:##", k is 2 when i reaches
  // 3, so the last two cells show the fill character.
  std::size_t k = 0;
  for (std::size_t i = 0; i < picture_.size(); ++i) {
    const int column = x1_ + static_cast<int>(i);
    if (IsInputCell(picture_[i])) {
      const char shown = k < value_.size() ? value_[k] : static_cast<char>(fill_char_);
      ++k;
      Screen().WriteAt(column, y1_, input_attr, std::string(1, shown));
    } else {
      Screen().WriteAt(column, y1_, literal_attr, std::string(1, picture_[i]));
    }
  }
}

void PictureField::PlaceOnEntry() {
  EditField::PlaceOnEntry();
  cursor_column_ = ColumnOf(cursor_pos_);
}

}  // namespace zentrel
