#include "platform/terminal/key_table.h"

#include <array>
#include <deque>
#include <utility>

namespace zentrel {

namespace {

// The scan codes of a key on its own and with Shift, Ctrl or Alt (0: the PC has none).
struct Scans {
  uint8_t plain, shift, ctrl, alt;
};

// Indexed by the value of PcKey, so the rows must stay in the enum's order, with kBackTab last
// because it sets the size.
constexpr std::array<Scans, static_cast<std::size_t>(PcKey::kBackTab) + 1> kScans = {{
    {0, 0, 0, 0},  // kNone
    {59, 84, 94, 104},   {60, 85, 95, 105},   {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108},   {64, 89, 99, 109},   {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112},  {68, 93, 103, 113},  {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 71, 119, 151},  // Home
    {72, 72, 141, 152},  // Up
    {73, 73, 132, 153},  // PgUp
    {75, 75, 115, 155},  // Left
    {76, 76, 143, 0},    // the keypad's middle key
    {77, 77, 116, 157},  // Right
    {79, 79, 117, 159},  // End
    {80, 80, 145, 160},  // Down
    {81, 81, 118, 161},  // PgDn
    {82, 82, 146, 162},  // Ins
    {83, 83, 147, 163},  // Del
    {15, 15, 148, 165},  // Shift-Tab (Ctrl-Tab, Alt-Tab)
}};

// Needs kF1 to kF12 to be consecutive in PcKey and n to be 1 to 12; nothing checks the range.
constexpr PcKey FKey(int n) { return static_cast<PcKey>(static_cast<int>(PcKey::kF1) + n - 1); }

// The PC scan codes of Alt with the printable ASCII characters (US layout); Alt with a
// shifted character gives the code of its key.
constexpr std::array<uint8_t, 128> MakeAltScans() {
  // Characters that no row sets, such as space and the control codes, stay 0, which AltByteStroke
  // takes as having no Alt code.
  std::array<uint8_t, 128> t{};
  // Gives consecutive scan codes to the characters of keys: with first 16, 'q' gets 16 and 'p'
  // gets 25. A lowercase letter also fills its capital, 32 places lower in ASCII.
  auto row = [&t](const char* keys, uint8_t first) {
    for (int i = 0; keys[i] != 0; ++i) {
      const auto c = static_cast<uint8_t>(keys[i]);
      t[c] = static_cast<uint8_t>(first + i);
      if (c >= 'a' && c <= 'z') t[c - 32] = t[c];
    }
  };
  row("qwertyuiop", 16);
  row("asdfghjkl", 30);
  row("zxcvbnm", 44);
  row("1234567890-=", 120);
  row("!@#$%^&*()_+", 120);
  // Triples of a key's plain character, its shifted character and its scan code: '[' and '{' both
  // give 0x1a. The loop steps by three until a zero, so no triple may be cut short. A hex escape
  // swallows every hex digit after it, so a triple must not begin with 0-9, a-f or A-F unless the
  // literal is split before it.
  const char* pairs = "[{\x1a]}\x1b;:\x27'\"\x28`~\x29\\|\x2b,<\x33.>\x34/?\x35";
  for (int i = 0; pairs[i] != 0; i += 3) {
    t[static_cast<uint8_t>(pairs[i])] = static_cast<uint8_t>(pairs[i + 2]);
    t[static_cast<uint8_t>(pairs[i + 1])] = static_cast<uint8_t>(pairs[i + 2]);
  }
  return t;
}

constexpr std::array<uint8_t, 128> kAltScans = MakeAltScans();

}  // namespace

KeyStroke PcKeyStroke(PcKey key, uint8_t shift) {
  const Scans& s = kScans[static_cast<std::size_t>(key)];
  KeyStroke k;
  k.shift = shift;
  // One scan code has to stand for all the modifiers, so Alt goes before Ctrl and Ctrl before
  // Shift, while k.shift keeps every bit. A 0 in the table falls through to the next choice: Alt
  // with kBegin gives 76, the plain code.
  if ((shift & kAlt) && s.alt != 0) {
    k.scan = s.alt;
  } else if ((shift & kCtrl) && s.ctrl != 0) {
    k.scan = s.ctrl;
  } else if (shift & (kLeftShift | kRightShift)) {
    k.scan = s.shift;
  } else {
    k.scan = s.plain;
  }
  return k;
}

KeyStroke PcKeyStroke(SpelledKey key, uint8_t shift) {
  // Ors the modifiers, so neither source is lost: number 25 is Shift-F3, and with kCtrl added it
  // gets scan code 96 with both bits set.
  return PcKeyStroke(key.key, static_cast<uint8_t>(key.shift | shift));
}

uint8_t XtermModifierBits(int parameter) {
  if (parameter < 2) return 0;
  // The parameter is one more than a bit mask of Shift 1, Alt 2, Ctrl 4 and Meta 8, with Meta
  // taken as Alt here. So 5 is Ctrl, and 6 is Shift and Ctrl. Higher bits are masked off.
  const int m = (parameter - 1) & 0x0F;
  uint8_t bits = 0;
  if (m & 1) bits |= kLeftShift;
  if (m & (2 | 8)) bits |= kAlt;
  if (m & 4) bits |= kCtrl;
  return bits;
}

SpelledKey CsiFinalKey(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return {PcKey::kUp};
    case 'B': return {PcKey::kDown};
    case 'C': return {PcKey::kRight};
    case 'D': return {PcKey::kLeft};
    case 'E': return {PcKey::kBegin};
    case 'G': return {PcKey::kBegin};  // the Linux console's keypad 5
    case 'F': return {PcKey::kEnd};
    case 'H': return {PcKey::kHome};
    case 'P': return {PcKey::kF1};
    case 'Q': return {PcKey::kF2};
    case 'R': return {PcKey::kF3};
    case 'S': return {PcKey::kF4};
    case 'Z': return {PcKey::kBackTab, kLeftShift};
    // rxvt's shifted cursor keys; after ESC O the same letters mean Ctrl, which is why Ss3FinalKey
    // handles them before it falls back on this function.
    case 'a': return {PcKey::kUp, kLeftShift};
    case 'b': return {PcKey::kDown, kLeftShift};
    case 'c': return {PcKey::kRight, kLeftShift};
    case 'd': return {PcKey::kLeft, kLeftShift};
    default: return {};
  }
}

SpelledKey Ss3FinalKey(uint8_t final_byte) {
  switch (final_byte) {
    case 'a': return {PcKey::kUp, kCtrl};
    case 'b': return {PcKey::kDown, kCtrl};
    case 'c': return {PcKey::kRight, kCtrl};
    case 'd': return {PcKey::kLeft, kCtrl};
    // G and Z are keys only after ESC [; without these two cases the default would turn them into
    // the keypad's middle key and Shift-Tab.
    case 'G': return {};
    case 'Z': return {};
    default: return CsiFinalKey(final_byte);
  }
}

SpelledKey CsiNumberKey(int number) {
  switch (number) {
    case 1: case 7: return {PcKey::kHome};
    case 2: return {PcKey::kIns};
    case 3: return {PcKey::kDel};
    case 4: case 8: return {PcKey::kEnd};
    case 5: return {PcKey::kPgUp};
    case 6: return {PcKey::kPgDn};
    // The numbering skips 16 and 22, so the offset changes between the groups: 15 is F5 and 17 is
    // F6.
    case 11: case 12: case 13: case 14: case 15: return {FKey(number - 10)};
    case 17: case 18: case 19: case 20: case 21: return {FKey(number - 11)};
    case 23: return {PcKey::kF11};
    case 24: return {PcKey::kF12};
    // rxvt and the Linux console send F11 and F12 for Shift-F1 and Shift-F2, so their
    // F13 to F20 are Shift-F3 to Shift-F10.
    case 25: return {PcKey::kF3, kLeftShift};
    case 26: return {PcKey::kF4, kLeftShift};
    case 28: return {PcKey::kF5, kLeftShift};
    case 29: return {PcKey::kF6, kLeftShift};
    case 31: return {PcKey::kF7, kLeftShift};
    case 32: return {PcKey::kF8, kLeftShift};
    case 33: return {PcKey::kF9, kLeftShift};
    case 34: return {PcKey::kF10, kLeftShift};
    default: return {};
  }
}

SpelledKey LinuxConsoleKey(uint8_t final_byte) {
  if (final_byte >= 'A' && final_byte <= 'E') return {FKey(final_byte - 'A' + 1)};
  return {};
}

// Returns 0 when the byte is no keypad character. The digits run in order from 'p', so 't' gives
// '4'.
uint8_t Ss3KeypadChar(uint8_t final_byte) {
  if (final_byte >= 'p' && final_byte <= 'y') return static_cast<uint8_t>('0' + final_byte - 'p');
  switch (final_byte) {
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    case 'M': return 13;
    case 'I': return 9;
    default: return 0;
  }
}

// Reads the digit and point codes of Ss3KeypadChar as the cursor keys printed on the same keypad
// keys: 'w' is 7 there and Home here.
SpelledKey Ss3KeypadCursorKey(uint8_t final_byte) {
  switch (final_byte) {
    case 'w': return {PcKey::kHome};
    case 'x': return {PcKey::kUp};
    case 'y': return {PcKey::kPgUp};
    case 't': return {PcKey::kLeft};
    case 'u': return {PcKey::kBegin};
    case 'v': return {PcKey::kRight};
    case 'q': return {PcKey::kEnd};
    case 'r': return {PcKey::kDown};
    case 's': return {PcKey::kPgDn};
    case 'p': return {PcKey::kIns};
    case 'n': return {PcKey::kDel};
    default: return {};
  }
}

KeyStroke PlainByteStroke(uint8_t byte) {
  switch (byte) {
    case 0: return {0, 3, kCtrl};  // Ctrl-2 (Ctrl-@)
    // Terminals differ in which of these two bytes Backspace sends, so both become character 8.
    case 8: case 127: return {8, 14, 0};
    case 9: return {9, 15, 0};
    case 10: return {10, 28, kCtrl};  // a PC's Ctrl-Enter
    case 13: return {13, 28, 0};
    case 27: return {27, 1, 0};
    default: break;
  }
  // The remaining control codes keep their value and get Ctrl but no scan code: byte 1 becomes {1,
  // 0, kCtrl}.
  if (byte < 32) return {byte, 0, kCtrl};
  return {byte, 0, 0};
}

// Returns false and leaves key untouched when the byte has no Alt stroke, as for 27 or anything
// from 128 up.
bool AltByteStroke(uint8_t byte, KeyStroke& key) {
  switch (byte) {
    case 8: case 127: key = {0, 14, kAlt}; return true;
    case 9: key = {0, 165, kAlt}; return true;
    case 13: key = {0, 28, kAlt}; return true;
    // Space keeps its character, unlike the other strokes here, whose character is 0.
    case ' ': key = {' ', 57, kAlt}; return true;
    default: break;
  }
  // The range test has to come first, as kAltScans has only 128 entries.
  if (byte < 128 && kAltScans[byte] != 0) {
    key = {0, kAltScans[byte], kAlt};
    return true;
  }
  return false;
}

namespace {

std::vector<TerminfoKey> MakeTerminfoKeys(TerminalFamily::FunctionKeys numbering) {
  // The names put together here ("kf13", "kUP5"), each in a place of its own for the run.
  static std::deque<std::array<char, 8>> made;
  const auto name = [](const char* stem, int number) {
    std::array<char, 8>& text = made.emplace_back();
    std::size_t n = 0;
    for (; stem[n] != '\0'; ++n) text[n] = stem[n];
    if (number >= 10) text[n++] = static_cast<char>('0' + number / 10);
    text[n++] = static_cast<char>('0' + number % 10);
    text[n] = '\0';
    return static_cast<const char*>(text.data());
  };
  std::vector<TerminfoKey> v;
  v.reserve(160);
  auto add = [&v](const char* cap, KeyStroke key) { v.push_back({cap, key}); };
  if (numbering == TerminalFamily::FunctionKeys::kVt220) {
    // F1 to F20 in one row; Shift-F1 and Shift-F2 send F11 and F12, so F13 to F20 are
    // Shift-F3 to Shift-F10.
    for (int f = 1; f <= 12; ++f) add(name("kf", f), PcKeyStroke(FKey(f), 0));
    for (int f = 13; f <= TerminfoFunctionKeys(numbering); ++f)
      add(name("kf", f), PcKeyStroke(FKey(f - 10), kLeftShift));
  } else {
    // kf13 and up: the F keys again with Shift, Ctrl, Ctrl+Shift (taken as Ctrl) and Alt.
    const uint8_t groups[5] = {0, kLeftShift, kCtrl, kCtrl | kLeftShift, kAlt};
    for (int g = 0; g < TerminfoFunctionKeys(numbering) / 12; ++g) {
      for (int f = 1; f <= 12; ++f) add(name("kf", g * 12 + f), PcKeyStroke(FKey(f), groups[g]));
    }
  }
  struct Named {
    const char* cap;
    PcKey key;
    uint8_t shift;
  };
  const Named named[] = {
      {"kcuu1", PcKey::kUp, 0},         {"kcud1", PcKey::kDown, 0},
      {"kcub1", PcKey::kLeft, 0},       {"kcuf1", PcKey::kRight, 0},
      {"khome", PcKey::kHome, 0},       {"kend", PcKey::kEnd, 0},
      {"kpp", PcKey::kPgUp, 0},         {"knp", PcKey::kPgDn, 0},
      {"kich1", PcKey::kIns, 0},        {"kdch1", PcKey::kDel, 0},
      {"ka1", PcKey::kHome, 0},         {"ka3", PcKey::kPgUp, 0},
      {"kb2", PcKey::kBegin, 0},        {"kbeg", PcKey::kBegin, 0},
      {"kc1", PcKey::kEnd, 0},          {"kc3", PcKey::kPgDn, 0},
      {"kcbt", PcKey::kBackTab, kLeftShift},
      {"kri", PcKey::kUp, kLeftShift},  {"kind", PcKey::kDown, kLeftShift},
      {"kLFT", PcKey::kLeft, kLeftShift}, {"kRIT", PcKey::kRight, kLeftShift},
      {"kHOM", PcKey::kHome, kLeftShift}, {"kEND", PcKey::kEnd, kLeftShift},
      {"kPRV", PcKey::kPgUp, kLeftShift}, {"kNXT", PcKey::kPgDn, kLeftShift},
      {"kIC", PcKey::kIns, kLeftShift},   {"kDC", PcKey::kDel, kLeftShift},
  };
  for (const Named& n : named) add(n.cap, PcKeyStroke(n.key, n.shift));
  add("kbs", {8, 14, 0});
  add("kent", {13, 28, 0});
  // ncurses' names of the rest of the keypad in application mode: the edges by where they
  // are (ka2 the top middle, Up), the others by what they type.
  const Named keypad[] = {
      {"ka2", PcKey::kUp, 0},   {"kb1", PcKey::kLeft, 0}, {"kb3", PcKey::kRight, 0},
      {"kc2", PcKey::kDown, 0}, {"kp5", PcKey::kBegin, 0},
  };
  for (const Named& n : keypad) add(n.cap, PcKeyStroke(n.key, n.shift));
  for (const auto& [cap, ch] : {std::pair{"kpADD", '+'}, {"kpSUB", '-'}, {"kpMUL", '*'},
                                {"kpDIV", '/'}, {"kpDOT", '.'}, {"kpCMA", ','}, {"kpZRO", '0'}}) {
    add(cap, PlainByteStroke(static_cast<uint8_t>(ch)));
  }
  // ncurses' extended names: kUP is Shift-Up, kUP3 Alt-Up, kUP5 Ctrl-Up and so on, the
  // digit being the xterm modifier parameter.
  const Named extended[] = {
      {"kUP", PcKey::kUp, 0},     {"kDN", PcKey::kDown, 0},   {"kLFT", PcKey::kLeft, 0},
      {"kRIT", PcKey::kRight, 0}, {"kHOM", PcKey::kHome, 0},  {"kEND", PcKey::kEnd, 0},
      {"kPRV", PcKey::kPgUp, 0},  {"kNXT", PcKey::kPgDn, 0},  {"kIC", PcKey::kIns, 0},
      {"kDC", PcKey::kDel, 0},
  };
  for (const Named& n : extended) {
    if (n.key == PcKey::kUp || n.key == PcKey::kDown) add(n.cap, PcKeyStroke(n.key, kLeftShift));
    for (int m = 3; m <= 8; ++m) add(name(n.cap, m), PcKeyStroke(n.key, XtermModifierBits(m)));
  }
  return v;
}

}  // namespace

int TerminfoFunctionKeys(TerminalFamily::FunctionKeys numbering) {
  return numbering == TerminalFamily::FunctionKeys::kVt220 ? 20 : 60;
}

const std::vector<TerminfoKey>& TerminfoKeys(TerminalFamily::FunctionKeys numbering) {
  // Each table is made the first time it is asked for: a run needs one of them.
  if (numbering == TerminalFamily::FunctionKeys::kVt220) {
    static const std::vector<TerminfoKey> vt220 = MakeTerminfoKeys(TerminalFamily::FunctionKeys::kVt220);
    return vt220;
  }
  static const std::vector<TerminfoKey> xterm = MakeTerminfoKeys(TerminalFamily::FunctionKeys::kXterm);
  return xterm;
}

}  // namespace zentrel
