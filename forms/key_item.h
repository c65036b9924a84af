#pragma once
#include "forms/form_item.h"

namespace zentrel {

// An invisible key that ends the form (or asks for escape or help) with a fixed result:
// KeyItem(kKeyEsc, kFormFinish) lets Esc close a message box as OK does. It covers no cell, so no
// click ever finds it.
class KeyItem : public FormItem {
 public:
  KeyItem(KeyCode key, FormResult result);

  // The key is the item's; sets EscapeRequested for kFormEscape and HelpRequested
  // for kFormHelp (and clears them otherwise).
  bool MatchesKey(KeyCode key) override;
  // The stored result.
  FormResult Enter(KeyCode key, int column, int row) override;
  ~KeyItem() override = default;

  FormResult Result() const { return result_; }

 private:
  FormResult result_;
};

}  // namespace zentrel
