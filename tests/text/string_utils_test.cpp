/*
 * Pins down the text helpers by example: trimming, fitting to a width, letter case, picture
 * merging, and conversion between numbers and text. TrimChar and FitText run from parameter
 * tables, whose stream operators print a failing case as the call it stands for; the rest are
 * plain lists of inputs and results. Most calls depend on their arguments alone, but the case
 * procedures and the number format are global, so a test that changes or reads them has to set
 * them up itself.
 */
#include "text/string_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "text/number_format.h"

namespace zentrel {
namespace {

// The mode letter picks where c is removed: A everywhere, L at the left, R at the right, B at both
// ends. Case of the letter does not matter, and an unknown letter leaves the text alone.
struct TrimCase {
  char mode;
  char c;
  std::string text;
  std::string expected;
};

// GoogleTest finds this through the namespace of TrimCase and uses it to describe the parameter in
// a failure.
std::ostream& operator<<(std::ostream& os, const TrimCase& t) {
  return os << "TrimChar('" << t.mode << "', '" << t.c << "', \"" << t.text << "\")";
}

class TrimCharTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimCharTest, RemovesTheCharacterWhereTheModeSays) {
  const TrimCase& t = GetParam();
  EXPECT_EQ(TrimChar(t.mode, static_cast<uint8_t>(t.c), t.text), t.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TrimCharTest,
    testing::Values(TrimCase{'A', '~', " ~Q~uit setup ", " Quit setup "},
                    TrimCase{'a', '~', " ~Q~uit setup ", " Quit setup "},
                    TrimCase{'A', '~', "~~", ""}, TrimCase{'A', '~', "a~~~b~", "ab"},
                    TrimCase{'L', ' ', "  ab  ", "ab  "}, TrimCase{'R', ' ', "  ab  ", "  ab"},
                    TrimCase{'B', ' ', "  ab  ", "ab"}, TrimCase{'b', ' ', "    ", ""},
                    TrimCase{'X', ' ', "  ab  ", "  ab  "}, TrimCase{'L', ' ', "", ""},
                    TrimCase{'R', ' ', "", ""}, TrimCase{'B', ' ', "", ""},
                    TrimCase{'A', ' ', "", ""}),
    [](const testing::TestParamInfo<TrimCase>& info) {
      // The index keeps the names unique, which GoogleTest requires: mode A occurs several times
      // and gives ModeA_0, ModeA_2 and so on.
      return std::string("Mode") + info.param.mode + "_" + std::to_string(info.index);
    });

TEST(TrimChar, ACaptionMeasuresWithoutItsMarkers) {
  // The caption is 14 characters long with its two tildes, so 12 columns remain.
  EXPECT_EQ(TrimChar('A', '~', " ~Q~uit setup ").size(), 12u);
}

struct FitCase {
  Alignment mode;
  std::string text;
  int width;
  std::string expected;
};

std::ostream& operator<<(std::ostream& os, const FitCase& f) {
  return os << "FitText(" << static_cast<int>(f.mode) << ", \"" << f.text << "\", " << f.width << ", '.')";
}

class FitTextTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitTextTest, PlacesTheTextInTheField) {
  const FitCase& f = GetParam();
  EXPECT_EQ(FitText(f.mode, f.text, f.width, '.'), f.expected);
}

// When centring leaves an odd number of spare cells, the extra one goes right: "ab" in 5 has 3
// spare, 1 before and 2 after. Text that is too long loses its right end in all three alignments,
// even the right one. A zero or negative width gives an empty string, and an unknown alignment
// gives only fill.
INSTANTIATE_TEST_SUITE_P(
    Modes, FitTextTest,
    testing::Values(FitCase{kAlignLeft, "abc", 5, "abc.."}, FitCase{kAlignLeft, "abcdef", 4, "abcd"},
                    FitCase{kAlignLeft, "", 3, "..."}, FitCase{kAlignLeft, "abc", 0, ""},
                    FitCase{kAlignLeft, "abc", -4, ""}, FitCase{kAlignCentre, "ab", 5, ".ab.."},
                    FitCase{kAlignCentre, "ab", 6, "..ab.."},
                    FitCase{kAlignRight, "ab", 5, "...ab"},
                    FitCase{kAlignCentre, "abcdef", 4, "abcd"},
                    FitCase{kAlignRight, "abcdef", 4, "abcd"},
                    FitCase{static_cast<Alignment>(7), "ab", 3, "..."}),
    [](const testing::TestParamInfo<FitCase>& info) {
      return "Mode" + std::to_string(static_cast<int>(info.param.mode)) + "_" +
             std::to_string(info.index);
    });

TEST(FitText, FitLeftPadsWithTheFillCharacter) {
  EXPECT_EQ(FitLeft("", 3, ' '), "   ");
  EXPECT_EQ(FitLeft("abc", 5, '.'), "abc..");
}

TEST(FitText, ResultsStopAt255Characters) {
  // Both helpers cap their result at 255 characters, even when there is nothing to trim; the
  // excess is dropped without an error.
  EXPECT_EQ(FitLeft("x", 400, ' ').size(), 255u);
  EXPECT_EQ(TrimChar('L', ' ', std::string(300, 'a')).size(), 255u);
}

TEST(ConvertCase, ModesMapThroughTheCaseProcedures) {
  EXPECT_EQ(ConvertCase(kCaseLower, "Hello WORLD 1{"), "hello world 1{");
  EXPECT_EQ(ConvertCase(kCaseUpper, "Hello world 1{"), "HELLO WORLD 1{");
  EXPECT_EQ(ConvertCase(kCaseWords, "hELLO wORLD"), "Hello World");
  // Leading digits do not use up the capital, so the first letter after them still gets it. In the
  // next line a hyphen or dot inside a word does not start a new one; a space does.
  EXPECT_EQ(ConvertCase(kCaseWords, "12abc de"), "12Abc De");
  EXPECT_EQ(ConvertCase(kCaseWords, "a-b c.d  e"), "A-b C.d  E");
  EXPECT_EQ(ConvertCase(kCaseAsTyped, "hELLO"), "hELLO");
  EXPECT_EQ(ConvertCase(static_cast<LetterCase>(255), "hELLO"), "hELLO");
}

TEST(ConvertCase, AccentedLettersAreNotMapped) {
  const std::string a_umlaut = "\x84";  // code page 437
  EXPECT_EQ(ConvertCase(kCaseUpper, a_umlaut + "b"), a_umlaut + "B");
  // The literal is split because a hex escape swallows every hex digit after it, and B is one.
  EXPECT_EQ(ConvertCase(kCaseLower, "\x8E" "B"), "\x8E" "b");
}

// Changes only 'a', and to something ASCII upper-casing would not give, so a 'z' in the result
// proves that this procedure was called.
uint8_t Rot(uint8_t c) { return c == 'a' ? 'z' : c; }

TEST(ConvertCase, UsesTheInstalledProceduresAndNullRestoresAscii) {
  // Each procedure stands alone: with a null second one, lower-casing still falls back to ASCII.
  SetCaseProcedures({Rot, nullptr});
  EXPECT_EQ(ConvertCase(kCaseUpper, "ab"), "zb");
  EXPECT_EQ(ConvertCase(kCaseLower, "AB"), "ab");
  // The procedures are global and outlive the test, so they are put back here; otherwise later
  // upper-casing would go through Rot.
  SetCaseProcedures({nullptr, nullptr});
  EXPECT_EQ(ConvertCase(kCaseUpper, "ab"), "AB");
}

// The characters # ! * @ take the next character of the value, and others are copied without using
// one up. "1230" in "##:##" places 1 and 2, copies the colon, then places 3 and 0. A short value
// is padded with the third argument, and a surplus is dropped.
TEST(MergePicture, ValueFillsTheInputPositions) {
  EXPECT_EQ(MergePicture("1230", "##:##", ' '), "12:30");
  EXPECT_EQ(MergePicture("12", "##:##", '_'), "12:__");
  EXPECT_EQ(MergePicture("abcd", "(!*)-@#", '_'), "(ab)-cd");
  EXPECT_EQ(MergePicture("123456", "##", ' '), "12");
  EXPECT_EQ(MergePicture("anything", "", ' '), "");
  EXPECT_EQ(MergePicture("", "--", ' '), "--");
}

// Empty text counts as a number, and leading zeros do not count towards the size. Signs and spaces
// are refused, although TextToInt accepts a sign and leading spaces.
TEST(IsNumberText, OnlyDigitsThatFitIn32Bits) {
  EXPECT_TRUE(IsNumberText(""));
  EXPECT_TRUE(IsNumberText("0042"));
  EXPECT_TRUE(IsNumberText("2147483647"));
  EXPECT_TRUE(IsNumberText("000000000002147483647"));
  EXPECT_FALSE(IsNumberText("2147483648"));
  EXPECT_FALSE(IsNumberText("99999999999"));
  EXPECT_FALSE(IsNumberText("-5"));
  EXPECT_FALSE(IsNumberText("+5"));
  EXPECT_FALSE(IsNumberText("4 2"));
  EXPECT_FALSE(IsNumberText(" 42"));
}

TEST(IntToText, DecimalWithMinusSign) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-7), "-7");
  EXPECT_EQ(IntToText(38400), "38400");
  // The minimum has no positive counterpart in 32 bits, so simply negating it before conversion
  // would overflow.
  EXPECT_EQ(IntToText(INT32_MIN), "-2147483648");
}

// Failure and a real zero look the same to the caller. Leading spaces are skipped but a trailing
// one fails the whole text, and a value out of range gives 0 rather than the nearest limit.
TEST(TextToInt, ValueOrZero) {
  EXPECT_EQ(TextToInt(""), 0);
  EXPECT_EQ(TextToInt("abc"), 0);
  EXPECT_EQ(TextToInt("0042"), 42);
  EXPECT_EQ(TextToInt("-7"), -7);
  EXPECT_EQ(TextToInt("+7"), 7);
  EXPECT_EQ(TextToInt("  12"), 12);
  EXPECT_EQ(TextToInt("12 "), 0);
  EXPECT_EQ(TextToInt("-"), 0);
  EXPECT_EQ(TextToInt("2147483647"), INT32_MAX);
  EXPECT_EQ(TextToInt("-2147483648"), INT32_MIN);
  EXPECT_EQ(TextToInt("2147483648"), 0);
  EXPECT_EQ(TextToInt("99999999999"), 0);
}

TEST(NumberFormat, DefaultsWithDotAsDecimalCharacter) {
  StartNumberFormat();
  const NumberFormat& f = Numbers();
  EXPECT_EQ(f.DecimalChar(), '.');
  EXPECT_EQ(f.ThousandsSeparator(), ',');
  EXPECT_EQ(f.FillChar(), ' ');
  EXPECT_EQ(f.SignStyle(), 1);
  EXPECT_EQ(f.Justification(), 0);
  EXPECT_EQ(f.Prefix(), "");
  EXPECT_EQ(f.Suffix(), "");
}

}  // namespace
}  // namespace zentrel
