/*
 * Checks the conversions between code page 437 and Unicode. Sound and broken UTF-8 goes through
 * NextUtf8Char one character at a time, the codes from 1 to 255 go to Unicode and back, and
 * ConsoleBytes is compared for both values of its flag.
 */
#include "platform/machine/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentrel {
namespace {

struct Utf8Case {
  std::string bytes;
  std::vector<char32_t> chars;  // read before the first bad character
  bool good;
};

TEST(Cp437Test, ReadsUtf8AndRefusesWhatIsNone) {
  const std::vector<Utf8Case> cases = {
      {"A\xC3\x84\xE2\x98\xBA\xF0\x9F\x98\x80", {'A', 0xC4, 0x263A, 0x1F600}, true},
      {"\xC3", {}, false},                  // cut short
      {"a\x84", {'a'}, false},              // a continuation byte alone
      {"\xC0\x80", {}, false},              // overlong
      {"\xE0\x80\xAF", {}, false},          // overlong
      {"\xED\xA0\x80", {}, false},          // a surrogate
      {"\xF4\x90\x80\x80", {}, false},      // above U+10FFFF
      {"\xE2\x98" "A", {}, false},          // a sequence broken off
      {"\xFF", {}, false},
  };
  for (const Utf8Case& c : cases) {
    std::vector<char32_t> read;
    std::size_t pos = 0;
    bool good = true;
    // NextUtf8Char moves pos past the character it read, and this loop ends only through that or a
    // refusal. Characters read before the refusal stay in the list.
    while (pos < c.bytes.size()) {
      char32_t ch = 0;
      if (!NextUtf8Char(c.bytes, pos, ch)) {
        good = false;
        break;
      }
      read.push_back(ch);
    }
    EXPECT_EQ(good, c.good) << testing::PrintToString(c.bytes);
    EXPECT_EQ(read, c.chars) << testing::PrintToString(c.bytes);
  }
}

TEST(Cp437Test, EveryCodeGoesToItsGlyphAndBack) {
  for (int code = 1; code < 256; ++code) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code))), code) << code;
    const std::string utf8 = Cp437ToUtf8(static_cast<uint8_t>(code));
    std::size_t pos = 0;
    char32_t ch = 0;
    ASSERT_TRUE(NextUtf8Char(utf8, pos, ch)) << code;
    // The whole string is used up, so a code gives exactly one character.
    EXPECT_EQ(pos, utf8.size());
    EXPECT_EQ(ch, Cp437ToUnicode(static_cast<uint8_t>(code)));
  }
  EXPECT_EQ(UnicodeToCp437(0x09), -1) << "a control character has no code";
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1);
}

TEST(Cp437Test, ConsoleBytes) {
  // Byte 0x8E is U+00C4, which is C3 84 in UTF-8. The carriage return goes in both modes.
  EXPECT_EQ(ConsoleBytes("Z\x8E\r\n", true), "Z\xC3\x84\n");
  EXPECT_EQ(ConsoleBytes("Z\x8E\r\n", false), "Z\x8E\n");
}

}  // namespace
}  // namespace zentrel
