/*
 * Turns PC attribute bytes into terminal rendition strings. AttributeToSgr reduces a byte to an
 * SgrState, SgrCodes::For prepares one terminal's strings, and SgrChange compares two states and
 * picks the merged or the string-by-string form by the ecma48 flag. Nothing is remembered between
 * calls, so the caller must pass the state the terminal is really in as `from`.
 */
#include "platform/terminal/sgr.h"

#include <vector>

namespace zentrel {

int PcColourToAnsi(int pc) {
  // Bits 1 and 3 stay while bits 0 and 2 trade places: 6 (0110) keeps 2 and gains 1, giving 3.
  return (pc & 0x0A) | ((pc & 1) << 2) | ((pc & 4) >> 2);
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

// "ESC [ 93 m" gives "93"; an sgr0 such as "ESC ( B ESC [ m" gives "".
std::string ParameterText(const std::string& s) {
  std::size_t start = s.rfind("\x1b[");
  std::size_t end = s.rfind('m');
  if (start == std::string::npos || end == std::string::npos || end < start + 2) return {};
  return s.substr(start + 2, end - start - 2);
}

std::string Join(const std::vector<std::string>& params) {
  // The list must not be empty: "ESC [ m" without parameters is a full reset.
  std::string out = "\x1b[";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += ';';
    out += params[i];
  }
  return out + "m";
}

std::string Colour(const std::array<std::string, 16>& table, int colour, bool ecma, bool fg) {
  if (colour < 0) return ecma ? (fg ? "39" : "49") : std::string();
  return table[static_cast<std::size_t>(colour & 15)];
}

std::string EcmaChange(const SgrState& from, const SgrState& to, const SgrCodes& c) {
  std::vector<std::string> delta;
  if (to.fg != from.fg) delta.push_back(Colour(c.fg, to.fg, true, true));
  if (to.bg != from.bg) delta.push_back(Colour(c.bg, to.bg, true, false));
  if (to.bold != from.bold) delta.push_back(to.bold ? "1" : "22");
  if (to.underline != from.underline) delta.push_back(to.underline ? "4" : "24");
  if (to.reverse != from.reverse) delta.push_back(to.reverse ? "7" : "27");
  if (delta.empty()) return {};
  // The reset form starts from 0, so it names only what is on in `to`. Going from bold, underline
  // and reverse to plain, the delta "22;24;27" makes 11 bytes and the reset 4; on a tie the delta
  // is sent.
  std::vector<std::string> reset = {"0"};
  if (to.fg >= 0) reset.push_back(Colour(c.fg, to.fg, true, true));
  if (to.bg >= 0) reset.push_back(Colour(c.bg, to.bg, true, false));
  if (to.bold) reset.push_back("1");
  if (to.underline) reset.push_back("4");
  if (to.reverse) reset.push_back("7");
  std::string a = Join(delta);
  std::string b = Join(reset);
  return b.size() < a.size() ? b : a;
}

// Terminals whose strings do not merge: turning a rendition off takes sgr0, after which
// everything that stays on is set again.
std::string PlainChange(const SgrState& from, const SgrState& to, const SgrCodes& c) {
  if (from == to) return {};
  bool reset = (from.bold && !to.bold) || (from.underline && !to.underline) ||
               (from.reverse && !to.reverse) || (from.fg >= 0 && to.fg < 0) ||
               (from.bg >= 0 && to.bg < 0);
  // After sgr0 nothing is on, so comparing with a default state sends again whatever stays. From
  // bold and underline to underline alone, that is sgr0, then smul.
  SgrState base = reset ? SgrState{} : from;
  std::string out = reset ? c.sgr0 : std::string();
  if (to.bold && !base.bold) out += c.bold;
  if (to.underline && !base.underline) out += c.smul;
  if (to.reverse && !base.reverse) out += c.rev;
  if (to.fg >= 0 && to.fg != base.fg) out += Colour(c.fg, to.fg, false, true);
  if (to.bg >= 0 && to.bg != base.bg) out += Colour(c.bg, to.bg, false, false);
  return out;
}

}  // namespace

SgrCodes SgrCodes::For(const TerminalCaps& caps) {
  SgrCodes c;
  c.ecma48 = caps.ecma48_sgr;
  c.sgr0 = caps.sgr0;
  c.bold = caps.bold;
  c.rev = caps.rev;
  c.smul = caps.smul;
  // The tables hold 16 entries; those past the terminal's own colours stay empty.
  int colours = caps.colours < 16 ? caps.colours : 16;
  for (int i = 0; i < colours; ++i) {
    std::string f = caps.setaf ? caps.setaf(i) : std::string();
    std::string b = caps.setab ? caps.setab(i) : std::string();
    c.fg[static_cast<std::size_t>(i)] = c.ecma48 ? ParameterText(f) : f;
    c.bg[static_cast<std::size_t>(i)] = c.ecma48 ? ParameterText(b) : b;
  }
  return c;
}

std::string SgrChange(const SgrState& from, const SgrState& to, const SgrCodes& codes) {
  return codes.ecma48 ? EcmaChange(from, to, codes) : PlainChange(from, to, codes);
}

}  // namespace zentrel
