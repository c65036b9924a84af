/*
 * Checks which colour scheme the display module installs for a given adapter, and the pitch and
 * length of the error beep. A scripted machine has to exist before StartDisplay, which picks the
 * scheme from that machine's display. Read then copies the getters of the global Colours() into a
 * plain struct, and ExpectScheme compares it member by member with an expected set. A test of a
 * partial change copies a full set and alters a few members, so the comparison also shows that the
 * others stayed put.
 */
#include "screen/colour_scheme.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/display_module.h"
#include "support/scripted_machine.h"

namespace zentrel {
namespace {

using test::ScriptedMachine;

// Filled by position in Read and in the two constant sets, so a member added or moved here must
// move in all three; the shared type would let a mix-up compile.
struct SchemeValues {
  uint8_t window_border, window_body, window_title, window_icon;
  uint8_t menu_border, menu_title, menu_icon;
  uint8_t highlight_hot, highlight_text, hot, text, inactive;
  uint8_t before, after;
};

SchemeValues Read(const ColourScheme& c) {
  return {c.WindowBorder(),     c.WindowBody(),        c.WindowTitle(), c.WindowIcon(),
          c.MenuBorder(),       c.MenuTitle(),         c.MenuIcon(),    c.MenuHighlightHot(),
          c.MenuHighlightText(), c.MenuHot(),          c.MenuText(),    c.MenuInactive(),
          c.MarkerBefore(),     c.MarkerAfter()};
}

// One EXPECT per member, so a failure names the colour that is wrong and the rest are still
// compared.
void ExpectScheme(const SchemeValues& got, const SchemeValues& want) {
  EXPECT_EQ(got.window_border, want.window_border);
  EXPECT_EQ(got.window_body, want.window_body);
  EXPECT_EQ(got.window_title, want.window_title);
  EXPECT_EQ(got.window_icon, want.window_icon);
  EXPECT_EQ(got.menu_border, want.menu_border);
  EXPECT_EQ(got.menu_title, want.menu_title);
  EXPECT_EQ(got.menu_icon, want.menu_icon);
  EXPECT_EQ(got.highlight_hot, want.highlight_hot);
  EXPECT_EQ(got.highlight_text, want.highlight_text);
  EXPECT_EQ(got.hot, want.hot);
  EXPECT_EQ(got.text, want.text);
  EXPECT_EQ(got.inactive, want.inactive);
  EXPECT_EQ(got.before, want.before);
  EXPECT_EQ(got.after, want.after);
}

constexpr SchemeValues kColourSet{0x4C, 0x4F, 0x4E, 0x43, 0x17, 0x1E, 0x1B,
                                  0x4E, 0x4F, 0x1E, 0x1F, 0x17, 0, 0};
constexpr SchemeValues kMonoSet{0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70,
                                0x07, 0x0F, 0x0F, 0x70, 0x08, 16, 17};

TEST(ColourScheme, ColourDisplayTakesTheColourSet) {
  ScriptedMachine m(25, DisplayProfile::VgaColour());
  StartDisplay();
  ExpectScheme(Read(Colours()), kColourSet);
  EXPECT_EQ(Colours().WindowMoveKey(), kKeyCtrlF5);
}

TEST(ColourScheme, MonochromeDisplaysTakeTheMonochromeSet) {
  // Starts as the VGA colour profile and changes only the mode, so a monochrome result here shows
  // that the video mode counts and not just the adapter.
  DisplayProfile mode2 = DisplayProfile::VgaColour();
  mode2.video_mode = 2;
  for (const DisplayProfile& p : {DisplayProfile::Mda(), DisplayProfile::Ega(false), mode2}) {
    // Built inside the loop: the previous machine is uninstalled at the end of its pass, before
    // the next one installs itself.
    ScriptedMachine m(25, p);
    StartDisplay();
    ExpectScheme(Read(Colours()), kMonoSet);
    EXPECT_EQ(Colours().WindowMoveKey(), kKeyCtrlF5);
  }
}

TEST(ColourScheme, SetWindowColoursTakesIconBeforeTitleAndLeavesTheMenu) {
  ScriptedMachine m;
  StartDisplay();
  // The third argument is the icon and the fourth the title, so 30 must come back from WindowIcon
  // and 29 from WindowTitle.
  Colours().SetWindowColours(31, 27, 30, 29);
  SchemeValues want = kColourSet;
  want.window_border = 31;
  want.window_body = 27;
  want.window_icon = 30;
  want.window_title = 29;
  ExpectScheme(Read(Colours()), want);
}

TEST(ColourScheme, StartDisplayReplacesAnEarlierScheme) {
  ScriptedMachine m;
  StartDisplay();
  Colours().SetWindowColours(1, 2, 3, 4);
  StartDisplay();
  EXPECT_EQ(Colours().WindowBorder(), 0x4C);
}

TEST(ErrorBeep, SoundsTwoThousandHertzForATenthOfASecond) {
  ScriptedMachine m;
  const uint64_t start = m.host.Now();
  ErrorBeep();
  const auto& tones = m.host.Tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].hz, 2000u);
  EXPECT_EQ(tones[0].at_ms, start);
  // A tone of 0 Hz is the silence that ends the beep, so the gap between the two entries is its
  // length: 100 ms.
  EXPECT_EQ(tones[1].hz, 0u);
  EXPECT_EQ(tones[1].at_ms, start + 100);
}

}  // namespace
}  // namespace zentrel
