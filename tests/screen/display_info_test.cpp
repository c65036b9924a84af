/*
 * Starts the display on machines with different adapter profiles and checks what Display() then
 * reports. Most profiles run through the Detection table; separate tests cover which source of
 * information wins, and the sizes and buffer taken from the console. A profile has to be complete
 * before the machine is built from it.
 */
#include "screen/display_info.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/machine/platform.h"
#include "screen/display_module.h"
#include "support/scripted_machine.h"

namespace zentrel {
namespace {

using test::ScriptedMachine;

// Only the code changes; the rest stays a VGA in colour, so the table expects segment 0xB800 even
// for the monochrome codes 0x01 and 0x05.
DisplayProfile WithCode(uint8_t code) {
  DisplayProfile p = DisplayProfile::VgaColour();
  p.display_code = code;
  return p;
}

DisplayProfile VgaInMode2() {
  DisplayProfile p = DisplayProfile::VgaColour();
  p.video_mode = 2;
  return p;
}

struct DetectionCase {
  const char* name;
  DisplayProfile profile;
  uint8_t kind;
  uint16_t segment;
  bool colour;
};

// Makes GoogleTest print the case name in place of the raw bytes of the struct.
void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.name; }

class Detection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(Detection, FindsKindSegmentAndColour) {
  const DetectionCase& c = GetParam();
  ScriptedMachine m(25, c.profile);
  StartDisplay();
  EXPECT_EQ(Display().AdapterKind(), c.kind);
  EXPECT_EQ(Display().VideoSegment(), c.segment);
  EXPECT_EQ(Display().IsColour(), c.colour);
  // Snow goes with the adapter kind alone, so the unknown codes 0x06 and 0xFF, which are taken for
  // kind 2, count as prone too.
  EXPECT_EQ(Display().SnowProne(), c.kind == kAdapterCga);
}

// Kind, segment and colour vary separately: VgaInMode2 keeps kind 8 and segment 0xB800 and loses
// only colour.
INSTANTIATE_TEST_SUITE_P(
    Adapters, Detection,
    ::testing::Values(
        DetectionCase{"VgaColour", DisplayProfile::VgaColour(), 8, 0xB800, true},
        DetectionCase{"VgaMono", DisplayProfile::VgaMono(), 7, 0xB000, false},
        DetectionCase{"VgaInMode2", VgaInMode2(), 8, 0xB800, false},
        DetectionCase{"Mda", DisplayProfile::Mda(), 1, 0xB000, false},
        DetectionCase{"Cga", DisplayProfile::Cga(), 2, 0xB800, true},
        DetectionCase{"EgaColour", DisplayProfile::Ega(true), 6, 0xB800, true},
        DetectionCase{"EgaMono", DisplayProfile::Ega(false), 5, 0xB000, false},
        DetectionCase{"McgaColour", DisplayProfile::Mcga(true), 4, 0xB800, true},
        DetectionCase{"McgaMono", DisplayProfile::Mcga(false), 3, 0xB000, false},
        DetectionCase{"Code00None", WithCode(0x00), 0, 0xB800, true},
        DetectionCase{"Code01Mda", WithCode(0x01), 1, 0xB800, false},
        DetectionCase{"Code02Cga", WithCode(0x02), 2, 0xB800, true},
        DetectionCase{"Code04EgaColour", WithCode(0x04), 6, 0xB800, true},
        DetectionCase{"Code05EgaMono", WithCode(0x05), 5, 0xB800, false},
        DetectionCase{"Code06Unknown", WithCode(0x06), 2, 0xB800, true},
        DetectionCase{"Code0AMcgaColour", WithCode(0x0A), 4, 0xB800, true},
        DetectionCase{"CodeFFUnknown", WithCode(0xFF), 2, 0xB800, true}),
    [](const ::testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

TEST(DisplayInfo, EgaInformationIsAskedOnlyWithoutTheDisplayCombination) {
  // An EGA-class answer would say monochrome, but the display combination wins.
  DisplayProfile p = WithCode(0x08);
  p.ega_bh = 1;
  ScriptedMachine m(25, p);
  StartDisplay();
  EXPECT_EQ(Display().AdapterKind(), kAdapterVgaColour);
}

TEST(DisplayInfo, WithoutEgaTheEquipmentWordTellsMonochromeFromCga) {
  DisplayProfile p = DisplayProfile::Cga();
  // Both bits set would be 0x0030; with 0x0010 the detection has to settle on CGA.
  p.equipment_word = 0x0010;  // only one of the two mode bits: not 80 x 25 mono
  ScriptedMachine m(25, p);
  StartDisplay();
  EXPECT_EQ(Display().AdapterKind(), kAdapterCga);
}

TEST(DisplayInfo, ColumnsRowsAndBufferComeFromTheConsole) {
  ScriptedMachine m(50);
  StartDisplay();
  EXPECT_EQ(Display().Columns(), 80);
  EXPECT_EQ(Display().Rows(), 50);
  // The same address is expected, not an equal copy.
  EXPECT_EQ(Display().VideoBuffer(), m.platform.TextBuffer());
}

}  // namespace
}  // namespace zentrel
