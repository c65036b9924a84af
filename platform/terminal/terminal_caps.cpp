#include "platform/terminal/terminal_caps.h"

#include <curses.h>
#include <term.h>
// term.h names the capabilities as macros; these clash with our own members.
#undef bell

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "platform/terminal/key_table.h"
#include "platform/terminal/terminal_entry.h"

namespace zentrel {

namespace {

// Writes n in decimal in front of `end`; returns where it begins.
char* DecimalBefore(char* end, int n) {
  unsigned u = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  do {
    *--end = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (n < 0) *--end = '-';
  return end;
}

// "ESC [" a [";" b] final, formatted in place: the writer weighs many of these a frame.
std::string CsiText(int a, const int* b, char final) {
  char text[32];
  char* end = text + sizeof text;
  char* p = end;
  *--p = final;
  if (b != nullptr) {
    p = DecimalBefore(p, *b);
    *--p = ';';
  }
  p = DecimalBefore(p, a);
  *--p = '[';
  *--p = '\x1b';
  return std::string(p, end);
}

// The number of characters of n in decimal.
std::size_t DecimalSize(int n) {
  unsigned u = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  std::size_t size = n < 0 ? 2 : 1;
  while (u >= 10) {
    u /= 10;
    ++size;
  }
  return size;
}

// "ESC [" n final, as most terminals spell their parameterised motions (a one-letter final).
TermString1 Csi1(const char* final) { return CsiString{final[0], 0}; }

// "ESC [" (n + 1) final: the absolute positions, which count from 1.
TermString1 Csi1Origin1(const char* final) { return CsiString{final[0], 1}; }

TermString2 CsiCup() { return CsiString{'H', 1}; }

// The colour strings of xterm-256color: 30-37 and 90-97 (40-47, 100-107), then 38;5;n.
TermString1 XtermColour(int base) {
  return [base](int colour) {
    if (colour < 8) return "\x1b[" + std::to_string(base + colour) + "m";
    if (colour < 16) return "\x1b[" + std::to_string(base + 60 + colour - 8) + "m";
    return "\x1b[" + std::to_string(base + 8) + ";5;" + std::to_string(colour) + "m";
  };
}

void AnsiMotion(TerminalCaps& c) {
  c.cup = CsiCup();
  c.cuf = Csi1("C");
  c.cub = Csi1("D");
  c.cuu = Csi1("A");
  c.cud = Csi1("B");
  c.cuf1 = "\x1b[C";
  c.cub1 = "\b";
  c.cuu1 = "\x1b[A";
  c.cud1 = "\n";
  c.home = "\x1b[H";
  c.am = true;
  c.xenl = true;
  c.el = "\x1b[K";
  c.ed = "\x1b[J";
  c.bold = "\x1b[1m";
  c.rev = "\x1b[7m";
  c.smul = "\x1b[4m";
  c.blink = "\x1b[5m";
  c.ecma48_sgr = true;
  c.bell = "\a";
}

// Removes the delays terminfo writes as "$<5>" or "$<2*/>": no terminal of today needs them.
std::string StripPadding(const char* text) {
  std::string out;
  for (const char* p = text; *p != 0; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* q = p + 2;
      while (*q != 0 && (std::strchr("0123456789.*/", *q) != nullptr)) ++q;
      if (*q == '>') {
        p = q;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

bool Present(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1); }

std::string GetString(const char* cap) {
  const char* s = tigetstr(const_cast<char*>(cap));
  return Present(s) ? StripPadding(s) : std::string();
}

// The terminfo string itself, kept to be evaluated later (tiparm needs no set-up terminal).
std::shared_ptr<std::string> GetRaw(const char* cap) {
  const char* s = tigetstr(const_cast<char*>(cap));
  return Present(s) ? std::make_shared<std::string>(s) : nullptr;
}

// tiparm interprets the entry's string afresh for every call, and the writer weighs many
// moves a frame. Where the entry spells a motion as most terminals do ("ESC [ n C",
// "ESC [ n+1 G", "ESC [ row+1 ; column+1 H"), the same bytes are formatted directly: the
// two are compared over a spread of arguments first.
constexpr int kSampleArguments[] = {0, 1, 9, 10, 100, 999};

TermString1 Direct(TermString1 slow) {
  if (!slow) return slow;
  const std::string five = slow(5);
  if (five.size() < 4 || five.compare(0, 2, "\x1b[") != 0) return slow;
  const char final[2] = {five.back(), '\0'};
  for (TermString1 fast : {Csi1(final), Csi1Origin1(final)}) {
    bool same = true;
    for (int n : kSampleArguments) same = same && fast(n) == slow(n);
    if (same) return fast;
  }
  return slow;
}

TermString2 Direct(TermString2 slow) {
  if (!slow) return slow;
  TermString2 fast = CsiCup();
  for (int row : kSampleArguments) {
    for (int column : {0, 9, 255}) {
      if (fast(row, column) != slow(row, column)) return slow;
    }
  }
  return fast;
}

// The entry's own spellings of the standard forms, formatted directly without a trial:
// "ESC [ %p1%d C", "ESC [ %i%p1%d G" (the position from 1), and the colours of the
// 8-colour ("ESC [ 3 %p1%d m") and 256-colour entries (xterm's, tmux's and most others').
constexpr char kXtermForeground[] = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
constexpr char kXtermBackground[] = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";

TermString1 Known1(const std::string& raw) {
  if (raw == kXtermForeground) return XtermColour(30);
  if (raw == kXtermBackground) return XtermColour(40);
  if (raw == "\x1b[3%p1%dm" || raw == "\x1b[4%p1%dm") {
    const char digit = raw[2];
    return [digit](int n) { return "\x1b[" + std::string(1, digit) + std::to_string(n) + "m"; };
  }
  if (raw.size() < 3 || raw.compare(0, 2, "\x1b[") != 0) return {};
  const char final[2] = {raw.back(), '\0'};
  if (!std::isalpha(static_cast<unsigned char>(final[0]))) return {};
  const std::string_view body(raw.data() + 2, raw.size() - 3);
  if (body == "%p1%d") return Csi1(final);
  if (body == "%i%p1%d") return Csi1Origin1(final);
  return {};
}

TermString1 Formatted1(std::shared_ptr<std::string> raw) {
  return [raw](int n) {
    const char* s = tiparm(raw->c_str(), n);
    return s != nullptr ? StripPadding(s) : std::string();
  };
}

TermString2 Formatted2(std::shared_ptr<std::string> raw) {
  return [raw](int a, int b) {
    const char* s = tiparm(raw->c_str(), a, b);
    return s != nullptr ? StripPadding(s) : std::string();
  };
}

constexpr char kStandardCup[] = "\x1b[%i%p1%d;%p2%dH";

TermString1 GetString1(const char* cap) {
  auto raw = GetRaw(cap);
  if (!raw) return {};
  if (TermString1 known = Known1(*raw)) return known;
  return Formatted1(std::move(raw));
}

// A colour string; `standard` tells whether it is in one of the standard forms, which are
// all ECMA-48 renditions ("ESC [ n m") for every colour.
TermString1 GetColour(const char* cap, bool& standard) {
  standard = false;
  auto raw = GetRaw(cap);
  if (!raw) return {};
  if (TermString1 known = Known1(*raw)) {
    standard = raw->back() == 'm';
    return known;
  }
  return Formatted1(std::move(raw));
}

// A motion in a standard form, else the entry's string formatted by tiparm each time
// unless a trial over sample arguments shows the standard form gives the same bytes.
TermString1 Motion1(const char* cap) {
  auto raw = GetRaw(cap);
  if (!raw) return {};
  if (TermString1 known = Known1(*raw)) return known;
  return Direct(Formatted1(std::move(raw)));
}

TermString2 Motion2(const char* cap) {
  auto raw = GetRaw(cap);
  if (!raw) return {};
  if (*raw == kStandardCup) return CsiCup();
  return Direct(Formatted2(std::move(raw)));
}

bool GetFlag(const char* cap) { return tigetflag(const_cast<char*>(cap)) > 0; }

bool StartsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// True when `s` is "ESC [" digits and semicolons "m", optionally wrapped in the charset
// resets some sgr0 strings carry ("ESC ( B", SI).
bool IsEcmaSgr(std::string s) {
  for (const char* extra : {"\x1b(B", "\x0f"}) {
    std::size_t at;
    while ((at = s.find(extra)) != std::string::npos) s.erase(at, std::strlen(extra));
  }
  if (s.size() < 3 || s.compare(0, 2, "\x1b[") != 0 || s.back() != 'm') return false;
  for (std::size_t i = 2; i + 1 < s.size(); ++i) {
    if ((s[i] < '0' || s[i] > '9') && s[i] != ';') return false;
  }
  return true;
}

// colours_standard: setaf and setab are in standard forms, known to be ECMA-48 renditions.
bool ProbeEcma(const TerminalCaps& c, bool colours_standard) {
  if (!IsEcmaSgr(c.sgr0)) return false;
  for (const std::string* s : {&c.bold, &c.rev, &c.smul}) {
    if (!s->empty() && !IsEcmaSgr(*s)) return false;
  }
  if (colours_standard) return true;
  // A direct-colour entry's strings are ECMA-48 only for the first eight (RGB after that).
  int colours = c.colours < 16 || c.direct_colour ? std::min(c.colours, 8) : 16;
  for (int i = 0; i < colours; ++i) {
    if (!c.setaf || !c.setab || !IsEcmaSgr(c.setaf(i)) || !IsEcmaSgr(c.setab(i))) return false;
  }
  return true;
}

// "ESC [ 5 SP b" style strings are recognised by what they produce for a sample count.
TermString1 ProbeRep() {
  auto raw = GetRaw("rep");
  if (!raw) return {};
  const char* s = tiparm(raw->c_str(), 'x', 5);
  if (s == nullptr || StripPadding(s) != "x\x1b[4b") return {};
  return Csi1("b");
}

// The entry's kf<n>, 1 to 63.
const char* FunctionKeyString(int n) {
  char name[8] = {'k', 'f'};
  if (n >= 10) {
    name[2] = static_cast<char>('0' + n / 10);
    name[3] = static_cast<char>('0' + n % 10);
  } else {
    name[2] = static_cast<char>('0' + n);
  }
  return tigetstr(name);
}

bool KeypadFunctionKeys(TerminalFamily::FunctionKeys numbering) {
  for (int n = 1; n <= TerminfoFunctionKeys(numbering); ++n) {
    const char* bytes = FunctionKeyString(n);
    if (Present(bytes) && bytes[0] == '\x1b' && bytes[1] == 'O' && bytes[2] != '\0' && bytes[3] == '\0' &&
        Ss3KeypadChar(static_cast<uint8_t>(bytes[2])) != 0)
      return true;
  }
  return false;
}

// Longer than any terminal name terminfo has (its own limit is 512).
constexpr std::size_t kMaxTerminalName = 256;

// The terminal name as a message may show it: characters that a terminal would act on
// shown as '?'.
std::string Shown(const std::string& name) {
  std::string out = name;
  for (char& ch : out) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F) ch = '?';
  }
  return out;
}

std::string HardCopyMessage(const std::string& name) {
  return "The terminal '" + Shown(name) +
         "' is a hard-copy terminal: it prints on paper and cannot move the cursor.";
}

}  // namespace

std::string CsiString::operator()(int n) const { return CsiText(n + origin, nullptr, final); }

std::string CsiString::operator()(int a, int b) const {
  const int second = b + origin;
  return CsiText(a + origin, &second, final);
}

std::size_t SizeOf(const TermString1& f, int n) {
  if (const CsiString* csi = f.target<CsiString>()) return 3 + DecimalSize(n + csi->origin);
  return f(n).size();
}

std::size_t SizeOf(const TermString2& f, int a, int b) {
  if (const CsiString* csi = f.target<CsiString>())
    return 4 + DecimalSize(a + csi->origin) + DecimalSize(b + csi->origin);
  return f(a, b).size();
}

char TerminalCaps::AcsChar(char letter) const {
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    if (acsc[i] == letter) return acsc[i + 1];
  }
  return 0;
}

TerminalCaps TerminalCaps::Xterm256() {
  TerminalCaps c;
  c.name = "xterm-256color";
  c.family = TerminalFamily::Of(c.name);
  c.family.entry_mouse = true;
  c.colours = 256;
  AnsiMotion(c);
  c.hpa = Csi1Origin1("G");
  c.vpa = Csi1Origin1("d");
  c.sgr0 = "\x1b(B\x1b[m";
  c.dim = "\x1b[2m";
  c.setaf = XtermColour(30);
  c.setab = XtermColour(40);
  c.rep = Csi1("b");
  c.ech = Csi1("X");
  c.clear = "\x1b[H\x1b[2J";
  c.smcup = "\x1b[?1049h\x1b[22;0;0t";
  c.rmcup = "\x1b[?1049l\x1b[23;0;0t";
  c.smkx = "\x1b[?1h\x1b=";
  c.rmkx = "\x1b[?1l\x1b>";
  c.smacs = "\x1b(0";
  c.rmacs = "\x1b(B";
  c.acsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  c.civis = "\x1b[?25l";
  c.cnorm = "\x1b[?12l\x1b[?25h";
  c.family.entry_bce = true;
  AddFamilyCapabilities(c);
  return c;
}

TerminalCaps TerminalCaps::Vt100() {
  TerminalCaps c;
  c.name = "vt100";
  c.family = TerminalFamily::Of(c.name);
  c.colours = 0;
  AnsiMotion(c);
  c.sgr0 = "\x1b[m\x0f";
  c.clear = "\x1b[H\x1b[J";
  c.smkx = "\x1b[?1h\x1b=";
  c.rmkx = "\x1b[?1l\x1b>";
  c.smacs = "\x0e";
  c.rmacs = "\x0f";
  c.enacs = "\x1b(B\x1b)0";
  c.acsc = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  AddFamilyCapabilities(c);
  return c;
}

TerminalCaps TerminalCaps::Linux() {
  TerminalCaps c;
  c.name = "linux";
  c.family = TerminalFamily::Of(c.name);
  c.family.entry_mouse = true;
  c.colours = 8;
  AnsiMotion(c);
  c.hpa = Csi1Origin1("G");
  c.vpa = Csi1Origin1("d");
  c.sgr0 = "\x1b[m\x0f";
  c.dim = "\x1b[2m";
  c.setaf = [](int n) { return "\x1b[3" + std::to_string(n) + "m"; };
  c.setab = [](int n) { return "\x1b[4" + std::to_string(n) + "m"; };
  c.ech = Csi1("X");
  c.clear = "\x1b[H\x1b[J";
  c.smacs = "\x0e";
  c.rmacs = "\x0f";
  c.enacs = "\x1b)0";
  c.acsc = "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  c.civis = "\x1b[?25l\x1b[?1c";
  c.cnorm = "\x1b[?25h\x1b[?0c";
  c.family.entry_bce = true;
  AddFamilyCapabilities(c);
  return c;
}

void AddFamilyCapabilities(TerminalCaps& c) {
  const TerminalFamily& f = c.family;
  const TerminalQuirks::ShapeStrings shapes = TerminalQuirks::StringsOf(f.CursorShapes());
  if (c.cursor_block.empty()) {
    c.cursor_block = shapes.block;
    c.cursor_underline = shapes.underline;
  }
  // The family knows best what gives the terminal's own shape back.
  if (*shapes.terminal_default != '\0') c.cursor_default = shapes.terminal_default;
  c.mouse = f.UsesMouse();
  c.bce = f.ErasesInColour(c.colours);
  // A terminal that erases in the colour under any TERM (tmux) erases characters too,
  // though its entries do not all say so.
  if (c.bce && !f.entry_bce && !c.ech) c.ech = Csi1("X");
  // tmux repeats under its own TERM, whose entries have no rep.
  if (!c.rep && f.RepeatsWithoutRep()) c.rep = Csi1("b");
}

TerminalCaps::Palette PaletteFor(const TerminalCaps& c, const TerminalEnvironment& environment) {
  using Palette = TerminalCaps::Palette;
  // Eight and sixteen colours are the ANSI ones, and so the PC's in the terminal's palette.
  if (c.colours < 256 || environment.terminal_palette) return Palette::kAnsi;
  // Any RGB colour where the entry takes RGB, or COLORTERM says so of a terminal with 256
  // colours (GNU screen 4 passes no RGB on, whatever the terminal behind it has).
  const bool rgb = c.direct_colour || (environment.rgb && !c.family.gnu_screen_on_the_way);
  if (rgb && (c.ecma48_sgr || c.direct_colour)) return Palette::kVgaRgb;
  return Palette::kVga256;
}

bool LoadTerminalCaps(const char* term, int fd, bool utf8, TerminalCaps& caps, std::string& error) {
  return LoadTerminalCaps(term, TerminalEnvironment{}, fd, utf8, caps, error);
}

bool LoadTerminalCaps(const char* term, const TerminalEnvironment& environment, int fd, bool utf8,
                      TerminalCaps& caps, std::string& error) {
  TerminalEntry entry;
  if (!LoadTerminalCaps(term, environment, fd, utf8, caps, error, entry)) return false;
  caps.keys = entry.TakeKeys();
  return true;
}

bool LoadTerminalCaps(const char* term, const TerminalEnvironment& environment, int fd, bool utf8,
                      TerminalCaps& caps, std::string& error, TerminalEntry& keys_later) {
  std::string name = term != nullptr ? term : "";
  if (name.empty()) {
    error = "The terminal type is not set (TERM).";
    return false;
  }
  if (name.size() > kMaxTerminalName) {
    error = "The terminal type in TERM is " + std::to_string(name.size()) +
            " characters long; no terminal has a name that long.";
    return false;
  }
  int status = 0;
  // lines and cols as the entry has them, not as the window or LINES and COLUMNS say: the
  // host weighs those itself.
  use_env(FALSE);
  // A new entry, never the one another load keeps for its keys (setupterm would take that
  // one again for the same name).
  set_curterm(nullptr);
  if (setupterm(name.c_str(), fd, &status) != OK) {
    // 1: the entry is there but describes a printing terminal; 0: there is no entry of
    // that name (or only a generic one); -1: no terminfo database at all.
    if (status == 1)
      error = HardCopyMessage(name);
    else if (status == 0)
      error = "The terminal type '" + Shown(name) + "' is not known.";
    else
      error = "The terminfo database cannot be found.";
    return false;
  }
  TerminalCaps c;
  c.name = name;
  c.family = TerminalFamily::Of(name, environment);
  c.utf8 = utf8;
  c.cup = Motion2("cup");
  const bool paper = GetFlag("hc");
  bool usable = c.cup && !paper;
  if (usable) {
    int colours = tigetnum(const_cast<char*>("colors"));
    c.entry_rows = std::max(tigetnum(const_cast<char*>("lines")), 0);
    c.entry_columns = std::max(tigetnum(const_cast<char*>("cols")), 0);
    c.cuf = Motion1("cuf");
    c.cub = Motion1("cub");
    c.cuu = Motion1("cuu");
    c.cud = Motion1("cud");
    c.hpa = Motion1("hpa");
    c.vpa = Motion1("vpa");
    c.cuf1 = GetString("cuf1");
    c.cub1 = GetString("cub1");
    c.cuu1 = GetString("cuu1");
    c.cud1 = GetString("cud1");
    c.cr = GetString("cr");
    c.home = GetString("home");
    c.am = GetFlag("am");
    c.xenl = GetFlag("xenl");
    c.ich1 = GetString("ich1");
    c.ich = GetString1("ich");
    c.smir = GetString("smir");
    c.rmir = GetString("rmir");
    c.smam = GetString("smam");
    c.rmam = GetString("rmam");
    c.sgr0 = GetString("sgr0");
    c.bold = GetString("bold");
    c.dim = GetString("dim");
    c.rev = GetString("rev");
    c.smul = GetString("smul");
    c.blink = GetString("blink");
    bool setaf_standard = false, setab_standard = false;
    c.setaf = GetColour("setaf", setaf_standard);
    c.setab = GetColour("setab", setab_standard);
    c.colours = colours >= 8 && c.setaf && c.setab && !environment.no_colour ? colours : 0;
    c.direct_colour = GetFlag("RGB") || colours >= (1 << 24);
    c.family.entry_bce = GetFlag("bce");
    c.rep = ProbeRep();
    if (std::string e = GetString("ech"); StartsWith(e, "\x1b[")) c.ech = Motion1("ech");
    c.el = GetString("el");
    c.ed = GetString("ed");
    c.clear = GetString("clear");
    c.smcup = GetString("smcup");
    c.rmcup = GetString("rmcup");
    c.smkx = GetString("smkx");
    c.rmkx = GetString("rmkx");
    c.bell = GetString("bel");
    c.smacs = GetString("smacs");
    c.rmacs = GetString("rmacs");
    c.enacs = GetString("enacs");
    c.acsc = GetString("acsc");
    c.cnorm = GetString("cnorm");
    // A cursor is never hidden when nothing can show it again.
    if (!c.cnorm.empty()) c.civis = GetString("civis");
    // The entry's shape strings; not its Se, which sets a shape of the entry's choosing
    // (xterm's a steady block) where the terminal's own is wanted back.
    if (TermString1 ss = GetString1("Ss")) {
      c.cursor_block = ss(2);
      c.cursor_underline = ss(4);
      c.cursor_default = ss(0);
    }
    c.family.entry_mouse = Present(tigetstr(const_cast<char*>("kmous")));
    c.family.TakeFunctionKeysFrom(GetString("kf13"));
    c.keypad_function_keys = KeypadFunctionKeys(c.family.function_keys);
    c.ecma48_sgr = ProbeEcma(c, setaf_standard && setab_standard);
  }
  if (!usable) {
    del_curterm(cur_term);
    error = paper ? HardCopyMessage(name) : "The terminal '" + Shown(name) + "' cannot move the cursor.";
    return false;
  }
  // The strings are copied (or kept for tiparm): the entry is kept for its keys alone.
  keys_later = TerminalEntry(cur_term, c.family.function_keys);
  if (c.cr.empty()) c.cr = "\r";
  c.palette = PaletteFor(c, environment);
  AddFamilyCapabilities(c);
  caps = std::move(c);
  return true;
}

}  // namespace zentrel
