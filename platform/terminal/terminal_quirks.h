#pragma once
#include <cstdint>

namespace zentrel {

// The kinds of terminal whose ways the program knows: xterm and the terminals that follow
// it (VTE, Konsole, alacritty, foot, kitty), rxvt, the Linux console, and the two
// multiplexers, tmux and GNU screen; anything else is kOther. Konsole, kitty and foot are
// kinds of their own only by their answer (by TERM they follow xterm), for what was seen
// in them: their line-drawing set draws right in a UTF-8 locale, and they repeat any cell.
// So are VTE (GNOME Terminal, xfce4-terminal) and alacritty, by answers that do not name
// them (alacritty's only together with its TERM).
enum class TerminalKind : uint8_t {
  kOther,
  kXterm,
  kRxvt,
  kLinuxConsole,
  kTmux,
  kGnuScreen,
  kKonsole,
  kKitty,
  kFoot,
  kVte,
  kAlacritty,
};

// Which characters the writer may repeat with rep ("x ESC [ 4 b" shows five x).
enum class Repeats : uint8_t {
  kNone,     // none: every character is written out
  kOneByte,  // characters sent as one byte (ASCII, and the line-drawing set's letters)
  kAny,      // any character, UTF-8 glyphs too
};

// What one kind of terminal does where terminals differ, one row a kind, so that every
// such rule is written once: the key decoder, the capabilities, the modes and the writer
// read it through TerminalFamily, which knows the kinds on the way.
struct TerminalQuirks {
  // How the cursor's shape is set: not at all, DECSCUSR ("ESC [ 2 SP q", where 0 gives
  // back the terminal's own shape), DECSCUSR where 0 is a blinking block and the terminal's
  // own shape a steady one (rxvt-unicode), or the Linux console's cursor sizes
  // ("ESC [ ? 6 c").
  enum class CursorShapes : uint8_t { kNone, kDecscusr, kDecscusrZeroBlinks, kLinuxConsole };
  // What an erase (ech, el, ed) fills with: as the entry says (bce or not), always the
  // current background, or always the default one.
  enum class Erase : uint8_t { kAsEntry, kInColour, kInDefault };
  // How the entry numbers the function keys past F12 when it does not tell itself. xterm:
  // twelve to a modifier (kf13 is Shift-F1). vt220: one row of F keys where Shift-F1 is
  // F11, so kf13 to kf20 are Shift-F3 to Shift-F10.
  enum class FunctionKeys : uint8_t { kXterm, kVt220 };

  // In keypad application mode the keypad's cursor keys come as ESC O w to ESC O y (rxvt,
  // whose digits still come as digits with NumLock on): they are cursor keys, and the
  // mode is kept on.
  bool keypad_cursor_keys = false;
  CursorShapes cursor_shapes = CursorShapes::kNone;
  // Reports the mouse in xterm's forms, whatever the entry says.
  bool reports_mouse = false;
  // Holds a lone Esc back for as long as mouse reporting is on, until the next key comes
  // (GNU screen 4.9): the mouse is not used where such a terminal is on the way.
  bool mouse_holds_esc = false;
  Erase erase = Erase::kAsEntry;
  // What it repeats once it has answered as this kind; it also caps what a terminal
  // behind it may be asked to repeat.
  Repeats repeats = Repeats::kNone;
  // The oldest version of it whose repeats were seen right, as major x 10000 + minor x 100
  // + patch (Konsole 22.12.3 is 221203): one that answers an older version repeats nothing.
  uint32_t repeats_from = 0;
  // xterm's metaSendsEscape mode (1036): Alt with a key sends Esc and the key.
  bool meta_sends_escape = false;
  // Saves and restores private modes (XTSAVE "ESC [ ? n s", XTRESTORE "ESC [ ? n r"), and
  // reports its cursor shape (DECRQSS "ESC P $ q SP q ESC \").
  bool reports_modes = false;
  // May be asked who it is (version, device attributes) without harm.
  bool may_ask = true;
  FunctionKeys function_keys = FunctionKeys::kXterm;
  // Once it has answered as this kind: its line-drawing set draws single lines, corners,
  // tees and the medium shade right in a UTF-8 locale too (checked in the real terminal),
  // so they may go as one byte a cell.
  bool line_drawing_in_utf8 = false;
  // It repeats with "ESC [ n b" whatever its entry says (tmux's own entries have no rep),
  // and is asked under its own TERM for that.
  bool repeats_without_rep = false;

  // The strings of a way of setting the cursor's shape: steady block, steady underline
  // and the terminal's own default; all empty for kNone.
  struct ShapeStrings {
    const char* block;
    const char* underline;
    const char* terminal_default;
  };

  // The row of a kind.
  static const TerminalQuirks& Of(TerminalKind kind);
  static ShapeStrings StringsOf(CursorShapes shapes);
};

}  // namespace zentrel
