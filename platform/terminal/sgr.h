#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/terminal/terminal_caps.h"

namespace zentrel {

// How the terminal draws a cell: colours as palette indices (-1: none set, the terminal's
// default, which is what a monochrome terminal always has) and the renditions we use.
struct SgrState {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  friend bool operator==(const SgrState&, const SgrState&) = default;
};

// A PC colour (0-15: black, blue, green, cyan, red, magenta, brown, light grey, then the
// bright forms) as its ANSI palette index: blue and red trade places (PC 1 is ANSI 4,
// PC 4 is ANSI 1, PC 6 brown is ANSI 3 yellow), the bright bit stays (PC 9 is ANSI 12).
int PcColourToAnsi(int pc);
// The other way round (the swap is its own inverse).
int AnsiToPcColour(int ansi);

// A PC colour as the VGA shows it in text mode, and the nearest entry of the 256-colour
// palette's cube or grey ramp (16-255, which no theme changes).
struct VgaColour {
  int red, green, blue;
  int cube;
};
VgaColour VgaColourOf(int pc);

// The rendition of an attribute byte on a terminal of `colours` colours:
// - 16 or more: foreground as its palette index, background likewise, and the blink bit
//   shown as the bright form of the background (1Fh: ANSI 15 on 4; 9Fh: 15 on 12).
// - 8: the bright foreground becomes bold over the normal colour; a bright background
//   shows as the normal one.
// - none: the monochrome display's rules. A background other than black shows in
//   reverse; foreground bit 3 adds bold (also in reverse); a foreground of blue (1 or 9)
//   on black is underlined; every other colour on black is plain. The blink bit is not
//   shown.
SgrState AttributeToSgr(uint8_t attr, int colours);

// One terminal's ways of changing the rendition.
struct SgrCodes {
  // ECMA-48 terminals: the parameter texts ("33", "104", "38;5;9") of the 16 colours;
  // the renditions merge into one "ESC [ ... m" and the off codes 22, 24, 27 are used.
  // Others: the whole strings, sent one after another, with sgr0 to turn anything off.
  bool ecma48 = false;
  std::array<std::string, 16> fg, bg;
  std::string sgr0, bold, rev, smul;

  static SgrCodes For(const TerminalCaps& caps);
};

// The bytes that take the terminal from `from` to `to`: the change alone, or a reset and
// the full rendition when that is shorter; "" when nothing changes. A colour of -1 in
// `to` asks for the terminal's default.
// Example (ECMA-48): {15 on 4} to {14 on 4} is "ESC[93m"; {7 on 0} to {11 on 1} is
// "ESC[96;41m".
std::string SgrChange(const SgrState& from, const SgrState& to, const SgrCodes& codes);
// The same bytes appended to `out`.
void AppendSgrChange(std::string& out, const SgrState& from, const SgrState& to, const SgrCodes& codes);

}  // namespace zentrel
