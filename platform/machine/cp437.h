#pragma once
#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

namespace zentrel {

// Code page 437 and Unicode: every one of the 256 codes has its glyph, the control
// range 0-31 and 127 included (1 is U+263A, 127 is U+2302); code 0 shows as a blank.
char32_t Cp437ToUnicode(uint8_t code);
// The code page 437 code of a Unicode character, or -1 when the code page has none.
// U+0020 gives 32 (not 0); U+03B2 and U+00DF both give 225.
int UnicodeToCp437(char32_t ch);
// The glyph of a code as UTF-8 (1 to 3 bytes).
std::string Cp437ToUtf8(uint8_t code);

// Console text (code page 437, lines ended by "\n") as the bytes for a terminal or stream:
// in a UTF-8 locale the codes of 80h and above become their glyphs in UTF-8, otherwise
// they stay as they are; carriage returns are dropped.
std::string ConsoleBytes(std::string_view text, bool utf8);

// Reads one character of UTF-8 text from pos (before the end) and moves pos behind it.
// Answers false where the bytes are no UTF-8 character: a stray continuation byte, a
// sequence cut short, an overlong form, a surrogate, a code above U+10FFFF.
bool NextUtf8Char(std::string_view text, std::size_t& pos, char32_t& ch);

}  // namespace zentrel
