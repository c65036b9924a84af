#pragma once
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

#include "forms/form_item.h"
#include "forms/forms_module.h"
#include "input/keyboard_module.h"
#include "screen/display_module.h"
#include "screen/screen_module.h"
#include "screen/screen_writer.h"
#include "support/form_result_print.h"
#include "support/scripted_machine.h"
#include "windows/window_module.h"

namespace zentrel::test {

// The modules under the forms, in their start-up order, over an installed machine.
inline void StartFormsToolkit() {
  StartDisplay();
  StartKeyboard();
  StartScreen();
  StartWindows();
  StartForms();
}

// One event an item was handed: its code and cell.
struct ItemEvent {
  KeyCode code;
  int column;
  int row;
  friend bool operator==(const ItemEvent&, const ItemEvent&) = default;
  friend std::ostream& operator<<(std::ostream& os, const ItemEvent& e) {
    return os << "{" << e.code << " at " << e.column << "," << e.row << "}";
  }
};

// A one-row field that shows its display mode as digits ("00000" focused, "11111"
// normal, "22222" not selectable), so the focus can be read off the screen, and keeps
// what the form asked of it. Entered, it draws itself and its label focused and shows its
// help, as the edit fields do. It can refuse to be left.
class StubField : public LabelledItem {
 public:
  StubField(int column, int row, int width = 5) {
    x1_ = column;
    y1_ = y2_ = row;
    x2_ = column + width - 1;
  }
  void SetSelectable(bool on) { selectable_ = on; }

  void Draw(DisplayMode mode) override {
    Screen().WriteAt(x1_, y1_, 7, Replicate(x2_ - x1_ + 1, static_cast<uint8_t>('0' + static_cast<int>(mode))));
  }
  FormResult Enter(KeyCode key, int column, int row) override {
    enters.push_back({key, column, row});
    Draw(kFocused);
    DrawLabel(kFocused);
    ShowHelp();
    return kFormNothing;
  }
  FormResult HandleKey(KeyCode key, int column, int row) override {
    keys.push_back({key, column, row});
    auto it = answers.find(key);
    return it == answers.end() ? kFormNothing : it->second;
  }
  bool Leave() override {
    ++leave_calls;
    return refuse_leave ? false : LabelledItem::Leave();
  }

  std::vector<ItemEvent> enters;
  std::vector<ItemEvent> keys;
  std::map<KeyCode, FormResult> answers;  // what HandleKey answers for a key
  int leave_calls = 0;
  bool refuse_leave = false;
};

// A machine with the toolkit started, for most form tests.
class FormBaseTest : public ::testing::Test {
 protected:
  FormBaseTest() { StartFormsToolkit(); }
  ScriptedMachine m;
};

}  // namespace zentrel::test
