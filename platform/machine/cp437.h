#pragma once
#include <cstdint>
#include <string>

namespace zentrel {

// Code page 437 and Unicode: every one of the 256 codes has its glyph, the control
// range 0-31 and 127 included (1 is U+263A, 127 is U+2302); code 0 shows as a blank.
char32_t Cp437ToUnicode(uint8_t code);
// The code page 437 code of a Unicode character, or -1 when the code page has none.
// U+0020 gives 32 (not 0); U+03B2 and U+00DF both give 225.
int UnicodeToCp437(char32_t ch);
// The glyph of a code as UTF-8 (1 to 3 bytes).
std::string Cp437ToUtf8(uint8_t code);

}  // namespace zentrel
