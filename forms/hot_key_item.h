#pragma once
#include "forms/form_item.h"

namespace zentrel {

// The invisible item that turns a dialog's navigation keys into form actions: kFormFinish,
// kFormNext, kFormPrevious and kFormEscape. Added first to a form, it sees every key before
// the current item does. It is never current and draws nothing.
//
// Beside F10, its default finish key, Ctrl-S finishes too: GNOME Terminal and other VTE
// terminals keep F10 for their menu, and no terminal takes Ctrl-S (with the tty's flow
// control off it reaches the program, in tmux and GNU screen as well).
class HotKeyItem : public FormItem {
 public:
  // F10 (and Ctrl-S) finish, Tab next, Shift-Tab previous, Esc escape.
  HotKeyItem();

  // One of the four keys; the escape key also sets EscapeRequested.
  bool MatchesKey(KeyCode key) override;
  // The action of the key (a lower-case letter counts as its upper case), 0 for any
  // other key.
  FormResult Enter(KeyCode key, int column, int row) override;
  ~HotKeyItem() override = default;

  // The dialogs of the time slots, directories and errorlevels use (Down, Up, Enter, Esc).
  // Keys set here have no second finish key.
  void SetKeys(KeyCode next, KeyCode previous, KeyCode finish, KeyCode escape);

 private:
  bool IsFinishKey(KeyCode key) const {
    return key == finish_key_ || (key == second_finish_key_ && key != 0);
  }

  KeyCode finish_key_ = kKeyF10;
  KeyCode second_finish_key_ = kKeyCtrlS;
  KeyCode next_key_ = kKeyTab;
  KeyCode previous_key_ = kKeyShiftTab;
  KeyCode escape_key_ = kKeyEsc;
};

}  // namespace zentrel
