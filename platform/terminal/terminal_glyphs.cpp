#include "platform/terminal/terminal_glyphs.h"

#include "platform/machine/cp437.h"

namespace zentrel {

namespace {

// ASCII stand-ins of the codes, sixteen to a line. Letters lose their accents; the box
// characters are '+', '-' and '|' for terminals without line drawing.
constexpr char kAscii[257] =
    " oo****.#o#\?\?\?\?*"    // 00h  ☺☻♥♦♣♠•◘○◙♂♀♪♫☼
    "><|!\?\?-|^v><L-^v"    // 10h  ►◄↕‼¶§▬↨↑↓→←∟↔▲▼
    " !\"#$%&'()*+,-./"   // 20h
    "0123456789:;<=>?"    // 30h
    "@ABCDEFGHIJKLMNO"    // 40h
    "PQRSTUVWXYZ[\\]^_"   // 50h
    "`abcdefghijklmno"    // 60h
    "pqrstuvwxyz{|}~^"    // 70h  ⌂
    "CueaaaaceeeiiiAA"    // 80h  ÇüéâäàåçêëèïîìÄÅ
    "EaAooouuyOUcLYPf"    // 90h  ÉæÆôöòûùÿÖÜ¢£¥₧ƒ
    "aiounNao?--\?\?!<>"    // A0h  áíóúñÑªº¿⌐¬½¼¡«»
    "###|++++++|+++++"    // B0h  ░▒▓│┤╡╢╖╕╣║╗╝╜╛┐
    "++++-++++++++-++"    // C0h  └┴┬├─┼╞╟╚╔╩╦╠═╬╧
    "+++++++++++#_||-"    // D0h  ╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀
    "aBGpEsutFOOd8fen"    // E0h  αßΓπΣσµτΦΘΩδ∞φε∩
    "=+><||/~o..vn2# ";   // F0h  ≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ and the no-break space
static_assert(sizeof(kAscii) == 257, "one stand-in for each of the 256 codes");

// The line-drawing letters: q horizontal, x vertical, l k m j the corners (top-left,
// top-right, bottom-left, bottom-right), t u v w the tees (pointing right, left, up,
// down), n the cross, a the checkerboard, 0 the solid block; f g y z { } ~ ` are degree,
// plus-minus, less-equal, greater-equal, pi, pound, bullet and diamond.
char Letter(uint8_t code) {
  switch (code) {
    case 179: case 186: return 'x';
    case 196: case 205: return 'q';
    case 180: case 181: case 182: case 185: return 'u';
    case 195: case 198: case 199: case 204: return 't';
    case 193: case 202: case 207: case 208: return 'v';
    case 194: case 203: case 209: case 210: return 'w';
    case 197: case 206: case 215: case 216: return 'n';
    case 183: case 184: case 187: case 191: return 'k';
    case 188: case 189: case 190: case 217: return 'j';
    case 192: case 200: case 211: case 212: return 'm';
    case 201: case 213: case 214: case 218: return 'l';
    case 176: case 177: case 178: return 'a';
    case 219: return '0';
    case 248: return 'f';
    case 241: return 'g';
    case 243: return 'y';
    case 242: return 'z';
    case 227: return '{';
    case 156: return '}';
    case 7: case 249: case 250: return '~';
    case 4: return '`';
    default: return 0;
  }
}

char AsciiFor(uint8_t code) { return kAscii[code]; }

// The codes the line-drawing set shows exactly as code page 437 does: ─ │ ┌ ┐ └ ┘ ├ ┤ ┬ ┴ ┼ ▒
// and the middle dot ·.
bool ExactInLineDrawing(uint8_t code) {
  switch (code) {
    case 177: case 179: case 180: case 191: case 192: case 193: case 194: case 195: case 196:
    case 197: case 217: case 218: case 250:
      return true;
    default:
      return false;
  }
}

}  // namespace

char LineDrawingLetter(uint8_t code) { return Letter(code); }

TerminalGlyph GlyphForTerminal(uint8_t code, const TerminalCaps& caps, bool line_drawing_in_utf8,
                               bool middle_dot) {
  TerminalGlyph g;
  if (caps.utf8 && line_drawing_in_utf8 && ExactInLineDrawing(code) && (code != 250 || middle_dot) &&
      !caps.smacs.empty()) {
    if (const char sent = caps.AcsChar(Letter(code)); sent != 0) {
      g.bytes = std::string(1, sent);
      g.line_drawing = true;
      return g;
    }
  }
  if (caps.utf8) {
    g.bytes = Cp437ToUtf8(code);
    g.blank = g.bytes.size() == 1 && g.bytes[0] == ' ';
    return g;
  }
  char letter = Letter(code);
  char sent = letter != 0 && !caps.smacs.empty() ? caps.AcsChar(letter) : 0;
  if (sent != 0) {
    g.bytes = std::string(1, sent);
    g.line_drawing = true;
    return g;
  }
  g.bytes = std::string(1, AsciiFor(code));
  g.blank = g.bytes.size() == 1 && g.bytes[0] == ' ';
  return g;
}

}  // namespace zentrel
