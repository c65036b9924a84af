#include "platform/terminal/sgr.h"

#include <string_view>

namespace zentrel {

int PcColourToAnsi(int pc) {
  // Bits 1 and 3 stay while bits 0 and 2 trade places: 6 (0110) keeps 2 and gains 1, giving 3.
  return (pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2);
}

int AnsiToPcColour(int ansi) { return PcColourToAnsi(ansi); }

VgaColour VgaColourOf(int pc) {
  // The VGA's text palette: 0xAA for a colour bit, 0x55 added for the bright ones, and
  // brown's green halved. The cube entries are the nearest of the 256-colour palette
  // (xterm's cube steps 0, 95, 135, 175, 215, 255 and its grey ramp).
  static constexpr VgaColour kColours[16] = {
      {0x00, 0x00, 0x00, 16},  {0x00, 0x00, 0xAA, 19},  {0x00, 0xAA, 0x00, 34},  {0x00, 0xAA, 0xAA, 37},
      {0xAA, 0x00, 0x00, 124}, {0xAA, 0x00, 0xAA, 127}, {0xAA, 0x55, 0x00, 130}, {0xAA, 0xAA, 0xAA, 248},
      {0x55, 0x55, 0x55, 240}, {0x55, 0x55, 0xFF, 63},  {0x55, 0xFF, 0x55, 83},  {0x55, 0xFF, 0xFF, 87},
      {0xFF, 0x55, 0x55, 203}, {0xFF, 0x55, 0xFF, 207}, {0xFF, 0xFF, 0x55, 227}, {0xFF, 0xFF, 0xFF, 231},
  };
  return kColours[pc & 15];
}

SgrState AttributeToSgr(uint8_t attr, int colours) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  bool blink = (attr & 0x80) != 0;
  SgrState s;
  if (colours >= 16) {
    s.fg = PcColourToAnsi(fg);
    s.bg = PcColourToAnsi(bg) + (blink ? 8 : 0);
  } else if (colours >= 8) {
    s.fg = PcColourToAnsi(fg & 7);
    s.bg = PcColourToAnsi(bg);
    s.bold = (fg & 8) != 0;
  } else {
    // Both colours stay at -1 here, so SgrChange never looks up a colour string for this state.
    s.bold = (fg & 8) != 0;
    if (bg != 0) {
      s.reverse = true;
    } else {
      s.underline = (fg & 7) == 1;
    }
  }
  return s;
}

namespace {

using namespace std::string_view_literals;

// "ESC [ 93 m" gives "93"; an sgr0 such as "ESC ( B ESC [ m" gives "".
std::string ParameterText(const std::string& s) {
  std::size_t start = s.rfind("\x1b[");
  std::size_t end = s.rfind('m');
  if (start == std::string::npos || end == std::string::npos || end < start + 2) return {};
  return s.substr(start + 2, end - start - 2);
}

std::string_view EcmaColour(const std::array<std::string, 16>& table, int colour, bool fg) {
  if (colour < 0) return fg ? "39"sv : "49"sv;
  return table[static_cast<std::size_t>(colour & 15)];
}

// The parameters of one "ESC [ ... m", weighed before any of it is written.
struct Parameters {
  std::string_view items[6];
  int count = 0;
  std::size_t size = 3;  // "ESC [" and "m"
  void Add(std::string_view parameter) {
    size += parameter.size() + (count > 0 ? 1 : 0);
    items[count++] = parameter;
  }
  // Put together on the stack and appended at once.
  void AppendTo(std::string& out) const {
    char text[64];
    if (size > sizeof text) {
      out += "\x1b[";
      for (int i = 0; i < count; ++i) {
        if (i > 0) out += ';';
        out += items[i];
      }
      out += 'm';
      return;
    }
    char* p = text;
    *p++ = '\x1b';
    *p++ = '[';
    for (int i = 0; i < count; ++i) {
      if (i > 0) *p++ = ';';
      for (char ch : items[i]) *p++ = ch;
    }
    *p = 'm';
    out.append(text, size);
  }
};

// The shorter of the change itself and a reset followed by all that is on.
void AppendEcmaChange(std::string& out, const SgrState& from, const SgrState& to, const SgrCodes& c) {
  if (from == to) return;
  Parameters delta;
  if (to.fg != from.fg) delta.Add(EcmaColour(c.fg, to.fg, true));
  if (to.bg != from.bg) delta.Add(EcmaColour(c.bg, to.bg, false));
  if (to.bold != from.bold) delta.Add(to.bold ? "1"sv : "22"sv);
  if (to.underline != from.underline) delta.Add(to.underline ? "4"sv : "24"sv);
  if (to.reverse != from.reverse) delta.Add(to.reverse ? "7"sv : "27"sv);
  Parameters reset;
  reset.Add("0"sv);
  if (to.fg >= 0) reset.Add(EcmaColour(c.fg, to.fg, true));
  if (to.bg >= 0) reset.Add(EcmaColour(c.bg, to.bg, false));
  if (to.bold) reset.Add("1"sv);
  if (to.underline) reset.Add("4"sv);
  if (to.reverse) reset.Add("7"sv);
  (reset.size < delta.size ? reset : delta).AppendTo(out);
}

// Terminals whose strings do not merge: turning a rendition off takes sgr0, after which
// everything that stays on is set again.
void AppendPlainChange(std::string& out, const SgrState& from, const SgrState& to, const SgrCodes& c) {
  if (from == to) return;
  bool reset = (from.bold && !to.bold) || (from.underline && !to.underline) ||
               (from.reverse && !to.reverse) || (from.fg >= 0 && to.fg < 0) ||
               (from.bg >= 0 && to.bg < 0);
  SgrState base = reset ? SgrState{} : from;
  if (reset) out += c.sgr0;
  if (to.bold && !base.bold) out += c.bold;
  if (to.underline && !base.underline) out += c.smul;
  if (to.reverse && !base.reverse) out += c.rev;
  if (to.fg >= 0 && to.fg != base.fg) out += c.fg[static_cast<std::size_t>(to.fg & 15)];
  if (to.bg >= 0 && to.bg != base.bg) out += c.bg[static_cast<std::size_t>(to.bg & 15)];
}

}  // namespace

SgrCodes SgrCodes::For(const TerminalCaps& caps) {
  SgrCodes c;
  c.ecma48 = caps.ecma48_sgr;
  c.sgr0 = caps.sgr0;
  c.bold = caps.bold;
  c.rev = caps.rev;
  c.smul = caps.smul;
  using Palette = TerminalCaps::Palette;
  int colours = caps.colours < 16 ? caps.colours : 16;
  for (int i = 0; i < colours; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const VgaColour vga = VgaColourOf(AnsiToPcColour(i));
    if (caps.palette == Palette::kVgaRgb && c.ecma48) {
      const std::string rgb = "2;" + std::to_string(vga.red) + ";" + std::to_string(vga.green) + ";" +
                              std::to_string(vga.blue);
      c.fg[at] = "38;" + rgb;
      c.bg[at] = "48;" + rgb;
      continue;
    }
    if (caps.palette == Palette::kVga256 && c.ecma48) {
      c.fg[at] = "38;5;" + std::to_string(vga.cube);
      c.bg[at] = "48;5;" + std::to_string(vga.cube);
      continue;
    }
    if (c.ecma48 && (i >= 8 && caps.direct_colour)) {
      // The bright colours of the terminal's palette, which a direct-colour entry's setaf
      // would take for RGB values.
      c.fg[at] = std::to_string(90 + i - 8);
      c.bg[at] = std::to_string(100 + i - 8);
      continue;
    }
    // The entry's own strings: the index (ANSI, or the VGA colour's on the cube), or the
    // RGB value where the entry takes one.
    int argument = i;
    if (caps.palette == Palette::kVga256) argument = vga.cube;
    if (caps.palette == Palette::kVgaRgb || (caps.direct_colour && i >= 8))
      argument = (vga.red << 16) | (vga.green << 8) | vga.blue;
    std::string f = caps.setaf ? caps.setaf(argument) : std::string();
    std::string b = caps.setab ? caps.setab(argument) : std::string();
    c.fg[at] = c.ecma48 ? ParameterText(f) : f;
    c.bg[at] = c.ecma48 ? ParameterText(b) : b;
  }
  return c;
}

void AppendSgrChange(std::string& out, const SgrState& from, const SgrState& to, const SgrCodes& codes) {
  if (codes.ecma48)
    AppendEcmaChange(out, from, to, codes);
  else
    AppendPlainChange(out, from, to, codes);
}

std::string SgrChange(const SgrState& from, const SgrState& to, const SgrCodes& codes) {
  std::string out;
  AppendSgrChange(out, from, to, codes);
  return out;
}

}  // namespace zentrel
