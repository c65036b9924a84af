/*
 * Edits one line of text in place on the screen. Enter shows the field focused and arms type-over,
 * HandleKey turns each key into a change of value or cursor and a form result, and Leave redraws
 * the field in its normal look. The methods share value_, cursor_pos_ and max_length_; the cursor
 * stays between 1 and LastCursorPos(), so cursor_pos_ - 1 can index the value. Many steps are
 * virtual calls, so a derived field can replace one and keep the rest.
 */
#include "forms/edit_field.h"

#include <algorithm>

#include "forms/form_style.h"
#include "forms/invalid_input.h"
#include "input/key_input.h"
#include "screen/colour_scheme.h"
#include "screen/screen_writer.h"
#include "text/string_utils.h"

namespace zentrel {

// max_length_ copies visible_width_, which works because visible_width_ is declared first in the
// class.
EditField::EditField(int column, int row, int width)
    : insert_mode_(Style().InsertMode() != 0),
      options_(Style().Options()),
      fill_char_(Style().FillChar()),
      visible_width_(std::clamp(width, 0, 255)),
      max_length_(visible_width_),
      cursor_placement_(Style().CursorPlacement()),
      justification_(Style().Justification()) {
  x1_ = column;
  y1_ = y2_ = row;
  x2_ = column + visible_width_ - 1;
}

void EditField::Draw(DisplayMode mode) {
  PlaceOnEntry();
  DrawValue(mode);
}

FormResult EditField::Enter(KeyCode, int, int) {
  Draw(kFocused);
  DrawLabel(kFocused);
  ShowHelp();
  fresh_entry_ = true;
  ShowInsertMode(insert_mode_);
  PlaceOnEntry();
  PlaceCursor();
  return kFormNothing;
}

FormResult EditField::HandleKey(KeyCode key, int, int) {
  switch (key) {
    case kKeyBackspace: Backspace(); break;
    case kKeyAltD: Clear(); break;
    case kKeyDel: DeleteChar(); break;
    case kKeyHome: CursorHome(); break;
    case kKeyEnd: CursorEnd(); break;
    case kKeyLeft: CursorLeft(); break;
    case kKeyRight: CursorRight(); break;
    case kKeyIns:
      insert_mode_ = !insert_mode_;
      ShowInsertMode(insert_mode_);
      break;
    default:
      if (key >= kKeySpace && key <= 255) TypeChar(static_cast<uint8_t>(key));
      break;
  }
  const bool printable = key >= kKeySpace && key <= 255;
  FormResult result = kFormNothing;
  if (key == kKeyEnter || key == kLeftDoubleClick) {
    result = Confirm();
  } else if (key == kKeyEsc) {
    // Tested after the key has been applied: with max_length_ 4, typing the fourth character puts
    // the cursor on 5 and moves on.
    result = kFormEscape;
  } else if (HasOption(kOptionMoveOnFull) && static_cast<int>(value_.size()) >= max_length_ &&
             printable && cursor_pos_ > max_length_) {
    result = kFormNext;
  }
  // Cleared only after TypeChar has read it; any first key, even an arrow, ends the chance to type
  // over.
  fresh_entry_ = false;
  PlaceCursor();
  return result;
}

bool EditField::Leave() {
  DrawValue(kNormal);
  DrawLabel(kNormal);
  ClearHelp();
  return true;
}

void EditField::ShowInsertMode(bool insert) {
  if (insert)
    Screen().CursorHalfBlock();
  else
    Screen().CursorUnderline();
}

bool EditField::AcceptChar(uint8_t&) { return true; }

void EditField::Clear() {
  value_.clear();
  cursor_pos_ = 1;
  Draw(kFocused);
}

void EditField::CursorEnd() {
  if (cursor_pos_ <= static_cast<int>(value_.size())) cursor_pos_ = LastCursorPos();
}

void EditField::CursorHome() {
  cursor_pos_ = 1;
  Draw(kFocused);
}

void EditField::CursorLeft() {
  if (cursor_pos_ > 1) --cursor_pos_;
}

void EditField::CursorRight() {
  if (cursor_pos_ < LastCursorPos()) ++cursor_pos_;
}

void EditField::DeleteChar() {
  // Only a character the field shows: the rest of an over-long value stays out of reach.
  if (cursor_pos_ <= std::min(static_cast<int>(value_.size()), max_length_))
    value_.erase(static_cast<std::size_t>(cursor_pos_ - 1), 1);
  Draw(kFocused);
}

void EditField::Backspace() {
  if (cursor_pos_ <= 1) return;
  // With "abc" and the cursor on 4, the cursor moves to 3 and DeleteChar erases the "c".
  CursorLeft();
  DeleteChar();
  Draw(kFocused);
}

void EditField::PlaceCursor() { Screen().GotoXY(x1_ - 1 + cursor_pos_, y1_); }

FormResult EditField::Confirm() { return kFormConfirmed; }

void EditField::DrawValue(DisplayMode mode) {
  // PlaceCursor counts cells from x1_, so the focused value must be left-aligned to keep the
  // cursor on its character.
  const Alignment fit = mode == kFocused ? kAlignLeft : justification_;
  Screen().WriteAt(x1_, y1_, FieldAttr(mode),
                   FitText(fit, ShownText(), visible_width_, fill_char_));
}

void EditField::PlaceOnEntry() {
  if (cursor_placement_ == kCursorToStart)
    cursor_pos_ = 1;
  else if (cursor_placement_ == kCursorToEnd)
    cursor_pos_ = LastCursorPos();
  KeepCursorInValue();
}

void EditField::TypeChar(uint8_t c) {
  const bool type_over = fresh_entry_ && HasOption(kOptionTypeOver);
  const int length = static_cast<int>(value_.size());
  const bool full = (insert_mode_ && length >= max_length_) || cursor_pos_ > max_length_;
  // Typing over empties the field first, so it is full only when it holds nothing at all.
  if (full && (!type_over || max_length_ <= 0)) {
    ErrorBeep();
    return;
  }
  // Asked before Clear, so a refused first key leaves the old value intact; AcceptChar may also
  // alter c.
  if (!AcceptChar(c)) {
    ErrorBeep();
    return;
  }
  if (type_over) Clear();
  // Computed after Clear, which resets the cursor to 1.
  const auto at = static_cast<std::size_t>(cursor_pos_ - 1);
  // Overwriting "1234" with 9 at cursor 2 gives "1934"; at the end of the value nothing is erased
  // and the character is appended.
  if (!insert_mode_ && at < value_.size()) value_.erase(at, 1);
  value_.insert(at, 1, static_cast<char>(c));
  CursorRight();
  DrawValue(kFocused);
}

// kFormNext does not end the inner loop, so filling the field keeps the editor open. Esc skips
// Leave; a Leave that refuses starts again from Enter, with type-over armed once more.
FormResult EditField::EditAlone() {
  FormResult result;
  do {
    Enter(0, 0, 0);
    Draw(kFocused);
    DrawLabel(kFocused);
    do {
      Keys().WaitForInput();
      const KeyCode code = Keys().LastCode();
      result = code == kKeyEsc
                   ? kFormEscape
                   : HandleKey(code, Keys().LastMouseColumn(), Keys().LastMouseRow());
    } while (result != kFormFinish && result != kFormEscape && result != kFormConfirmed);
  } while (result != kFormEscape && !Leave());
  return result;
}

void EditField::SetValue(const std::string& text) {
  value_ = text.substr(0, 255);
  KeepCursorInValue();
  PlaceOnEntry();
}

void EditField::ShowInvalidInput(const std::string& line1, const std::string& line2,
                                 const std::string& line3, const std::string& line4) {
  ReportInvalidInput(line1, line2, line3, line4);
}

uint8_t EditField::FieldAttr(DisplayMode mode) {
  switch (mode) {
    case kFocused: return Style().FieldColour(2);
    case kNotSelectable: return Style().FieldColour(4);
    default: return Style().FieldColour(1);
  }
}

std::string EditField::ShownText() const {
  if (echo_char_ == ' ') return value_;
  return Replicate(static_cast<int>(value_.size()), echo_char_);
}

int EditField::LastCursorPos() const {
  // With max_length_ 4, "ab" gives 3, a six-character value gives 5 and an empty one gives 1.
  return std::min(static_cast<int>(value_.size()), std::max(max_length_, 0)) + 1;
}

void EditField::KeepCursorInValue() { cursor_pos_ = std::clamp(cursor_pos_, 1, LastCursorPos()); }

}  // namespace zentrel
