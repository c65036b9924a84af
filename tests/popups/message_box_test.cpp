/*
 * Drives message boxes and button prompts with scripted input and checks their size, drawing,
 * answers and clean-up. Show and Run come back once the box has been answered, so the keys or
 * clicks are queued before the call. What the box looked like is then read from the frames the
 * host kept, while the live cells tell whether it has gone again. Columns and rows count from 1 on
 * a screen of 80 by 25, and the prompt tests inherit the colours and the frame keeping of the
 * message box tests.
 */
#include "popups/message_box.h"

#include <gtest/gtest.h>

#include "popups/popups_fixture.h"
#include "forms/form_style.h"
#include "screen/colour_scheme.h"
#include "screen/screen_writer.h"

namespace zentrel {
namespace {

using test::PopupsTest;

class MessageBoxTest : public PopupsTest {
 protected:
  // Frames must be kept before a box is shown, or FirstFrame has nothing to return. The attributes
  // 27 and 79 occur once among these numbers, so a cell that has one of them can be traced to the
  // body text or to the current button's hot letter.
  MessageBoxTest() {
    m.host.KeepFrames(true);
    Colours().SetWindowColours(31, 27, 30, 30);
    Style().SetButtonColours(31, 30, 78, 79);
  }
  // The screen while the box waited for its first key.
  const ScriptedHost::Frame& FirstFrame() const { return m.host.KeptFrames().front(); }
  // A frame stores its cells row by row from index 0: column 19 of row 8 is (8 - 1) * 80 + 18 =
  // 578.
  static Cell CellOf(const ScriptedHost::Frame& f, int column, int row) {
    return f.cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
  }
  static std::string TextOf(const ScriptedHost::Frame& f, int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(CellOf(f, c, row).ch));
    return s;
  }
};

TEST_F(MessageBoxTest, CorruptFileBoxIsSizedFromItsWidestLine) {
  const std::vector<Cell> before = Cells();
  MessageBox box(kFrameSingle, " ERROR! ");
  box.AddLine("");
  box.AddLine(" ZENTREL.CFG corrupt! Please delete it. ");
  box.AddLine("            Aborting Setup");
  box.AddLine("");
  m.Key(kKeyEnter);
  box.Show();
  int x1, y1, x2, y2;
  box.GetBounds(x1, y1, x2, y2);
  // The widest line has 40 columns, 42 with the frame, and (80 - 42) div 2 = 19. Four lines, the
  // button, its shadow and two frame rows make 8 rows, and (25 - 8) div 2 = 8.
  EXPECT_EQ(x1, 19);
  EXPECT_EQ(x2, 60);
  EXPECT_EQ(y1, 8);
  EXPECT_EQ(y2, 15);
  const auto& f = FirstFrame();
  EXPECT_EQ(CellOf(f, 19, 8).ch, 218);
  EXPECT_EQ(TextOf(f, 10, 20, 59), " ZENTREL.CFG corrupt! Please delete it. ");
  // The button at interior column 17 of row 5, its shadow on row 6.
  EXPECT_EQ(TextOf(f, 13, 36, 41), "  OK  ");
  EXPECT_EQ(CellOf(f, 38, 13).attr, 79);  // the current button's hot letter
  // The button's shadow is made of half blocks: 223, the upper half, in the row below and 220, the
  // lower half, in the column to the right.
  EXPECT_EQ(CellOf(f, 37, 14).ch, 223);
  EXPECT_EQ(CellOf(f, 42, 13).ch, 220);
  // Gone again, the screen as it was.
  EXPECT_EQ(Cells(), before);
}

TEST_F(MessageBoxTest, LinesAreCentredOrRightAlignedByTheirMarker) {
  MessageBox box(kFrameSingle, "T");  // 12 wide for the OK button, 14 with the frame
  box.AddLine("^ab");
  box.AddLine("\"cd");
  box.AddLine("ef");
  m.Key(kKeyEsc);
  box.Show();
  int x1, y1, x2, y2;
  box.GetBounds(x1, y1, x2, y2);
  ASSERT_EQ(x2 - x1 + 1, 14);
  const auto& f = FirstFrame();
  // Interior 12 columns: "ab" from interior column (12 - 2) div 2 = 5, "cd" ending at 12.
  EXPECT_EQ(TextOf(f, y1 + 1, x1 + 5, x1 + 6), "ab");
  // The markers take up no column: the right-aligned text fills interior columns 11 and 12, and
  // the unmarked line below starts at column 1.
  EXPECT_EQ(TextOf(f, y1 + 2, x1 + 11, x1 + 12), "cd");
  EXPECT_EQ(TextOf(f, y1 + 3, x1 + 1, x1 + 2), "ef");
  EXPECT_EQ(CellOf(f, x1 + 5, y1 + 1).attr, 27);  // the body attribute
}

TEST_F(MessageBoxTest, EveryAnswerEndsTheBoxAfterItStaysUpAMoment) {
  struct Case {
    const char* name;
    void (*answer)(test::ScriptedMachine&);
  };
  // The clicks rely on the box below having a 40-column line and four lines in all, which puts it
  // at (19, 8) to (60, 15), its button on row 13 and its close icon three columns in from the
  // corner.
  const Case cases[] = {
      {"Enter", [](test::ScriptedMachine& mm) { mm.Key(kKeyEnter); }},
      {"Esc", [](test::ScriptedMachine& mm) { mm.Key(kKeyEsc); }},
      {"hot key", [](test::ScriptedMachine& mm) { mm.Key('o'); }},
      {"click on the button", [](test::ScriptedMachine& mm) { mm.Click(38, 13); }},
      {"close icon", [](test::ScriptedMachine& mm) { mm.Click(22, 8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Cell> before = Cells();
    const uint64_t start = m.at_ms;
    MessageBox box(kFrameSingle, " ERROR! ");
    box.AddLine("");
    box.AddLine(" ZENTREL.CFG corrupt! Please delete it. ");
    box.AddLine("");
    box.AddLine("");
    c.answer(m);
    box.Show();
    EXPECT_EQ(Cells(), before);
    EXPECT_GE(m.host.Now(), start + 100);
    // Moves the script 200 ms past the host's clock, so that the next round's input does not fall
    // into time already spent by this box.
    m.at_ms = m.host.Now() + 200;
  }
}

class PromptBoxTest : public MessageBoxTest {
 protected:
  // The prompt is a local object, so it is already destroyed when a test compares the screen; its
  // bounds are copied into the members while it still exists.
  FormResult RunExitPrompt() {
    PromptBox prompt(kFrameSingle, " Exiting Zentrel v2.51 Setup ");
    prompt.AddLine("");
    prompt.AddLine("         Do you want to save changes? ");
    prompt.AddLine("");
    prompt.SetButton(1, " ~S~ave & Exit ", 'S', kFormFinish);
    prompt.SetButton(2, " ~E~xit without Save ", 'E', kFormEscape);
    const FormResult r = prompt.Run();
    prompt.GetBounds(x1, y1, x2, y2);
    return r;
  }
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

TEST_F(PromptBoxTest, ExitPromptPlacesItsButtonsWithEqualGaps) {
  const std::vector<Cell> before = Cells();
  m.Key(kKeyEnter);
  EXPECT_EQ(RunExitPrompt(), kFormFinish);
  EXPECT_EQ(x1, 19);
  EXPECT_EQ(x2, 59);
  EXPECT_EQ(y1, 9);
  EXPECT_EQ(y2, 15);
  const auto& f = FirstFrame();
  // Interior columns 3 and 19 of row 4: screen columns 22 and 38 of row 13.
  EXPECT_EQ(TextOf(f, 13, 22, 34), " Save & Exit ");
  // Without their tildes the labels are 13 and 19 columns wide. The 39 interior columns leave 7
  // free: 2 before, 3 between and 2 after the buttons.
  EXPECT_EQ(TextOf(f, 13, 38, 56), " Exit without Save ");
  EXPECT_EQ(Cells(), before);
}

TEST_F(PromptBoxTest, ResultsOfKeysAndClicks) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    FormResult result;
  };
  // A leading Tab makes the second button current, so kFormFinish after 's', F10 or Ctrl-S cannot
  // be the current button's own answer.
  const Case cases[] = {
      {"Enter on the first button", {kKeyEnter}, kFormFinish},
      {"Tab then Enter", {kKeyTab, kKeyEnter}, kFormEscape},
      {"Tab, Shift-Tab, Enter", {kKeyTab, kKeyShiftTab, kKeyEnter}, kFormFinish},
      {"hot key of the second, lower case", {'e'}, kFormEscape},
      {"hot key of the second, upper case", {'E'}, kFormEscape},
      {"hot key of the first from the second", {kKeyTab, 's'}, kFormFinish},
      {"F10", {kKeyTab, kKeyF10}, kFormFinish},
      {"Ctrl-S, the second save key", {kKeyTab, kKeyCtrlS}, kFormFinish},
      {"Esc", {kKeyEsc}, kFormEscape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (KeyCode k : c.keys) m.Key(k);
    EXPECT_EQ(RunExitPrompt(), c.result);
    m.at_ms = m.host.Now() + 200;
  }
}

TEST_F(PromptBoxTest, ClicksChooseAButtonOrCloseTheBox) {
  m.Click(45, 13);  // on the second button
  EXPECT_EQ(RunExitPrompt(), kFormEscape);
  m.at_ms = m.host.Now() + 200;
  m.Click(22, 9);  // the close icon
  EXPECT_EQ(RunExitPrompt(), kFormEscape);
}

TEST_F(PromptBoxTest, EscAndF10KeepTheirMeaningWhateverTheButtonsAnswer) {
  for (KeyCode key : {kKeyEsc, kKeyF10, kKeyCtrlS}) {
    PromptBox prompt(kFrameSingle, "Q");
    // The buttons carry outcomes 3 to 5 in place of finish and escape, to separate a button's
    // answer from the key's fixed meaning.
    prompt.SetButton(1, " ~A~ ", 'A', FormOutcome(3));
    prompt.SetButton(2, " ~B~ ", 'B', FormOutcome(4));
    prompt.SetButton(3, " ~C~ ", 'C', FormOutcome(5));
    EXPECT_EQ(prompt.ButtonCount(), 3);
    m.Key(key);
    EXPECT_EQ(prompt.Run(), key == kKeyEsc ? kFormEscape : kFormFinish);
    m.at_ms = m.host.Now() + 200;
  }
}

TEST_F(PromptBoxTest, AMovedBoxStillRestoresTheScreen) {
  const std::vector<Cell> before = Cells();
  m.Key(kKeyCtrlF5);
  m.Key(kKeyLeft);
  m.Key(kKeyLeft);
  m.Key(kKeyLeft);
  m.Key(kKeyEnter);  // ends the move
  m.Key(kKeyEnter);  // the first button
  EXPECT_EQ(RunExitPrompt(), kFormFinish);
  const auto& frames = m.host.KeptFrames();
  // The last screen before the choice shows the box three columns further left.
  const auto& moved = frames[frames.size() - 2];
  // Three steps left take the frame's corner from column 19 to 16 and the first label from 22 to
  // 19.
  EXPECT_EQ(CellOf(moved, 16, 9).ch, 218);
  EXPECT_EQ(TextOf(moved, 13, 19, 31), " Save & Exit ");
  EXPECT_EQ(Cells(), before);
}

}  // namespace
}  // namespace zentrel
