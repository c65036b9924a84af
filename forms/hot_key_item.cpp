/*
 * Sorts a dialog's navigation keys in two steps: MatchesKey claims a key, then Enter names its
 * action.
 */
#include "forms/hot_key_item.h"

#include "input/char_classes.h"

namespace zentrel {

HotKeyItem::HotKeyItem() = default;

bool HotKeyItem::MatchesKey(KeyCode key) {
  if (key == escape_key_) EscapeRequested() = true;
  return IsFinishKey(key) || key == next_key_ || key == previous_key_ || key == escape_key_;
}

FormResult HotKeyItem::Enter(KeyCode key, int, int) {
  if (Chars().IsLower(key)) key = Chars().ToUpper(static_cast<uint8_t>(key));
  // Finish is tested first, so a key set for two actions finishes.
  if (IsFinishKey(key)) return kFormFinish;
  if (key == next_key_) return kFormNext;
  if (key == previous_key_) return kFormPrevious;
  if (key == escape_key_) return kFormEscape;
  return kFormNothing;
}

void HotKeyItem::SetKeys(KeyCode next, KeyCode previous, KeyCode finish, KeyCode escape) {
  next_key_ = next;
  previous_key_ = previous;
  finish_key_ = finish;
  // 0 means no second key, so Ctrl-S stops finishing here.
  second_finish_key_ = 0;
  escape_key_ = escape;
}

}  // namespace zentrel
