#include "forms/key_item.h"

namespace zentrel {

KeyItem::KeyItem(KeyCode key, FormResult result) : result_(result) {
  hot_key_ = key;
  // An empty rectangle far left of the screen.
  x1_ = y1_ = x2_ = y2_ = -128;
}

bool KeyItem::MatchesKey(KeyCode key) {
  if (key != hot_key_) return false;
  EscapeRequested() = result_ == kFormEscape;
  HelpRequested() = result_ == kFormHelp;
  return true;
}

FormResult KeyItem::Enter(KeyCode, int, int) { return result_; }

}  // namespace zentrel
