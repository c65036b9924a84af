/*
 * Checks the parts a form is built from, without running a form: the style defaults, the label and
 * help line of an item, and the two kinds of item that answer keys. Labels and help are drawn onto
 * a scripted screen whose cells are read back, often over a patterned background so that a cell
 * too many or too few shows. The key tests call MatchesKey before Enter and also watch the shared
 * escape and help flags, which a match sets.
 */
#include "forms/form_item.h"

#include <gtest/gtest.h>

#include "forms/form_style.h"
#include "forms/hot_key_item.h"
#include "forms/key_item.h"
#include "forms_test_support.h"

namespace zentrel {
namespace {

using test::FormBaseTest;
using test::ScriptedMachine;
using test::StubField;

// --- Form style ----------------------------------------------------------------------------

TEST(FormStyleTest, ColourDefaultsFollowTheDisplay) {
  // The display has to exist before the toolkit starts, since the colour defaults are chosen from
  // it.
  ScriptedMachine m;
  test::StartFormsToolkit();
  // A group lists normal, normal hot letter, focused and focused hot letter, in the order
  // AttributePairsByMode relies on.
  EXPECT_EQ(Style().LabelColours(), (ColourGroup{78, 76, 79, 76}));
  EXPECT_EQ(Style().ButtonColours(), (ColourGroup{32, 46, 47, 46}));
  EXPECT_EQ(Style().CheckBoxColours(), (ColourGroup{48, 62, 63, 62}));
  EXPECT_EQ(Style().SpareColours(), (ColourGroup{48, 62, 31, 30}));
  EXPECT_EQ(Style().FieldColours(), (ColourGroup{48, 31, 23, 71}));
  // Field colours are counted from 1, so 4 is the last of the group.
  EXPECT_EQ(Style().FieldColour(4), 71);
  EXPECT_EQ(Style().HelpAttr(), 0);
  EXPECT_EQ(Style().FillChar(), 250);
  EXPECT_EQ(Style().CaseMode(), kCaseAsTyped);
  EXPECT_EQ(Style().EditCaseMode(), 0);
  EXPECT_EQ(Style().Justification(), kAlignLeft);
  EXPECT_EQ(Style().CursorPlacement(), kCursorKept);
  EXPECT_EQ(Style().InsertMode(), 0);
  EXPECT_EQ(Style().Options(), kOptionEmptyAccepted);
}

TEST(FormStyleTest, MonochromeDefaults) {
  ScriptedMachine m(25, DisplayProfile::VgaMono());
  test::StartFormsToolkit();
  const ColourGroup mono{7, 15, 15, 15};
  EXPECT_EQ(Style().LabelColours(), mono);
  EXPECT_EQ(Style().ButtonColours(), mono);
  EXPECT_EQ(Style().CheckBoxColours(), mono);
  EXPECT_EQ(Style().SpareColours(), mono);
  EXPECT_EQ(Style().FieldColours(), mono);
  EXPECT_EQ(Style().FillChar(), 250);
}

TEST_F(FormBaseTest, AttributePairsByMode) {
  // Four different values, so that a pair taken from the wrong half of the group cannot pass.
  Style().SetButtonColours(31, 30, 78, 79);
  const ColourGroup& g = Style().ButtonColours();
  EXPECT_EQ(PairFor(g, kFocused).hot, 79);
  EXPECT_EQ(PairFor(g, kFocused).normal, 78);
  EXPECT_EQ(PairFor(g, kNormal).hot, 30);
  EXPECT_EQ(PairFor(g, kNormal).normal, 31);
  // 71 is not among the colours set above: this mode has a fixed pair and ignores the group.
  EXPECT_EQ(PairFor(g, kNotSelectable).hot, 71);
  EXPECT_EQ(PairFor(g, kNotSelectable).normal, 71);
}

// --- Labels ----------------------------------------------------------------------------------

TEST_F(FormBaseTest, LabelEndsTwoColumnsLeftOfTheItem) {
  Screen().FillRect(30, 5, 45, 5, 0x17, '.');
  StubField field(40, 5);
  field.SetLabel("Name");
  field.DrawLabel(kNormal);
  // Four letters ending at column 38, two left of the field at 40, start at column 35. Column 39
  // stays background.
  EXPECT_EQ(m.Text(5, 34, 39), ".Name.");
  for (int x = 35; x <= 38; ++x) EXPECT_EQ(m.AttrAt(x, 5), 78) << x;
  EXPECT_EQ(m.AttrAt(34, 5), 0x17);
  EXPECT_EQ(m.AttrAt(39, 5), 0x17);

  field.DrawLabel(kFocused);
  EXPECT_EQ(m.AttrAt(35, 5), 79);
}

TEST_F(FormBaseTest, LabelHotLetterTakesNoCellForItsMarkers) {
  StubField field(40, 5);
  field.SetLabel("~P~ath");
  field.DrawLabel(kNormal);
  EXPECT_EQ(m.Text(5, 35, 38), "Path");
  EXPECT_EQ(m.AttrAt(35, 5), 76);
  EXPECT_EQ(m.AttrAt(36, 5), 78);
  // The hot letter keeps 76 because the second and fourth label colours are equal by default; the
  // other letters change from 78 to 79.
  field.DrawLabel(kFocused);
  EXPECT_EQ(m.AttrAt(35, 5), 76);
  EXPECT_EQ(m.AttrAt(36, 5), 79);
}

TEST_F(FormBaseTest, LabelWithoutColoursIsWrittenPlainWithItsMarkers) {
  Screen().FillRect(30, 5, 45, 5, 0x17, '.');
  // A normal label colour of 0 means no colours: the text takes over the attributes on the screen
  // and the markers are written as characters, so it fills 6 cells, 33 to 38, instead of 4.
  Style().SetLabelColours(0, 76, 79, 76);
  StubField field(40, 5);
  field.SetLabel("~P~ath");
  field.DrawLabel(kNormal);
  EXPECT_EQ(m.Text(5, 32, 39), ".~P~ath.");
  EXPECT_EQ(m.AttrAt(33, 5), 0x17);
}

TEST_F(FormBaseTest, LabelAndHelpAreSkippedWhenMemoryIsShort) {
  Screen().ClearScreen(7, '.');
  StubField field(40, 5);
  // One byte short of what the four letters need. The help text is just as long, so it is refused
  // too, and its position is not kept either.
  Sys().SetFreeMemory(4);
  field.SetLabel("Name");  // needs 5 bytes
  field.SetHelp(1, 25, "Help");
  EXPECT_FALSE(field.HasLabel());
  EXPECT_EQ(field.HelpText(), "");
  EXPECT_EQ(field.HelpColumn(), 0);
  field.ShowHelp();
  field.DrawLabel(kNormal);
  EXPECT_EQ(m.Text(25, 1, 4), "....");
  EXPECT_EQ(m.Text(5, 35, 38), "....");

  // Exactly enough memory is accepted.
  Sys().SetFreeMemory(5);
  field.SetLabel("Name");
  EXPECT_EQ(field.Label(), "Name");
}

TEST_F(FormBaseTest, LabelCoversTheCellsAClickSelects) {
  struct Case {
    const char* label;
    int column;
    bool inside;
  } cases[] = {
      {"Name", 35, true}, {"Name", 39, true}, {"Name", 34, false}, {"Name", 44, true},
      {"Name", 45, false}, {"N", 39, true},    {"N", 38, false},    {"", 39, false},
  };
  for (const Case& c : cases) {
    StubField field(40, 5);  // columns 40 to 44
    field.SetLabel(c.label);
    // With "Name" the area reaches from the label's first column, 35, to the field's last, 44. A
    // one-letter label adds just column 39, although its letter stands at 38, and an empty one
    // adds nothing.
    EXPECT_EQ(field.Contains(c.column, 5), c.inside) << c.label << " at " << c.column;
    EXPECT_FALSE(field.Contains(c.column, 6));
  }
}

// --- Help lines ------------------------------------------------------------------------------

TEST_F(FormBaseTest, HelpIsShownOverTheScreenColoursAndCleared) {
  Screen().FillRect(1, 25, 80, 25, 0x1E, '-');
  StubField field(40, 5);
  field.SetHelp(3, 25, "Where RA keeps its files");
  field.ShowHelp();
  EXPECT_EQ(m.Text(25, 1, 28), "--Where RA keeps its files--");
  EXPECT_EQ(m.AttrAt(3, 25), 0x1E);
  field.ClearHelp();
  // Clearing writes as many blanks as the text has characters, 24 from column 3, so the dashes on
  // both sides survive and the attributes stay.
  EXPECT_EQ(m.Text(25, 1, 28), "--" + std::string(24, ' ') + "--");
  EXPECT_EQ(m.AttrAt(3, 25), 0x1E);
}

TEST_F(FormBaseTest, HelpInTheHelpAttribute) {
  // A help attribute other than the default 0 replaces the colours on the screen.
  Style().SetHelpAttr(0x4F);
  StubField field(40, 5);
  field.SetHelp(3, 25, "Help");
  field.ShowHelp();
  EXPECT_EQ(m.Text(25, 3, 6), "Help");
  EXPECT_EQ(m.AttrAt(3, 25), 0x4F);
  // Column 7 is the first cell after the text and is not recoloured.
  EXPECT_EQ(m.AttrAt(7, 25), 7);
}

TEST_F(FormBaseTest, EmptyHelpShowsAndClearsNothing) {
  Screen().FillRect(1, 25, 80, 25, 0x1E, '-');
  StubField field(40, 5);
  field.SetHelp(3, 25, "");
  field.ShowHelp();
  field.ClearHelp();
  EXPECT_EQ(m.Text(25, 1, 10), "----------");
}

TEST_F(FormBaseTest, LeavingALabelledItemDrawsItNormalAndClearsItsHelp) {
  StubField field(40, 5);
  field.SetLabel("Name");
  field.SetHelp(1, 25, "Help");
  field.Draw(kFocused);
  field.ShowHelp();
  EXPECT_TRUE(field.Leave());
  // The stub field fills its five cells with a digit for the mode it was drawn in; 1 is normal.
  EXPECT_EQ(m.Text(5, 40, 44), "11111");
  EXPECT_EQ(m.AttrAt(35, 5), 78);
  EXPECT_EQ(m.Text(25, 1, 4), "    ");
}

// --- Key items and the hot-key item ------------------------------------------------------------

TEST_F(FormBaseTest, KeyItemAnswersItsKeyAndSetsTheFlagsOfItsResult) {
  struct Case {
    FormResult result;
    bool escape;
    bool help;
  } cases[] = {{kFormFinish, false, false}, {kFormEscape, true, false}, {kFormHelp, false, true}};
  for (const Case& c : cases) {
    KeyItem item(kKeyF2, c.result);
    // Both flags start set, so that a match has to clear the one that does not belong to its
    // result; kFormFinish clears both.
    EscapeRequested() = HelpRequested() = true;
    // This has to come before the matching key, which overwrites the flags.
    EXPECT_FALSE(item.MatchesKey(kKeyF3));
    EXPECT_TRUE(EscapeRequested());  // a key that is not its own leaves them
    EXPECT_TRUE(item.MatchesKey(kKeyF2));
    EXPECT_EQ(EscapeRequested(), c.escape);
    EXPECT_EQ(HelpRequested(), c.help);
    EXPECT_EQ(item.Enter(kKeyF2, 0, 0), c.result);
    EXPECT_FALSE(item.Selectable());
    EXPECT_FALSE(item.CanFocus());
  }
}

TEST_F(FormBaseTest, KeyItemCoversNoCell) {
  KeyItem item(kKeyEsc, kFormFinish);
  // The same value serves as column and row, so this tries cells on the screen as well as places
  // outside it.
  for (int v : {-128, 0, 1, 80}) EXPECT_FALSE(item.Contains(v, v)) << v;
}

TEST_F(FormBaseTest, HotKeyItemDefaultKeys) {
  HotKeyItem keys;
  struct Case {
    KeyCode key;
    bool matches;
    FormResult result;
  } cases[] = {{kKeyF10, true, kFormFinish},  {kKeyTab, true, kFormNext},    {kKeyShiftTab, true, kFormPrevious},
               {kKeyEsc, true, kFormEscape},  {kKeyEnter, false, kFormNothing}, {kKeyDown, false, kFormNothing},
               {kKeyCtrlS, true, kFormFinish}, {'s', false, kFormNothing}, {'S', false, kFormNothing}, {0, false, kFormNothing}};
  for (const Case& c : cases) {
    // Reset for each case, so that the flag set by Esc is not taken for the answer to the key
    // after it.
    EscapeRequested() = false;
    EXPECT_EQ(keys.MatchesKey(c.key), c.matches) << c.key;
    EXPECT_EQ(EscapeRequested(), c.key == kKeyEsc) << c.key;
    // Enter is also called with keys that did not match and answers them with kFormNothing.
    EXPECT_EQ(keys.Enter(c.key, 0, 0), c.result) << c.key;
  }
}

TEST_F(FormBaseTest, HotKeyItemWithDialogKeys) {
  HotKeyItem keys;
  // The order is next, previous, finish, escape. The call replaces the defaults, so F10, Tab and
  // Ctrl-S stop matching.
  keys.SetKeys(kKeyDown, kKeyUp, kKeyEnter, kKeyEsc);
  struct Case {
    KeyCode key;
    bool matches;
    FormResult result;
  } cases[] = {{kKeyEnter, true, kFormFinish}, {kKeyDown, true, kFormNext}, {kKeyUp, true, kFormPrevious},
               {kKeyEsc, true, kFormEscape},   {kKeyF10, false, kFormNothing}, {kKeyTab, false, kFormNothing},
               {kKeyCtrlS, false, kFormNothing}, {0, false, kFormNothing}};
  for (const Case& c : cases) {
    EXPECT_EQ(keys.MatchesKey(c.key), c.matches) << c.key;
    EXPECT_EQ(keys.Enter(c.key, 0, 0), c.result) << c.key;
  }
}

TEST_F(FormBaseTest, HotKeyItemTakesLowerCaseLettersAsUpperCase) {
  HotKeyItem keys;
  keys.SetKeys('N', 'P', 'Y', 'Q');
  // The keys were set as capitals; 'y' finds the third one, finish.
  EXPECT_EQ(keys.Enter('y', 0, 0), kFormFinish);
  EXPECT_EQ(keys.Enter('n', 0, 0), kFormNext);
  EXPECT_EQ(keys.Enter('q', 0, 0), kFormEscape);
}

}  // namespace
}  // namespace zentrel
