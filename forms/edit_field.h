#pragma once
#include <cstdint>
#include <string>

#include "forms/entry_cursor.h"
#include "forms/field_options.h"
#include "forms/form_item.h"
#include "text/alignment.h"

namespace zentrel {

// The single-line editor of the field kinds: a value of at most its width in characters,
// edited in place with the cursor keys, Backspace, Del, Ins and typed characters.
// The value shows in FormStyle's field colours: normal, focused, not selectable.
//
//   StringField name(40, 6, 20);     // columns 40 to 59 of row 6
//   name.SetLabel("~N~ame");
//   name.SetOptions(kOptionTypeOver);
//   name.SetValue(record.name);
//
// CursorPos counts in the value: 1 stands on the first character, length + 1 after the
// last. A value longer than the field (SetValue takes up to 255 characters) shows its
// first characters; the cursor never goes past the cell after the field's last one.
class EditField : public LabelledItem {
 public:
  // x1 = column, x2 = column + width - 1, one row; the rest from Style().
  EditField(int column, int row, int width);

  // Virtual operations, in slot order (0 to 11 are FormItem's).
  // PlaceOnEntry, then DrawValue(mode).
  void Draw(DisplayMode mode) override;
  // Draws field and label focused, shows the help, starts typing over (kOptionTypeOver) and
  // sets the cursor shape and place. Answers kFormNothing.
  FormResult Enter(KeyCode key, int column, int row) override;
  // The editing keys; Enter and a double click answer Confirm, Esc kFormEscape, and
  // with kOptionMoveOnFull the key that fills the field answers kFormNext.
  FormResult HandleKey(KeyCode key, int column, int row) override;
  // The focus goes: DrawValue(kNormal), DrawLabel(kNormal), ClearHelp, true.
  bool Leave() override;
  ~EditField() override = default;
  // Insert mode shows a half-block cursor, overwrite an underline.
  virtual void ShowInsertMode(bool insert);
  // Whether the field takes the character; a kind may change it. True here.
  virtual bool AcceptChar(uint8_t& c);
  // Value empty, cursor to 1, Draw(kFocused).
  virtual void Clear();
  // Cursor moves; none goes past the cell after the field.
  virtual void CursorEnd();
  virtual void CursorHome();
  virtual void CursorLeft();
  virtual void CursorRight();
  // Removes the character under the cursor, Draw(kFocused).
  virtual void DeleteChar();
  // Removes the character left of the cursor.
  virtual void Backspace();
  // The screen cursor onto the cell of CursorPos.
  virtual void PlaceCursor();
  // What Enter answers: kFormConfirmed.
  virtual FormResult Confirm();
  // The value at (x1, y1) in the field attribute of the mode, cut to the field and
  // padded with FillChar.
  virtual void DrawValue(DisplayMode mode);
  // The cursor by the cursor placement: to the start, to the end, or kept where it was.
  virtual void PlaceOnEntry();
  // Types one character at the cursor; a full field or a refused character beeps.
  virtual void TypeChar(uint8_t c);
  // Edits the field outside a form until Esc, or Enter and a Leave that agrees.
  virtual FormResult EditAlone();

  // Replaces the value (cut to 255 characters); the cursor comes back within it.
  void SetValue(const std::string& text);
  const std::string& Value() const { return value_; }

  void SetOptions(FieldOptions bits) { options_ = bits; }
  FieldOptions Options() const { return options_; }
  void SetFillChar(uint8_t c) { fill_char_ = c; }
  uint8_t FillChar() const { return fill_char_; }
  void SetInsertMode(bool insert) { insert_mode_ = insert; }
  bool InsertMode() const { return insert_mode_; }
  int CursorPos() const { return cursor_pos_; }
  int VisibleWidth() const { return visible_width_; }
  int MaxLength() const { return max_length_; }

  // The " Invalid Input! " box with the four lines, each after one space; it waits for
  // the user, and the field stays current.
  void ShowInvalidInput(const std::string& line1, const std::string& line2,
                        const std::string& line3, const std::string& line4);

 protected:
  // The field attribute of a mode: focused, normal, not selectable.
  static uint8_t FieldAttr(DisplayMode mode);
  // The value as shown: itself, or as many echo characters.
  std::string ShownText() const;
  bool HasOption(FieldOptions bit) const { return HasAll(options_, bit); }
  // The furthest the cursor may stand: after the last character, but never beyond the
  // cell after the field.
  int LastCursorPos() const;
  void KeepCursorInValue();

  bool insert_mode_;
  FieldOptions options_;
  bool fresh_entry_ = false;
  uint8_t echo_char_ = ' ';
  uint8_t fill_char_;
  int visible_width_;
  int max_length_;
  std::string value_;
  EntryCursor cursor_placement_;
  int cursor_pos_ = 1;
  Alignment justification_;
};

}  // namespace zentrel
