/*
 * Runs whole forms over queued keys and clicks and checks which item ends up current, what each
 * run returns and which calls the items received. Form::Run offers a key to the items, asks the
 * current field to leave before the focus moves, and goes on until a result ends it; escape ends
 * it without asking. Stub fields record their enters, keys and leaves, and they outlive the forms
 * made inside the loops, so tests clear those records where old entries would mislead. The last
 * tests cover messages between items and forms with nothing to select.
 */
#include "forms/form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "forms/hot_key_item.h"
#include "forms/key_item.h"
#include "forms_test_support.h"
#include "input/mouse_device.h"

namespace zentrel {
namespace {

using test::FormBaseTest;
using test::ItemEvent;
using test::StubField;

// A HotKeyItem first, then three fields on rows 5, 7 and 9 at column 40, labelled.
class FormRun : public test::FormBaseTest {
 protected:
  FormRun() {
    // Added first, yet a run starts on the first field, because the hot-key item cannot take the
    // focus.
    form.Add(keys);
    const char* labels[] = {"One", "Two", "N"};
    for (int i = 0; i < 3; ++i) {
      fields[i].SetLabel(labels[i]);
      form.Add(fields[i]);
    }
  }
  void Press(std::initializer_list<KeyCode> codes) {
    for (KeyCode c : codes) m.Key(c);
  }
  int CurrentField() const {
    for (int i = 0; i < 3; ++i)
      if (form.Current() == &fields[i]) return i;
    // Nothing is current, or an item that is not one of the three fields.
    return -1;
  }

  HotKeyItem keys;
  StubField fields[3] = {StubField(40, 5), StubField(40, 7), StubField(40, 9)};
  Form form;
};

struct NavigationCase {
  std::vector<KeyCode> keys;
  // The index in fields of the field expected to be current at the end.
  int current;
  FormResult result;
};

TEST_F(FormRun, DialogKeysWrapRoundTheFields) {
  // Next, previous, finish and escape, in that order. Three times Down goes 0, 1, 2 and back to 0;
  // Up from 0 goes to 2.
  keys.SetKeys(kKeyDown, kKeyUp, kKeyEnter, kKeyEsc);
  const NavigationCase cases[] = {
      {{kKeyDown, kKeyDown, kKeyDown, kKeyEnter}, 0, kFormFinish},
      {{kKeyUp, kKeyEsc}, 2, kFormEscape},
      {{kKeyDown, kKeyEsc}, 1, kFormEscape},
      {{kKeyDown, kKeyEnter}, 1, kFormFinish},
      // F10 and Tab are no longer special: the field gets them.
      {{kKeyTab, kKeyF10, kKeyEsc}, 0, kFormEscape},
  };
  for (const NavigationCase& c : cases) {
    Form run;
    run.Add(keys);
    // The fields are shared by the cases. Clearing their keys here leaves the checks after the
    // loop with those of the last case alone.
    for (StubField& f : fields) run.Add(f), f.keys.clear();
    for (KeyCode k : c.keys) m.Key(k);
    EXPECT_EQ(run.Run(), c.result);
    EXPECT_EQ(run.Current(), &fields[c.current]);
  }
  // Esc is missing from the two keys because the hot-key item answered it.
  ASSERT_EQ(fields[0].keys.size(), 2u);
  EXPECT_EQ(fields[0].keys[0].code, kKeyTab);
  EXPECT_EQ(fields[0].keys[1].code, kKeyF10);
}

TEST_F(FormRun, DefaultKeysWrapRoundTheFields) {
  const NavigationCase cases[] = {
      {{kKeyTab, kKeyTab, kKeyTab, kKeyF10}, 0, kFormFinish},
      {{kKeyShiftTab, kKeyEsc}, 2, kFormEscape},
      {{kKeyTab, kKeyShiftTab, kKeyShiftTab, kKeyEsc}, 2, kFormEscape},
      // Enter means nothing to the form here; the run goes on.
      {{kKeyEnter, kKeyEsc}, 0, kFormEscape},
  };
  for (const NavigationCase& c : cases) {
    // In the third case Tab goes from 0 to 1, and the two Shift-Tabs go back to 0 and round to 2.
    Form run;
    run.Add(keys);
    for (StubField& f : fields) run.Add(f);
    for (KeyCode k : c.keys) m.Key(k);
    EXPECT_EQ(run.Run(), c.result);
    EXPECT_EQ(run.Current(), &fields[c.current]);
  }
}

TEST_F(FormRun, RunStartsOnTheFirstFieldAndDrawsEveryItem) {
  StubField inactive(40, 11);
  inactive.SetSelectable(false);
  form.Add(inactive);
  Press({kKeyEsc});
  EXPECT_EQ(form.Run(), kFormEscape);
  // The first entry of a run comes from no key or click, so code, column and row are 0.
  EXPECT_EQ(fields[0].enters, (std::vector<ItemEvent>{{0, 0, 0}}));
  // Esc does not leave the field, so it still shows focused.
  EXPECT_EQ(m.Text(5, 40, 44), "00000");
  EXPECT_EQ(m.Text(7, 40, 44), "11111");
  // A field that cannot be selected is still drawn, in its own mode: the stub shows 0 for focused,
  // 1 for normal and 2 for not selectable.
  EXPECT_EQ(m.Text(11, 40, 44), "22222");
  EXPECT_EQ(m.AttrAt(36, 5), 79);  // focused label
  EXPECT_EQ(m.AttrAt(36, 7), 78);
}

TEST_F(FormRun, MovingCallsLeaveTwiceAndEscapeNever) {
  struct Case {
    std::vector<KeyCode> keys;
    int leave_calls;
  } cases[] = {
      {{kKeyTab, kKeyEsc}, 2},  // before and after the hot-key item answers
      {{kKeyF10}, 2},           // before the answer and at the end of the run
      {{kKeyEsc}, 0},
  };
  for (const Case& c : cases) {
    StubField field(40, 5), other(40, 7);
    Form run;
    run.Add(keys);
    run.Add(field);
    run.Add(other);
    for (KeyCode k : c.keys) m.Key(k);
    run.Run();
    EXPECT_EQ(field.leave_calls, c.leave_calls);
  }
}

TEST_F(FormRun, RefusedLeaveKeepsTheFocusUntilEscape) {
  // A refusal stops the move at the first of the two leave calls, so each attempt counts once. Esc
  // asks nothing and is the way out.
  fields[0].refuse_leave = true;
  Press({kKeyTab});
  m.Click(40, 7);
  Press({kKeyF10, kKeyShiftTab, kKeyEsc});
  EXPECT_EQ(form.Run(), kFormEscape);
  EXPECT_EQ(CurrentField(), 0);
  EXPECT_EQ(fields[0].leave_calls, 4);  // once for each of Tab, the click, F10, Shift-Tab
  EXPECT_TRUE(fields[1].enters.empty());
  EXPECT_EQ(m.Text(5, 40, 44), "00000");
}

TEST_F(FormRun, ClicksOnFieldsAndLabelsMoveTheFocus) {
  struct Case {
    int column, row;
    int current;
  } cases[] = {
      {42, 7, 1},  // on the field
      {37, 7, 1},  // on its label "Two" (columns 36 to 38)
      {36, 7, 1},
      {39, 7, 1},  // between label and field
      {35, 7, 0},  // left of the label
      {39, 9, 2},  // next to the one-letter label "N"
      {38, 9, 0},  // on that label: not part of the field
      {60, 20, 0}, // nothing there
  };
  for (const Case& c : cases) {
    Form run;
    run.Add(keys);
    // Clearing the enters makes back() below an entry from this run.
    for (StubField& f : fields) run.Add(f), f.enters.clear();
    m.Click(c.column, c.row);
    m.Key(kKeyEsc);
    EXPECT_EQ(run.Run(), kFormEscape);
    EXPECT_EQ(run.Current(), &fields[c.current]) << c.column << "," << c.row;
    if (c.current != 0) {
      // The entered field is given the click and its position. Cases that stay on field 0 are
      // skipped, since it was entered without a click.
      EXPECT_EQ(fields[c.current].enters.back(), (ItemEvent{kLeftClick, c.column, c.row}));
    }
  }
}

TEST_F(FormRun, ClickOnTheCurrentFieldGoesToIt) {
  m.Click(41, 5);
  Press({kKeyEsc});
  form.Run();
  // A click inside the current field is handed to it like a key, with its position, and does not
  // count as leaving.
  EXPECT_EQ(fields[0].keys, (std::vector<ItemEvent>{{kLeftClick, 41, 5}}));
  EXPECT_EQ(fields[0].leave_calls, 0);
}

TEST_F(FormRun, HotKeysMatchInUpperAndLowerCase) {
  fields[1].SetHotKey('T');
  fields[2].SetHotKey(kKeyAltD);
  struct Case {
    KeyCode key;
    int current;
  } cases[] = {{'t', 1}, {'T', 1}, {kKeyAltD, 2}, {'x', 0}};
  for (const Case& c : cases) {
    Form run;
    run.Add(keys);
    for (StubField& f : fields) run.Add(f), f.enters.clear();
    m.Key(c.key);
    m.Key(kKeyEsc);
    run.Run();
    EXPECT_EQ(run.Current(), &fields[c.current]) << c.key;
    if (c.current != 0) {
      // The field is entered with the code as it was typed: 't' stays 't' although the hot key is
      // 'T'.
      EXPECT_EQ(fields[c.current].enters.back().code, c.key);
    }
  }
  // A field never sees a key that is another item's hot key.
  EXPECT_TRUE(std::none_of(fields[0].keys.begin(), fields[0].keys.end(),
                           [](const ItemEvent& e) { return e.code == 'T' || e.code == 't'; }));
}

TEST_F(FormRun, SecondRunStartsOnTheFieldThatWasCurrent) {
  Press({kKeyTab, kKeyF10});
  EXPECT_EQ(form.Run(), kFormFinish);
  EXPECT_EQ(CurrentField(), 1);
  // The first run already entered this field through Tab; without clearing, front() would return
  // that older entry.
  fields[1].enters.clear();
  Press({kKeyTab, kKeyF10});
  EXPECT_EQ(form.Run(), kFormFinish);
  EXPECT_EQ(fields[1].enters.front(), (ItemEvent{0, 0, 0}));
  EXPECT_EQ(CurrentField(), 2);
}

TEST_F(FormRun, KeyItemIsNeverFoundByAClick) {
  KeyItem outcome(kKeyF2, FormOutcome(1));
  form.Add(outcome);
  m.Click(1, 1);
  Press({kKeyF2});
  // The click hits nothing and the run goes on to F2. The key item's result ends it, while the
  // focus stays on the field.
  EXPECT_EQ(form.Run(), FormOutcome(1));
  EXPECT_EQ(CurrentField(), 0);
  EXPECT_EQ(fields[0].leave_calls, 2);  // before the key item answers, and at the end
}

TEST_F(FormRun, KeyItemForEscapeEndsWithoutLeaving) {
  // Set as a capital, and matched by the small letter pressed below.
  KeyItem quit('Q', kFormEscape);
  form.Add(quit);
  Press({'q'});
  EXPECT_EQ(form.Run(), kFormEscape);
  EXPECT_EQ(fields[0].leave_calls, 0);
}

TEST_F(FormRun, HelpKeyCallsTheHelpHookAndTheRunGoesOn) {
  KeyItem help(kKeyF1, kFormHelp);
  form.Add(help);
  Press({kKeyF1, kKeyEsc});
  EXPECT_EQ(form.Run(), kFormEscape);
  ASSERT_FALSE(m.host.Tones().empty());
  // The tone is the trace the help hook leaves; the Esc result above shows that the run went on
  // after it.
  EXPECT_EQ(m.host.Tones().front().hz, 2000u);
  EXPECT_EQ(CurrentField(), 0);
}

TEST_F(FormRun, FieldAnswersMoveTheFocusAndEndTheRun) {
  fields[0].answers = {{'n', kFormNext}, {'p', kFormPrevious}};
  fields[2].answers = {{'z', FormOutcome(4)}};
  // 'p' makes field 0 ask for the previous field, which wraps round to field 2; that one answers
  // 'z' with an outcome that ends the run.
  Press({'p', 'z'});
  EXPECT_EQ(form.Run(), FormOutcome(4));
  EXPECT_EQ(CurrentField(), 2);
  EXPECT_EQ(fields[2].enters.back().code, 'p');
}

TEST_F(FormRun, RunShowsThePointerAndHidesItAgain) {
  ASSERT_FALSE(Mouse().PointerVisible());
  bool visible_in_run = false;
  fields[0].answers = {{'v', kFormNothing}};
  form.FormKeyHook = [&](KeyCode&, int&, int&, ItemId&) {
    visible_in_run = Mouse().PointerVisible();
    // Returning kFormNothing lets the key go on as usual, so Esc still ends the run.
    return kFormNothing;
  };
  Press({kKeyEsc});
  form.Run();
  EXPECT_TRUE(visible_in_run);
  EXPECT_FALSE(Mouse().PointerVisible());

  Mouse().ShowPointer();
  Press({kKeyEsc});
  form.Run();
  // A pointer that was visible before the run stays visible: the run restores the state it found.
  EXPECT_TRUE(Mouse().PointerVisible());
}

TEST_F(FormRun, FlagsAreClearedWhenARunEnds) {
  KeyItem quit('Q', kFormEscape);
  form.Add(quit);
  // Matching this key sets the escape flag, so finding it false afterwards shows that the run
  // cleared it.
  Press({'Q'});
  form.Run();
  EXPECT_FALSE(EscapeRequested());
  EXPECT_FALSE(HelpRequested());
}

// Items that take part in the message exchange and keep a log of it.
class Talker : public StubField {
 public:
  Talker(int row, std::vector<std::string>& log, char name)
      : StubField(1, row), log_(log), name_(name) {}
  // Supplies the message to send once the item has answered a key with kFormMessage.
  void GetMessage(FormMessage& message) override { message.words = send; }
  void ReceiveMessage(FormMessage& message, FormMessage& reply) override {
    log_.push_back(std::string(1, name_) + " got " + std::to_string(message.words[1]));
    // A first word of 0 marks the message as consumed and stops it from going to further items.
    if (consume) message.words[0] = 0;
    reply.words = answer;
    // An answer is given once. If it stayed, this item would reply again to each later message it
    // received.
    answer = {};
  }
  void MessageAnswered(FormMessage& message) override {
    // Tells the sender that its round is over; the first word is 0 if a receiver consumed the
    // message.
    log_.push_back(std::string(1, name_) + " answered " + std::to_string(message.words[0]));
  }
  std::array<uint16_t, 4> send{};
  std::array<uint16_t, 4> answer{};
  bool consume = false;

 private:
  // One log shared by the talkers, so that their entries stand in the order of the calls.
  std::vector<std::string>& log_;
  char name_;
};

TEST_F(FormBaseTest, MessageGoesRoundTheOtherItems) {
  std::vector<std::string> log;
  Talker a(1, log, 'a'), b(2, log, 'b'), c(3, log, 'c'), d(4, log, 'd');
  KeyItem quit(kKeyEsc, kFormEscape);
  Form form;
  for (Talker* t : {&a, &b, &c, &d}) form.Add(*t);
  form.Add(quit);
  a.answers = {{'m', kFormMessage}};
  a.send = {1, 7, 0, 0};
  c.answer = {1, 9, 0, 0};  // c answers with a message of its own
  m.Key('m');
  m.Key(kKeyEsc);
  form.Run();
  // The message from a reaches b and c. The reply from c then makes a round of its own, through d,
  // a and b, before the first round goes on to d. A sender does not receive its own message.
  EXPECT_EQ(log, (std::vector<std::string>{"b got 7", "c got 7", "d got 9", "a got 9",
                                           "b got 9", "c answered 1", "d got 7",
                                           "a answered 1"}));

  // A receiver that consumes the message ends the round at once.
  log.clear();
  // The items after b hear nothing now, and a finds the first word set to 0.
  b.consume = true;
  m.Key('m');
  m.Key(kKeyEsc);
  form.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"b got 7", "a answered 0"}));
}

TEST_F(FormBaseTest, FormWithoutItemsEndsAtOnce) {
  Form form;
  // No key is queued: the run has to return without waiting for one.
  EXPECT_EQ(form.Run(), kFormEscape);
}

TEST_F(FormBaseTest, MovingWithNothingSelectableDoesNotHang) {
  HotKeyItem keys;
  StubField shown(40, 5);
  shown.SetSelectable(false);
  Form form;
  form.Add(keys);
  form.Add(shown);
  // Looking for the next or previous field must stop after going round the items without finding
  // one. F10 then still ends the run.
  m.Key(kKeyTab);
  m.Key(kKeyShiftTab);
  m.Key(kKeyF10);
  EXPECT_EQ(form.Run(), kFormFinish);
}

}  // namespace
}  // namespace zentrel
