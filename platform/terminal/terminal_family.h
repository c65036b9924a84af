#pragma once
#include <cstdint>
#include <string_view>

namespace zentrel {

// What the environment of the process says about the terminal: a multiplexer sets its
// variable in every window it starts (tmux TMUX, GNU screen STY). Neither crosses SSH.
struct TerminalEnvironment {
  bool tmux = false;        // TMUX is set
  bool gnu_screen = false;  // STY is set

  // The environment of this process.
  static TerminalEnvironment OfProcess();
};

// The one place that knows which terminal the program runs in, worked out once at start-up
// from TERM, the terminfo entry and the environment. The capabilities, the terminal modes,
// the mouse choice, the writer and the key decoder read it instead of looking at TERM.
//
//   TERM=xterm-256color, TMUX set   -> emulator kXterm, multiplexer kTmux (tmux's rules)
//   TERM=screen-256color, STY set   -> emulator kGnuScreen, multiplexer kGnuScreen
//   TERM=rxvt-unicode-256color      -> emulator kRxvt, no multiplexer, vt220 F-key numbering
struct TerminalFamily {
  // A multiplexer between the program and the terminal the user looks at. It reads what
  // the program writes and passes on the user's keys, so its rules win whatever TERM says.
  enum class Multiplexer : uint8_t { kNone, kTmux, kGnuScreen };
  // The family that TERM names: xterm and the terminals that follow it (VTE, Konsole,
  // alacritty, foot, kitty), rxvt, the Linux console, tmux's and screen's own entries.
  enum class Emulator : uint8_t { kOther, kXterm, kRxvt, kLinuxConsole, kTmux, kGnuScreen };
  // How the entry numbers the function keys past F12. xterm: twelve to a modifier (kf13 is
  // Shift-F1, kf25 Ctrl-F1, kf49 Alt-F1). vt220: one row of F keys where Shift-F1 is F11,
  // so kf13 to kf20 are Shift-F3 to Shift-F10 (rxvt, the Linux console, the vt220 itself).
  enum class FunctionKeys : uint8_t { kXterm, kVt220 };

  Multiplexer multiplexer = Multiplexer::kNone;
  Emulator emulator = Emulator::kOther;
  FunctionKeys function_keys = FunctionKeys::kXterm;
  // GNU screen stands somewhere between the program and the user (STY is set, or the
  // multiplexer is screen), even with tmux inside it.
  bool gnu_screen_on_the_way = false;
  // The entry names a mouse report (kmous).
  bool entry_mouse = false;

  bool InTmux() const { return multiplexer == Multiplexer::kTmux; }
  bool InGnuScreen() const { return multiplexer == Multiplexer::kGnuScreen; }
  bool Xterm() const { return emulator == Emulator::kXterm; }
  bool Rxvt() const { return emulator == Emulator::kRxvt; }
  bool LinuxConsole() const { return emulator == Emulator::kLinuxConsole; }

  // The terminal reports the mouse in the xterm forms the decoder reads.
  bool ReportsMouse() const;
  // Mouse reporting is turned on: the terminal reports the mouse and Esc still works with
  // it. GNU screen (4.9) holds a lone Esc for as long as mouse reporting is on, until the
  // next key comes, so inside it the program does without the mouse.
  bool UsesMouse() const;
  // DECSCUSR ("ESC [ 2 SP q") sets the cursor's shape.
  bool SetsCursorStyle() const;
  // xterm's metaSendsEscape mode (1036) exists: Alt with a key sends Esc and the key.
  bool HasMetaSendsEscape() const { return Xterm(); }

  // The family of TERM in the given environment, before the entry is read (entry_mouse and
  // the entry's own function key numbering are added by LoadTerminalCaps).
  static TerminalFamily Of(std::string_view term, const TerminalEnvironment& environment = {});
  // The F-key numbering of an entry whose kf13 is `kf13` (empty when it has none), for a
  // family that TERM does not tell.
  void TakeFunctionKeysFrom(std::string_view kf13);

  friend bool operator==(const TerminalFamily&, const TerminalFamily&) = default;
};

}  // namespace zentrel
