/*
 * Checks the drawing of boxes, frames, titles, lines and shadows cell by cell on a scripted
 * machine. The drawing functions take no machine as an argument, so a Started object has to exist
 * before they are called, and the results are read back through its machine. Many tests first
 * clear the screen to a known character and attribute, which shows both what was drawn and what
 * was left alone. The shadow tests also read or change the shared Shadows() settings, which
 * starting the screen resets.
 */
#include "screen/box.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "input/keyboard_module.h"
#include "platform/machine/platform.h"
#include "screen/display_module.h"
#include "screen/screen_module.h"
#include "screen/screen_writer.h"
#include "screen/shadow_settings.h"
#include "support/scripted_machine.h"

namespace zentrel {
namespace {

// The machine is a member, so it is built before the constructor's body starts the modules on it.
// Tests that loop over cases make a new one each time round, to begin from a fresh screen and
// default shadow settings.
struct Started {
  explicit Started(int rows = 25) : m(rows) {
    StartDisplay();
    StartKeyboard();
    StartScreen();
  }
  test::ScriptedMachine m;
};

// Builds expected text from character codes. Codes above 127 need the cast, since they may not fit
// a signed char.
std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s.push_back(static_cast<char>(c));
  return s;
}

TEST(FilledBox, DialogPanel) {
  Started s;
  Screen().ClearScreen(15, 177);
  FilledBox(20, 7, 59, 18, 79, kFrameSingle);
  EXPECT_EQ(s.m.Text(7, 20, 59), Bytes({218}) + std::string(38, '\xC4') + Bytes({191}));
  for (int row = 8; row <= 17; ++row) {
    EXPECT_EQ(s.m.At(20, row), (Cell{179, 79}));
    EXPECT_EQ(s.m.At(59, row), (Cell{179, 79}));
    EXPECT_EQ(s.m.Text(row, 21, 58), std::string(38, ' '));
    EXPECT_EQ(s.m.AttrAt(21, row), 79);
    EXPECT_EQ(s.m.AttrAt(58, row), 79);
    // The columns just outside the box keep the background, so neither the fill nor the frame
    // spills over and no shadow is added.
    EXPECT_EQ(s.m.At(19, row), (Cell{177, 15}));
    EXPECT_EQ(s.m.At(60, row), (Cell{177, 15}));
  }
  EXPECT_EQ(s.m.Text(18, 20, 59), Bytes({192}) + std::string(38, '\xC4') + Bytes({217}));
  EXPECT_EQ(s.m.AttrAt(59, 18), 79);
}

TEST(FrameBox, LeavesTheInteriorAndDrawsEveryStyle) {
  struct StyleCase {
    FrameStyle style;
    std::string top, middle, bottom;  // corners and edges of a 4 x 3 frame
  };
  // The dots are the cleared background showing through columns 4 and 5 of the middle row. The
  // blank style still overwrites its border with spaces, and the raised style joins single lines
  // at the top and left to double lines at the right and bottom.
  const StyleCase cases[] = {
      {kFrameBlank, "    ", " .. ", "    "},
      {kFrameSingle, Bytes({218, 196, 196, 191}), Bytes({179, '.', '.', 179}), Bytes({192, 196, 196, 217})},
      {kFrameDouble, Bytes({201, 205, 205, 187}), Bytes({186, '.', '.', 186}), Bytes({200, 205, 205, 188})},
      {kFrameDoubleSides, Bytes({214, 196, 196, 183}), Bytes({186, '.', '.', 186}), Bytes({211, 196, 196, 189})},
      {kFrameDoubleTop, Bytes({213, 205, 205, 184}), Bytes({179, '.', '.', 179}), Bytes({212, 205, 205, 190})},
      {kFrameRaised, Bytes({218, 196, 196, 183}), Bytes({179, '.', '.', 186}), Bytes({212, 205, 205, 188})},
      {FrameOfCharacter(200), Bytes({200, 200, 200, 200}), Bytes({200, '.', '.', 200}), Bytes({200, 200, 200, 200})},
  };
  for (const StyleCase& c : cases) {
    Started s;
    Screen().ClearScreen(7, '.');
    FrameBox(3, 2, 6, 4, 0x1F, c.style);
    EXPECT_EQ(s.m.Text(2, 3, 6), c.top) << "style " << static_cast<int>(c.style);
    EXPECT_EQ(s.m.Text(3, 3, 6), c.middle) << "style " << static_cast<int>(c.style);
    EXPECT_EQ(s.m.Text(4, 3, 6), c.bottom) << "style " << static_cast<int>(c.style);
    EXPECT_EQ(s.m.AttrAt(4, 3), 7);
    EXPECT_EQ(s.m.AttrAt(3, 3), 0x1F);
  }
}

TEST(DrawBox, BorderAttributeZeroKeepsTheColours) {
  Started s;
  Screen().ClearScreen(0x2A, ' ');
  // Attribute 0 stands for "leave the colour": the corner characters change while the cleared
  // screen's 0x2A remains.
  FrameBox(1, 1, 5, 3, 0, kFrameSingle);
  EXPECT_EQ(s.m.At(1, 1), (Cell{218, 0x2A}));
  EXPECT_EQ(s.m.At(5, 3), (Cell{217, 0x2A}));
}

// Titles on the box (10, 3)-(49, 12) in style 1, border 0x1F, title 0x1E.
struct TitleCase {
  // Also becomes the last part of the test's name, so it has to be made of letters, digits or
  // underscores and be unique in the list.
  const char* name;
  // Placement codes lead the text and are not shown: '<' is left, '>' right, '_' the bottom edge
  // and '|' a bar row inside the box. Without '<' or '>' the title is centred.
  std::string title;
  int left_margin, right_margin;
  int row;           // where the title shows
  int column;        // its first column
  std::string shown; // what shows
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TitleCase.
void PrintTo(const TitleCase& c, std::ostream* os) {
  *os << c.name << ": title \"" << c.title << "\", margins " << c.left_margin << " and "
      << c.right_margin;
}

class Title : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Title, IsPlacedByItsCodes) {
  const TitleCase& c = GetParam();
  Started s;
  DrawBox(10, 3, 49, 12, c.left_margin, c.right_margin, 0x1F, 0x1E, 0x17, kFrameSingle, true, c.title);
  const int end = c.column + static_cast<int>(c.shown.size()) - 1;
  EXPECT_EQ(s.m.Text(c.row, c.column, end), c.shown);
  EXPECT_EQ(s.m.AttrAt(c.column, c.row), 0x1E);
  EXPECT_EQ(s.m.AttrAt(end, c.row), 0x1E);
  // The cells on both sides must not have the title's colour. This catches a title that is cut too
  // late or padded, which comparing the text alone would miss.
  EXPECT_NE(s.m.AttrAt(c.column - 1, c.row), 0x1E);
  EXPECT_NE(s.m.AttrAt(end + 1, c.row), 0x1E);
}

// The interior is columns 11 to 48, 38 wide. "Window" starts at 11 + (38 - 6) div 2 = 27, and a
// right-aligned "Setup" at 48 - 5 + 1 = 44. Margins of 4 narrow the range to columns 15 to 44. A
// long title on the edge leaves one more column free at either end, giving 38 - 2 = 36 or 30 - 2 =
// 28 characters, while a bar title takes all 38.
INSTANTIATE_TEST_SUITE_P(
    Cases, Title,
    ::testing::Values(TitleCase{"CentredOnTop", "Window", 0, 0, 3, 27, "Window"},
                      TitleCase{"LeftOnTop", "<Setup", 0, 0, 3, 11, "Setup"},
                      TitleCase{"RightOnTop", ">Setup", 0, 0, 3, 44, "Setup"},
                      TitleCase{"LeftOnTopAfterTheMargin", "<Setup", 4, 4, 3, 15, "Setup"},
                      TitleCase{"RightOnTopBeforeTheMargin", ">Setup", 4, 4, 3, 40, "Setup"},
                      TitleCase{"CentredBetweenMargins", "+^Setup", 4, 4, 3, 27, "Setup"},
                      TitleCase{"BottomCentred", "_Bottom", 4, 4, 12, 27, "Bottom"},
                      TitleCase{"BottomLeft", "<_Bottom", 0, 0, 12, 11, "Bottom"},
                      TitleCase{"BottomRightCodesSwapped", "_>Bottom", 0, 0, 12, 43, "Bottom"},
                      TitleCase{"BarRight", "|>Setup", 0, 0, 4, 44, "Setup"},
                      TitleCase{"BarRightCodesSwapped", ">|Setup", 0, 0, 4, 44, "Setup"},
                      TitleCase{"BarCentred", "|Setup", 0, 0, 4, 27, "Setup"},
                      TitleCase{"CutOnTop", std::string(50, 'T'), 0, 0, 3, 12, std::string(36, 'T')},
                      TitleCase{"CutOnTopWithMargins", std::string(50, 'T'), 4, 4, 3, 16,
                                std::string(28, 'T')},
                      TitleCase{"BarTakesTheWholeWidth", "|" + std::string(50, 'B'), 0, 0, 4, 11,
                                std::string(38, 'B')}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST(DrawBox, TitleBarHasADividerUnderIt) {
  Started s;
  DrawBox(10, 3, 49, 12, 0, 0, 0x1F, 0x1E, 0x17, kFrameSingle, true, "|>Setup");
  // The bar takes row 4 and its divider row 5, joined to the sides by tee pieces in the border
  // colour. The top edge on row 3 stays unbroken.
  EXPECT_EQ(s.m.Text(5, 10, 49), Bytes({195}) + std::string(38, '\xC4') + Bytes({180}));
  EXPECT_EQ(s.m.AttrAt(10, 5), 0x1F);
  EXPECT_EQ(s.m.AttrAt(30, 5), 0x1F);
  EXPECT_EQ(s.m.Text(3, 10, 49), Bytes({218}) + std::string(38, '\xC4') + Bytes({191}));
}

TEST(DrawBox, BarCodeOnATwoRowBoxGoesOnTheTopEdge) {
  Started s;
  DrawBox(10, 3, 49, 5, 0, 0, 0x1F, 0x1E, 0x17, kFrameSingle, false, "|Top");
  EXPECT_EQ(s.m.Text(4, 28, 30), "Top");  // three rows are enough for a bar
  Started t;
  // With two rows there is no row between the edges, so the title moves up to row 3 and row 4
  // remains the bottom edge.
  DrawBox(10, 3, 49, 4, 0, 0, 0x1F, 0x1E, 0x17, kFrameSingle, false, "|Top");
  EXPECT_EQ(t.m.Text(3, 28, 30), "Top");
  EXPECT_EQ(t.m.CharAt(10, 4), 192);
}

TEST(DrawBox, TitleOfOnlyCodesDrawsNothingButTheFrame) {
  for (const char* title : {"<", "+", ">", "^", "_", "<^", "^>"}) {
    Started s;
    DrawBox(10, 3, 49, 12, 0, 0, 0x1F, 0x1E, 0x17, kFrameSingle, false, title);
    // Both edges and the first interior row are compared, because the codes aim at different
    // places and none of them may leave a gap or a stray character there.
    EXPECT_EQ(s.m.Text(3, 10, 49), Bytes({218}) + std::string(38, '\xC4') + Bytes({191})) << title;
    EXPECT_EQ(s.m.Text(12, 10, 49), Bytes({192}) + std::string(38, '\xC4') + Bytes({217})) << title;
    EXPECT_EQ(s.m.Text(4, 11, 48), std::string(38, ' ')) << title;
  }
}

TEST(DrawBox, TitleBarStyleFillsTheBoxAndCentresTheTitle) {
  Started s;
  Screen().ClearScreen(7, '.');
  DrawBox(10, 3, 29, 8, 4, 4, 0x1F, 0x1E, 0x17, kFrameTitleBar, false, "<Name");
  EXPECT_EQ(s.m.Text(3, 10, 29), std::string(20, '\xDF'));
  EXPECT_EQ(s.m.AttrAt(10, 3), 0x1F);
  // The '<' is part of the text in this style. Five characters centred in 20 columns start after
  // (20 - 5) div 2 = 7 spaces, at column 17.
  EXPECT_EQ(s.m.Text(4, 10, 29), "       <Name        ");  // no placement codes here
  EXPECT_EQ(s.m.AttrAt(17, 4), 0x1E);
  EXPECT_EQ(s.m.AttrAt(10, 4), 0x17);
  EXPECT_EQ(s.m.Text(5, 10, 29), std::string(20, '_'));
  EXPECT_EQ(s.m.Text(8, 10, 29), std::string(20, ' '));
  EXPECT_EQ(s.m.AttrAt(29, 8), 0x17);
  EXPECT_EQ(s.m.CharAt(30, 8), '.');
}

TEST(HorizontalLine, CharacterByStyle) {
  // The raised and title bar styles have no line character of their own here and come out as the
  // plain codes 5 and 6.
  const std::pair<FrameStyle, int> cases[] = {
      {kFrameBlank, ' '},   {kFrameSingle, 196},   {kFrameDouble, 205},   {kFrameDoubleSides, 196},
      {kFrameDoubleTop, 205}, {kFrameRaised, 5}, {kFrameTitleBar, 6}, {FrameOfCharacter(177), 177}};
  for (const auto& [style, ch] : cases) {
    Started s;
    Screen().ClearScreen(7, '.');
    HorizontalLine(5, 9, 2, 0x17, style);
    // Columns 4 and 10 are read as well, to prove that both end columns are included and nothing
    // beyond them is touched.
    EXPECT_EQ(s.m.Text(2, 4, 10), "." + std::string(5, static_cast<char>(ch)) + ".") << static_cast<int>(style);
    EXPECT_EQ(s.m.AttrAt(5, 2), 0x17);
  }
}

TEST(ShadowSettings, StartScreenMakesTheDefaults) {
  Started s;
  EXPECT_EQ(Shadows().position, 3);
  EXPECT_EQ(Shadows().attr, 7);
  EXPECT_EQ(Shadows().ch, 32);
  EXPECT_EQ(Shadows().width, 2);
  EXPECT_EQ(Shadows().depth, 1);
}

TEST(ShadowCover, WidensByTheShadowAndStaysOnTheScreen) {
  Started s;
  int a, b, c, d;
  // The default shadow adds 2 columns and 1 row: 30 becomes 32 and 12 becomes 13. In the last case
  // below, 79 + 2 = 81 is cut to 80.
  ShadowCover(10, 5, 30, 12, a, b, c, d);
  EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{10, 5, 32, 13}));
  ShadowCover(1, 1, 80, 25, a, b, c, d);
  EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{1, 1, 80, 25}));
  ShadowCover(60, 20, 79, 24, a, b, c, d);
  EXPECT_EQ((std::vector<int>{a, b, c, d}), (std::vector<int>{60, 20, 80, 25}));
}

TEST(ShadowCover, EveryPosition) {
  // Position 0 is up and left, 1 up and right, 2 down and left, 3 down and right. So the left edge
  // becomes 10 - 2 = 8 for positions 0 and 2, and the top 5 - 1 = 4 for 0 and 1.
  const std::pair<int, std::vector<int>> cases[] = {{0, {8, 4, 30, 12}},
                                                    {1, {10, 4, 32, 12}},
                                                    {2, {8, 5, 30, 13}},
                                                    {3, {10, 5, 32, 13}}};
  for (const auto& [position, want] : cases) {
    Started s;
    // Has to follow Started, which would put the position back to 3.
    Shadows().position = static_cast<uint8_t>(position);
    int a, b, c, d;
    ShadowCover(10, 5, 30, 12, a, b, c, d);
    EXPECT_EQ((std::vector<int>{a, b, c, d}), want) << position;
  }
}

TEST(DrawShadow, RecoloursBelowAndRightKeepingTheCharacters) {
  Started s;
  Screen().ClearScreen(0x1F, 177);
  DrawShadow(10, 5, 30, 12);
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      // The shadow is the box moved by 2 columns and 1 row, less the part the box covers. The
      // strip below runs from 10 + 2 to 30 + 2 and includes the corner; the strip at the right
      // starts one row under the box's top.
      const bool below = row == 13 && col >= 12 && col <= 32;
      const bool right = (col == 31 || col == 32) && row >= 6 && row <= 12;
      EXPECT_EQ(s.m.At(col, row), (Cell{177, static_cast<uint8_t>(below || right ? 7 : 0x1F)}))
          << col << "," << row;
    }
}

TEST(DrawShadow, OfTheWholeScreenDrawsNothing) {
  Started s;
  Screen().ClearScreen(0x1F, 177);
  // Both strips would lie beyond column 80 and row 25, so they are dropped and not pushed back
  // onto the box.
  DrawShadow(1, 1, 80, 25);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(s.m.AttrAt(80, row), 0x1F);
  EXPECT_EQ(s.m.AttrAt(40, 25), 0x1F);
}

TEST(DrawShadow, AtTheEdgeIsCut) {
  Started s;
  Screen().ClearScreen(0x1F, 177);
  DrawShadow(70, 20, 79, 25);
  // Of the right strip, columns 80 and 81, the first still fits on the screen. The strip below
  // would be row 26 and is left out, so row 25 keeps its colour under the box.
  EXPECT_EQ(s.m.AttrAt(80, 21), 7);
  EXPECT_EQ(s.m.AttrAt(80, 25), 7);
  EXPECT_EQ(s.m.AttrAt(80, 20), 0x1F);
  EXPECT_EQ(s.m.AttrAt(75, 25), 0x1F);
}

TEST(DrawShadow, AShadowCharacterFillsThePieces) {
  Started s;
  Screen().ClearScreen(0x1F, 177);
  // With the default character 32 a shadow changes colours alone; another character replaces the
  // text too. Both settings are changed after Started, which resets them.
  Shadows().ch = 176;
  Shadows().position = 0;  // up and left
  DrawShadow(10, 5, 30, 12);
  EXPECT_EQ(s.m.At(8, 4), (Cell{176, 7}));   // piece A: columns 8-9, rows 4-11
  EXPECT_EQ(s.m.At(9, 11), (Cell{176, 7}));
  EXPECT_EQ(s.m.At(9, 12), (Cell{177, 0x1F}));
  EXPECT_EQ(s.m.At(10, 4), (Cell{176, 7}));  // piece B: row 4, columns 10-28
  EXPECT_EQ(s.m.At(28, 4), (Cell{176, 7}));
  EXPECT_EQ(s.m.At(29, 4), (Cell{177, 0x1F}));
}

}  // namespace
}  // namespace zentrel
