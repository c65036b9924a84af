/*
 * Holds the boxes in a vector and the highlighted one in current_, which counts from 1 and is 0
 * while the list is empty. Keys and mouse cells are first turned into a box number by BoxByKey or
 * BoxByCell, where 0 means none. The functions that toggle or move then redraw only the rows they
 * touch. They index the vector with n - 1 unchecked, so they may be called only with the number of
 * an existing box.
 */
#include "forms/check_box_list.h"

#include "forms/form_style.h"
#include "input/char_classes.h"
#include "platform/machine/platform.h"
#include "screen/screen_writer.h"
#include "text/string_utils.h"

namespace zentrel {

namespace {

// The line padded with spaces or cut so that, without its hot-key markers, it is width
// characters wide.
std::string FitShown(const std::string& line, int width, uint8_t marker) {
  if (width < 0) width = 0;
  int shown = 0;
  std::size_t i = 0;
  for (; i < line.size(); ++i) {
    if (static_cast<uint8_t>(line[i]) == marker) continue;
    // Stops at the first visible character too many rather than at the full width, so a marker
    // closing the last one is kept: "[X] ~A~b" at width 5 gives "[X] ~A~". Cutting earlier would
    // leave the hot letter's marker open.
    if (shown == width) break;
    ++shown;
  }
  std::string fitted = line.substr(0, i);
  fitted.append(static_cast<std::size_t>(width - shown), ' ');
  return fitted;
}

}  // namespace

CheckBoxList::CheckBoxList(int column, int row, int width, int height, const std::string& title)
    : title_(title.substr(0, kTitleCapacity)) {
  x1_ = column;
  y1_ = row;
  x2_ = column + width - 1;
  y2_ = row + height - 1;
  inner_left_ = x1_;
  inner_top_ = title_.empty() ? y1_ : y1_ + 1;
  inner_right_ = x2_;
  inner_bottom_ = y2_;
}

bool CheckBoxList::MatchesKey(KeyCode key) { return key == hot_key_ || BoxByKey(key) != 0; }

void CheckBoxList::Draw(DisplayMode mode) {
  if (!title_.empty()) {
    AttributePair pair = PairFor(Style().LabelColours(), mode);
    Screen().WriteHotKey(x1_, y1_, pair.hot, pair.normal, title_);
  }
  for (int n = 1; n <= BoxCount(); ++n) DrawBox(n, n == current_ && mode == kFocused);
}

FormResult CheckBoxList::Enter(KeyCode key, int column, int row) {
  Draw(kFocused);
  ShowHelp();
  // The key or click that brought the user to the list acts on its box at once, without a second
  // press.
  if (int n = BoxByKey(key); n > 0) ToggleAndMove(n);
  if (key == kLeftClick) {
    if (int n = BoxByCell(column, row); n > 0) ToggleAndMove(n);
  }
  return kFormNothing;
}

FormResult CheckBoxList::HandleKey(KeyCode key, int column, int row) {
  if (int n = BoxByKey(key); n > 0) {
    ToggleAndMove(n);
  } else if (current_ > 0) {
    // Reached only with a current box. In an empty list MoveHighlight would divide by zero and
    // DrawBox would index outside the vector.
    switch (key) {
      case kKeySpace:
        Toggle(current_);
        DrawBox(current_, true);
        break;
      case kLeftClick:
        if (int box = BoxByCell(column, row); box > 0) {
          ToggleAndMove(box);
          // Long enough for the user to see the box change before the button is read again.
          Sys().Delay(175);
        }
        break;
      case kKeyDown: MoveHighlight(1); break;
      case kKeyUp: MoveHighlight(-1); break;
      default: break;
    }
  }
  // Enter moves on even when the list is empty.
  return key == kKeyEnter ? kFormNext : kFormNothing;
}

void CheckBoxList::AddBox(const std::string& text, KeyCode hot_key, bool checked) {
  std::string copy = text.substr(0, 255);
  // A list of height 6 holds six boxes, or five under a title.
  if (BoxCount() >= 255 || BoxCount() >= inner_bottom_ - inner_top_ + 1) return;
  if (Sys().MaxAvail() < kNodeBytes + copy.size() + 1) return;
  boxes_.push_back(CheckBox{std::move(copy), hot_key, checked});
  // Lets BoxByKey skip the search when no box has a hot key.
  if (hot_key != 0) hot_keys_present_ = true;
  if (current_ == 0) current_ = 1;
}

uint8_t CheckBoxList::IsChecked(int n) const {
  if (n == 0) n = 1;
  if (n < 1 || n > BoxCount()) return 0;
  return boxes_[static_cast<std::size_t>(n - 1)].checked ? 1 : 0;
}

int CheckBoxList::BoxByKey(KeyCode key) const {
  // Code 0 is no key (a form's start, a help answer): it matches no box, not even one
  // without a hot key of its own.
  if (!hot_keys_present_ || key == 0) return 0;
  // Only the typed key is folded, so a box's letter must be given in upper case to be found.
  if (Chars().IsLower(key)) key = Chars().ToUpper(static_cast<uint8_t>(key));
  // If two boxes share a hot key, the first one gets it.
  for (int n = 1; n <= BoxCount(); ++n)
    if (boxes_[static_cast<std::size_t>(n - 1)].hot_key == key) return n;
  return 0;
}

int CheckBoxList::BoxByCell(int column, int row) const {
  // With the first box on row 8, a click on row 10 gives 10 - 7 = 3.
  const int n = row - (inner_top_ - 1);
  if (n > BoxCount() || n < 1 || column < inner_left_ || column > inner_right_) return 0;
  return n;
}

void CheckBoxList::DrawBox(int n, bool highlighted) {
  const CheckBox& box = boxes_[static_cast<std::size_t>(n - 1)];
  AttributePair pair = PairFor(Style().CheckBoxColours(), highlighted ? kFocused : kNormal);
  const std::string line = (box.checked ? checked_mark_ : unchecked_mark_) + " " + box.text;
  const int row = inner_top_ + n - 1;
  Screen().WriteHotKey(inner_left_, row, pair.hot, pair.normal,
                       FitShown(line, inner_right_ - inner_left_ + 1, Screen().HotKeyMarker()));
  if (highlighted) Screen().GotoXY(inner_left_ + 1, row);
}

void CheckBoxList::ToggleAndMove(int n) {
  // The old box loses its highlight before current_ changes; afterwards its number would be gone.
  DrawBox(current_, false);
  current_ = n;
  Toggle(n);
  DrawBox(current_, true);
}

void CheckBoxList::Toggle(int n) {
  CheckBox& box = boxes_[static_cast<std::size_t>(n - 1)];
  box.checked = !box.checked;
}

void CheckBoxList::MoveHighlight(int step) {
  DrawBox(current_, false);
  // Counts from 0 for the remainder, then back from 1. Adding the box count keeps the operand from
  // going negative: with four boxes, up from 1 gives (0 - 1 + 4) % 4 + 1 = 4, and down from 4
  // gives 8 % 4 + 1 = 1.
  current_ = (current_ - 1 + step + BoxCount()) % BoxCount() + 1;
  DrawBox(current_, true);
}

}  // namespace zentrel
