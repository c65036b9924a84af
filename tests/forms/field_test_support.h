#pragma once
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "forms/form.h"
#include "forms/hot_key_item.h"
#include "forms/invalid_input.h"
#include "forms_test_support.h"

namespace zentrel::test {

// The four lines a field asked the invalid-input box to show.
using InvalidInputLines = std::array<std::string, 4>;

// The toolkit started, with a reporter in place of the invalid-input box that keeps the
// lines it was given, and a hot-key item with the default keys for the forms.
class FieldTest : public FormBaseTest {
 protected:
  FieldTest() {
    SetInvalidInputReporter([this](const std::string& l1, const std::string& l2,
                                   const std::string& l3, const std::string& l4) {
      reports.push_back({l1, l2, l3, l4});
    });
  }
  ~FieldTest() override { SetInvalidInputReporter(nullptr); }

  // A form of the hot-key item and the items, run over the keys already queued and a
  // closing Esc; the form is kept to ask which item ended current.
  FormResult RunForm(std::initializer_list<FormItem*> items) {
    form = std::make_unique<Form>();
    form->Add(keys);
    for (FormItem* item : items) form->Add(item);
    m.Key(kKeyEsc);
    return form->Run();
  }
  void Press(std::initializer_list<KeyCode> codes) {
    for (KeyCode c : codes) m.Key(c);
  }
  void Press(const std::vector<KeyCode>& codes) {
    for (KeyCode c : codes) m.Key(c);
  }

  // Refusal beeps so far: 2000 Hz followed by silence.
  int Beeps() const {
    int n = 0;
    const auto& tones = m.host.Tones();
    for (std::size_t i = 0; i + 1 < tones.size(); ++i)
      if (tones[i].hz == 2000 && tones[i + 1].hz == 0) ++n;
    return n;
  }
  // The cell of the cursor when the program last waited.
  int CursorColumn() const { return m.host.LastCursor().column; }
  int CursorRow() const { return m.host.LastCursor().row; }

  HotKeyItem keys;
  std::unique_ptr<Form> form;
  std::vector<InvalidInputLines> reports;
};

// n characters c, as the screen shows them.
inline std::string Repeat(int n, uint8_t c) {
  return std::string(static_cast<std::size_t>(n), static_cast<char>(c));
}

}  // namespace zentrel::test
