#pragma once
#include <string>
#include <string_view>

namespace zentrel {

// The record's texts (code page 437) and the bytes of the locale the commands run in:
// UTF-8, or code page 437 itself in any other locale.

// The text as the locale shows it. In UTF-8 every code is its glyph, as the program draws
// it (1 is U+263A); otherwise the codes stay bytes, except the control codes 1-31 and 127,
// which print as '?' as the program's screen shows them there, and 128-159, which print as
// '?' too: those bytes are controls to a terminal in an 8-bit character set (0x9B starts a
// control sequence), so a text in the file cannot drive the terminal. Code 0 is a blank.
std::string TextForLocale(const std::string& cp437, bool utf8);

// A text typed in the locale, as code page 437 codes. On a character that the code page
// lacks (a control character, an emoji, bytes that are no UTF-8) answers false and says
// why in problem, e.g. "\"€\" (U+20AC) is not in code page 437".
bool TextFromLocale(std::string_view typed, bool utf8, std::string& cp437, std::string& problem);

// The text as a JSON string, quotes included: UTF-8 in a UTF-8 locale, otherwise every
// character past ASCII as \uXXXX of its glyph, so the JSON is valid in any locale.
std::string JsonString(const std::string& cp437, bool utf8);

// A command-line argument for a message, on one line: control characters as \xNN.
std::string Printable(std::string_view typed);

}  // namespace zentrel
