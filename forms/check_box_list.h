#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forms/form_item.h"

namespace zentrel {

// One on/off box of a CheckBoxList.
struct CheckBox {
  std::string text;     // may hold "~" around a hot letter
  KeyCode hot_key = 0;  // 0: none
  bool checked = false;
};

// A column of on/off boxes, one per row, each "[X]" or "[ ]", a space and its text. While
// the list is current one box is highlighted: Space toggles it, Up and Down move the
// highlight (wrapping round), a click toggles the box under the mouse, a box's hot key
// toggles that box, and Enter asks the form for the next item.
//
//   CheckBoxList switches(20, 8, 40, 6, "");
//   switches.AddBox("Ask for Voice Phone", 0, record.ask_phone);
//   ... form.Run() ...
//   record.ask_phone = switches.IsChecked(1);
class CheckBoxList : public LabelledItem {
 public:
  static constexpr std::size_t kTitleCapacity = 80;
  // What a box costs besides its text.
  static constexpr std::size_t kNodeBytes = 15;

  // The rectangle column..column + width - 1, row..row + height - 1; the boxes start on
  // its first row, or on the second under a title.
  CheckBoxList(int column, int row, int width, int height, const std::string& title);

  // Overrides, in slot order.
  // The list's own hot key or one of a box.
  bool MatchesKey(KeyCode key) override;
  // The title and every box; in mode 0 the current box is highlighted and the cursor
  // stands on its mark.
  void Draw(DisplayMode mode) override;
  // Draws the list focused and shows the help; a box's hot key or a click on a box
  // toggles that box and makes it current. Answers 0.
  FormResult Enter(KeyCode key, int column, int row) override;
  // Hot keys, Space, clicks, Up and Down; Enter answers kFormNext.
  FormResult HandleKey(KeyCode key, int column, int row) override;
  ~CheckBoxList() override = default;

  // Appends a box (the first one becomes current). A box that the list's rows cannot
  // hold, or whose memory is not there, is left out without a word.
  void AddBox(const std::string& text, KeyCode hot_key, bool checked);
  // Box n from 1 (0 also means the first): 1 checked, 0 not checked or no such box.
  uint8_t IsChecked(int n) const;
  int BoxCount() const { return static_cast<int>(boxes_.size()); }
  int CurrentBox() const { return current_; }

 private:
  // The number of the box for a key (0: none).
  int BoxByKey(KeyCode key) const;
  // The number of the box on a cell (0: none).
  int BoxByCell(int column, int row) const;
  void DrawBox(int n, bool highlighted);
  // Box n becomes current (the highlight moves there) and is toggled.
  void ToggleAndMove(int n);
  void Toggle(int n);
  // The highlight on the box step rows away, wrapping round.
  void MoveHighlight(int step);

  int inner_left_, inner_top_, inner_right_, inner_bottom_;
  std::string title_;
  std::vector<CheckBox> boxes_;
  int current_ = 0;
  std::string checked_mark_ = "[X]";
  std::string unchecked_mark_ = "[ ]";
  bool hot_keys_present_ = false;
};

}  // namespace zentrel
