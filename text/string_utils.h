#pragma once
#include <cstdint>
#include <string>

#include "text/alignment.h"
#include "text/letter_case.h"

namespace zentrel {

// The text operations of fields, menus, buttons and boxes. Every one takes short strings
// (code page 437 bytes; anything past 255 characters is cut off first) and answers a new
// short string or a number; none changes its input and none fails.

// The case procedures that ConvertCase maps characters with. They start as the ASCII
// mapping below; the keyboard module installs its character classes' procedures when it
// starts, so both always agree. A null procedure stands for the ASCII one.
struct CaseProcedures {
  uint8_t (*up)(uint8_t);
  uint8_t (*low)(uint8_t);
};

// 'a' to 'z' onto 'A' to 'Z'; every other character unchanged.
uint8_t AsciiUpper(uint8_t c);
// 'A' to 'Z' onto 'a' to 'z'; every other character unchanged.
uint8_t AsciiLower(uint8_t c);

void SetCaseProcedures(CaseProcedures procedures);
CaseProcedures CurrentCaseProcedures();

// The text without character c at the places the mode letter names (case does not matter):
// 'L' leading, 'R' trailing, 'B' both, 'A' everywhere; any other letter leaves the text.
// Captions are measured as TrimChar('A', '~', caption).size().
std::string TrimChar(char mode, uint8_t c, const std::string& text);

// The text in a field of width characters padded with fill: left-aligned and cut to the
// width, centred (the odd fill character on the right) or right-aligned; any other value
// gives the fill alone. A text wider than the field shows its first width characters.
std::string FitText(Alignment mode, const std::string& text, int width, uint8_t fill);
inline std::string FitLeft(const std::string& text, int width, uint8_t fill) {
  return FitText(kAlignLeft, text, width, fill);
}

// kCaseLower, kCaseUpper, or kCaseWords: lower case with every word's first letter in upper
// case (a word starts after a space: "12abc de" becomes "12Abc De"); any other case leaves it.
std::string ConvertCase(LetterCase mode, const std::string& text);

// The value shown through a picture mask: '!', '#', '*' and '@' take the next character
// of the value (fill once it runs out), every other character is shown as it is.
// "1230" through "##:##" gives "12:30".
std::string MergePicture(const std::string& value, const std::string& picture, uint8_t fill);

// True for the empty text and for a text of digits only whose value fits in 32 signed bits.
bool IsNumberText(const std::string& text);

// The decimal digits of n, with "-" in front when it is negative.
std::string IntToText(int32_t n);

// The signed 32-bit value of the text (leading spaces, an optional sign, then digits to
// the end); 0 for the empty text and for any text that does not convert.
int32_t TextToInt(const std::string& text);

}  // namespace zentrel
