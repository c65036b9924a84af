#pragma once
#include "forms/form_item.h"

namespace zentrel {

// The invisible item that turns a dialog's navigation keys into form actions: finish (3),
// next (1), previous (2) and escape (4). Added first to a form, it sees every key before
// the current item does. It is never current and draws nothing.
class HotKeyItem : public FormItem {
 public:
  // F10 finish, Tab next, Shift-Tab previous, Esc escape.
  HotKeyItem();

  // 5: one of the four keys; the escape key also sets EscapeRequested.
  bool MatchesKey(KeyCode key) override;
  // 8: the action of the key (a lower-case letter counts as its upper case), 0 for any
  // other key.
  FormResult Enter(KeyCode key, int column, int row) override;
  // 11
  ~HotKeyItem() override = default;

  // The dialogs of the time slots, directories and errorlevels use (Down, Up, Enter, Esc).
  void SetKeys(KeyCode next, KeyCode previous, KeyCode finish, KeyCode escape);
  KeyCode FinishKey() const { return finish_key_; }
  KeyCode NextKey() const { return next_key_; }
  KeyCode PreviousKey() const { return previous_key_; }
  KeyCode EscapeKey() const { return escape_key_; }

 private:
  KeyCode finish_key_ = kKeyF10;
  KeyCode next_key_ = kKeyTab;
  KeyCode previous_key_ = kKeyShiftTab;
  KeyCode escape_key_ = kKeyEsc;
};

}  // namespace zentrel
