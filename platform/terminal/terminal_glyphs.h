#pragma once
#include <cstdint>
#include <string>

#include "platform/terminal/terminal_caps.h"

namespace zentrel {

// How one code page 437 character is sent to the terminal.
struct TerminalGlyph {
  std::string bytes;          // UTF-8 of the glyph, or one ASCII byte
  bool line_drawing = false;  // sent in the terminal's alternate (line-drawing) set
  bool blank = false;         // shows as an empty cell: its foreground is not seen
};

// In a UTF-8 locale every code is its Unicode glyph (Cp437ToUtf8), 0-31 and 127
// included. Otherwise lines, corners, tees and crosses use the line-drawing set (double
// lines drawn single), the shades 176-178 its checkerboard and 219 its solid block where
// acsc has them; everything else becomes ASCII: accented letters their base letter,
// other symbols a close character or '?'. No byte of 80h or above is sent then.
// With `line_drawing_in_utf8` (a terminal that has shown that its line-drawing set draws
// right in a UTF-8 locale), the single lines, their corners, tees and cross and the medium
// shade 177 come from that set in a UTF-8 locale too, one byte a cell, and with
// `middle_dot` the middle dot 250 as well (the fill of empty fields; where UTF-8 glyphs are
// repeated, its two bytes and a repeat cost less than switching sets around it); the double
// lines, the other shades and the blocks have no exact match there and stay UTF-8.
TerminalGlyph GlyphForTerminal(uint8_t code, const TerminalCaps& caps, bool line_drawing_in_utf8 = false,
                               bool middle_dot = false);

// The VT100 line-drawing letter that stands for a code ('l' for 201 and 218, 'a' for the
// shades), or 0 when the code is not drawn from that set.
char LineDrawingLetter(uint8_t code);

}  // namespace zentrel
