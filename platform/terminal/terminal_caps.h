#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/input_event.h"

#include "platform/terminal/terminal_family.h"

namespace zentrel {

class TerminalEntry;

// A parameterised string of the terminal, already evaluated for its arguments.
using TermString1 = std::function<std::string(int)>;
using TermString2 = std::function<std::string(int, int)>;

// A parameterised string as most terminals spell it: "ESC [" n final for one argument
// ("ESC [ 5 C"), "ESC [" a ";" b final for two (cup's "ESC [ 3 ; 7 H"), `origin` added to
// each argument. The capabilities keep these inside their functions, so that the writer
// can weigh one by its length before it is made.
struct CsiString {
  char final = 0;
  int origin = 0;
  std::string operator()(int n) const;
  std::string operator()(int a, int b) const;
};

// The length of f(n) or f(a, b): counted where f holds a CsiString, else made and measured.
std::size_t SizeOf(const TermString1& f, int n);
std::size_t SizeOf(const TermString2& f, int a, int b);

// A key string of the terminfo entry and the keystroke it stands for.
struct KeyString {
  std::string bytes;
  KeyStroke key;
};

// What the terminal can do, read from terminfo (or built by hand in tests). Rows and
// columns given to the motion strings are 0-based. An empty string or an empty function
// means the terminal has no such capability. Strings carry no padding.
struct TerminalCaps {
  std::string name;  // TERM
  TerminalFamily family;  // worked out from TERM, the entry and the environment
  int colours = 0;   // 0 none (monochrome attributes), 8, 16, 256 ...
  // How the PC's 16 colours are sent where there are colours: as the terminal's own ANSI
  // colours (its palette, whatever the user's theme made of it), or as the VGA's colours,
  // the nearest of the 256-colour cube or exact in RGB, so that the screens look as designed
  // in any theme.
  enum class Palette : uint8_t { kAnsi, kVga256, kVgaRgb };
  Palette palette = Palette::kAnsi;
  // setaf and setab take an RGB value (xterm-direct: colours 8 and up are RGB, not indexes).
  bool direct_colour = false;
  bool utf8 = true;  // locale is UTF-8; when false: no byte >= 0x80 is ever written
  // The entry's size (lines, cols), for a terminal that reports none through the kernel
  // (a serial console before stty rows and cols); 0 when it gives none.
  int entry_rows = 0, entry_columns = 0;

  // --- Cursor motion ---
  TermString2 cup;             // (row, column)
  TermString1 cuf, cub, cuu, cud;
  TermString1 hpa, vpa;        // absolute column, absolute row
  std::string cuf1, cub1, cuu1, cud1;
  std::string cr = "\r";
  std::string home;
  bool am = false;    // writing the last column wraps to the next line
  bool xenl = false;  // ... but only when the next character comes (no scroll at the corner)
  // Where the wrap does not wait, the bottom-right cell is written without a scroll by
  // writing its character one cell to the left and inserting the one before it (ich1, ich,
  // or insert mode smir ... rmir), or with the margins off for it (rmam ... smam).
  std::string ich1, smir, rmir, smam, rmam;
  TermString1 ich;

  // --- Rendition ---
  std::string sgr0, bold, dim, rev, smul, blink;
  TermString1 setaf, setab;
  // The rendition strings are ECMA-48 "ESC [ n m" forms, so several of them merge into
  // one "ESC [ a;b;c m" and the standard off codes (22, 24, 27) may be used.
  bool ecma48_sgr = false;
  // Erasing fills with the current background colour: the entry's bce as the family
  // allows it.
  bool bce = false;

  // --- Runs of one character ---
  // The entry's rep: repeats the character just written n more times ("ESC [ n b"). Which
  // characters it may be used for, the terminal tells in its replies (TerminalIdentity).
  TermString1 rep;
  TermString1 ech;  // erases n characters from the cursor on ("ESC [ n X")
  std::string el;   // erases from the cursor to the end of the line ("ESC [ K")
  std::string ed;   // erases from the cursor to the end of the screen ("ESC [ J")

  // --- Screen and modes ---
  std::string clear, smcup, rmcup, smkx, rmkx, bell;
  // Line drawing: smacs/rmacs switch the alternate set; enacs enables it (sent once);
  // acsc pairs a VT100 line-drawing letter with the byte this terminal wants for it.
  std::string smacs, rmacs, enacs, acsc;

  // --- Cursor ---
  std::string civis, cnorm;
  // Cursor styles (DECSCUSR "ESC [ 2 SP q" and the like): steady block, steady underline
  // and the terminal's own default; empty when the terminal cannot change the shape.
  std::string cursor_block, cursor_underline, cursor_default;
  // The shape the terminal said it had when the program started ("ESC [ 2 SP q"), given
  // back at the end instead of cursor_default; empty until it has said.
  std::string cursor_found;

  // Mouse reporting is used: the terminal reports the mouse (kmous present, or a family
  // that does) and Esc still works with it on (not inside GNU screen).
  bool mouse = false;

  // --- Keys ---
  // The key strings the entry names (kf1, kcuu1, kcbt, ...) with their keystrokes, in the
  // order of TerminfoKeys (a later one for the same bytes wins), read while the entry was
  // loaded; empty where they are left to be read later (TerminalEntry) and in the presets.
  std::vector<KeyString> keys;
  // Some of the entry's F keys are keys of the keypad in its application mode (vt100: F5
  // to F10 are ESC O t to ESC O x), so that mode must be on for them.
  bool keypad_function_keys = false;

  // The byte sent for the VT100 line-drawing letter `letter` in the alternate set, or 0
  // when the terminal does not have it.
  char AcsChar(char letter) const;

  static TerminalCaps Xterm256();  // xterm-256color in a UTF-8 locale, the ANSI palette
  static TerminalCaps Vt100();     // no colours, no repeat or erase
  static TerminalCaps Linux();     // the Linux console: 8 colours, bce and erase
};

// Reads the capabilities of `term` from terminfo (setupterm with the given fd) and works out
// its family with the environment; false with a message when the terminal is unknown or
// cannot address the cursor. Without an environment: as if neither TMUX nor STY were set.
bool LoadTerminalCaps(const char* term, const TerminalEnvironment& environment, int fd, bool utf8,
                      TerminalCaps& caps, std::string& error);
bool LoadTerminalCaps(const char* term, int fd, bool utf8, TerminalCaps& caps, std::string& error);
// The same without the key strings: the entry stays loaded in `keys_later`, which reads them
// when asked (a program that starts with the terminal's answers needs them only later).
bool LoadTerminalCaps(const char* term, const TerminalEnvironment& environment, int fd, bool utf8,
                      TerminalCaps& caps, std::string& error, TerminalEntry& keys_later);

// How the PC colours are sent on the terminal of `caps` (its colours, its entry, its
// family) in the given environment.
TerminalCaps::Palette PaletteFor(const TerminalCaps& caps, const TerminalEnvironment& environment);

// Completes what terminfo says with what the terminal family (caps.family) is known to do
// (TerminalQuirks): the cursor shapes where the entry has none, whether the mouse is used,
// whether an erase keeps the current background (GNU screen: never; tmux: always). Called
// again when the terminal's answer has changed the family.
void AddFamilyCapabilities(TerminalCaps& caps);

}  // namespace zentrel
