/*
 * Checks how character codes are sorted into lower-case letters, letters and delimiters, and how
 * their case is changed. By default only ASCII letters have a case, but the sets and case
 * procedures can be replaced. Starting the keyboard creates the shared object and gives its case
 * procedures to the string utilities, so both convert alike.
 */
#include "input/char_classes.h"

#include <gtest/gtest.h>

#include "input/keyboard_module.h"
#include "support/scripted_machine.h"
#include "text/string_utils.h"

namespace zentrel {
namespace {

TEST(CharClasses, ClassifiesOnlyAsciiLettersAndCharacterCodes) {
  const CharClasses chars;
  struct Case {
    KeyCode code;
    bool lower, letter;
  };
  // The codes are the ends of both alphabets and their neighbours. 353 and 321 are 97 and 65 plus
  // 256: cut to one byte they would pass for letters.
  for (const Case& c : {Case{97, true, true}, Case{122, true, true}, Case{65, false, true},
                        Case{90, false, true}, Case{64, false, false}, Case{91, false, false},
                        Case{96, false, false}, Case{123, false, false}, Case{129, false, false},
                        Case{353, false, false}, Case{321, false, false}}) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(chars.IsLower(c.code), c.lower);
    EXPECT_EQ(chars.IsLetter(c.code), c.letter);
  }
}

TEST(CharClasses, DelimitersAreSpaceCommaFullStopColonAndSemicolon) {
  const CharClasses chars;
  // The loop goes past 255 so that a key code such as 288, which is 32 + 256, is not taken for a
  // space.
  for (int code = 0; code < 600; ++code) {
    const bool expected = code == 32 || code == 44 || code == 46 || code == 58 || code == 59;
    EXPECT_EQ(chars.IsDelimiter(static_cast<KeyCode>(code)), expected) << code;
  }
}

TEST(CharClasses, MapsOnlyAsciiLettersToTheOtherCase) {
  const CharClasses chars;
  EXPECT_EQ(chars.ToUpper('z'), 'Z');
  EXPECT_EQ(chars.ToUpper('a'), 'A');
  // The brace and the backquote stand right beside a to z, so a range one too wide would change
  // them.
  EXPECT_EQ(chars.ToUpper('{'), '{');
  EXPECT_EQ(chars.ToUpper('`'), '`');
  EXPECT_EQ(chars.ToUpper('Q'), 'Q');
  EXPECT_EQ(chars.ToUpper(0x84), 0x84);  // a-umlaut stays as it is
  EXPECT_EQ(chars.ToLower('Q'), 'q');
  EXPECT_EQ(chars.ToLower('A'), 'a');
  EXPECT_EQ(chars.ToLower('['), '[');
  EXPECT_EQ(chars.ToLower('@'), '@');
  EXPECT_EQ(chars.ToLower(0x8E), 0x8E);
}

TEST(CharClasses, ReplacedSetsAndProceduresAreUsed) {
  CharClasses chars;
  // Adding a code to the lower-case set is enough to make it a letter too.
  chars.LowerLetters.set(0x84);
  chars.UpCase = [](uint8_t c) -> uint8_t { return c == 0x84 ? 0x8E : c; };
  EXPECT_TRUE(chars.IsLower(0x84));
  EXPECT_TRUE(chars.IsLetter(0x84));
  EXPECT_EQ(chars.ToUpper(0x84), 0x8E);
}

TEST(CharClasses, KeyboardStartMakesThemAndHandsTheCaseProceduresToTheStringUtilities) {
  test::ScriptedMachine m;
  StartKeyboard();
  EXPECT_TRUE(Chars().IsLetter('k'));
  EXPECT_EQ(CurrentCaseProcedures().up, Chars().UpCase);
  EXPECT_EQ(CurrentCaseProcedures().low, Chars().LowCase);
  // The conversion reaches the string utilities through the procedures handed over at the start.
  EXPECT_EQ(ConvertCase(kCaseUpper, "abc{"), "ABC{");
}

}  // namespace
}  // namespace zentrel
