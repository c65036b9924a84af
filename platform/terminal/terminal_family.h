#pragma once
#include <cstdint>
#include <string_view>

#include "platform/terminal/terminal_quirks.h"

namespace zentrel {

// What the environment of the process says about the terminal: a multiplexer sets its
// variable in every window it starts (tmux TMUX, GNU screen STY). Neither crosses SSH.
struct TerminalEnvironment {
  bool tmux = false;        // TMUX is set
  bool gnu_screen = false;  // STY is set
  // VTE_VERSION or KITTY_WINDOW_ID is set: VTE or kitty, which answer later than other
  // terminals, started the process.
  bool late_answerer = false;
  // The colour settings: NO_COLOR set and not empty (no colours at all), ZENTREL_PALETTE=
  // terminal (the terminal's own palette for the PC colours), COLORTERM truecolor or 24bit
  // (the terminal shows any RGB colour).
  bool no_colour = false;
  bool terminal_palette = false;
  bool rgb = false;

  // The environment of this process.
  static TerminalEnvironment OfProcess();
};

// The one place that knows which terminal the program runs in: worked out at start-up from
// TERM, the terminfo entry and the environment, and completed by the terminal's own answer
// to who it is (TerminalIdentity). The capabilities, the terminal modes, the writer and the
// key decoder ask it, and it answers from the rows of TerminalQuirks of the kinds on the way.
//
//   TERM=xterm-256color, TMUX set   -> emulator kXterm, multiplexer kTmux (tmux's rules)
//   TERM=screen-256color, STY set   -> emulator kGnuScreen, multiplexer kGnuScreen
//   TERM=rxvt-unicode-256color      -> emulator kRxvt, no multiplexer, vt220 F-key numbering
//   TERM=xterm-256color, answer 83  -> GNU screen's rules (no STY: sudo, or ssh out of it)
struct TerminalFamily {
  // A multiplexer between the program and the terminal the user looks at. It reads what
  // the program writes and passes on the user's keys, so its rules win whatever TERM says.
  enum class Multiplexer : uint8_t { kNone, kTmux, kGnuScreen };
  // The family that TERM names.
  using Emulator = TerminalKind;
  using FunctionKeys = TerminalQuirks::FunctionKeys;

  Multiplexer multiplexer = Multiplexer::kNone;
  Emulator emulator = Emulator::kOther;
  FunctionKeys function_keys = FunctionKeys::kXterm;
  // GNU screen stands somewhere between the program and the user (STY is set, or the
  // multiplexer is screen), even with tmux inside it.
  bool gnu_screen_on_the_way = false;
  // STY is set: GNU screen is on the way by the environment, not only by TERM (which may
  // be tmux's old default, screen, as well).
  bool screen_variable = false;
  // The entry names a mouse report (kmous), and says that it erases in the current
  // background (bce).
  bool entry_mouse = false;
  bool entry_bce = false;
  // Who the terminal said it is: kXterm, kTmux, kGnuScreen, kKonsole, kKitty, kFoot or
  // kVte by their answers, kAlacritty by its answer and TERM, kOther for any other answer
  // (whose kind stays as TERM and the environment say); answered false until an answer came.
  bool answered = false;
  TerminalKind answer = TerminalKind::kOther;
  // The version it answered, as major x 10000 + minor x 100 + patch (0: none).
  uint32_t answer_version = 0;
  // TERM names alacritty, whose answer alone does not tell it from others.
  bool term_alacritty = false;
  // VTE_VERSION or KITTY_WINDOW_ID is set.
  bool late_answerer_variable = false;

  bool InGnuScreen() const { return multiplexer == Multiplexer::kGnuScreen; }
  bool Xterm() const { return emulator == Emulator::kXterm; }
  bool Rxvt() const { return emulator == Emulator::kRxvt; }
  bool LinuxConsole() const { return emulator == Emulator::kLinuxConsole; }

  // The kind that reads what the program writes: a multiplexer that answered as one, else
  // the multiplexer of the environment, else the family of TERM.
  TerminalKind Reader() const;
  // Its row of quirks.
  const TerminalQuirks& Quirks() const { return TerminalQuirks::Of(Reader()); }

  // The terminal reports the mouse in the xterm forms the decoder reads.
  bool ReportsMouse() const;
  // Mouse reporting is turned on: the terminal reports the mouse and Esc still works with
  // it (no terminal on the way holds a lone Esc while it reports).
  bool UsesMouse() const;
  // An erase (ech, el, ed) fills with the current background, for a terminal of `colours`.
  bool ErasesInColour(int colours) const;
  // Which characters may be repeated, as far as the answer and the kinds on the way allow
  // (the entry's rep aside): none until an answer came.
  Repeats Repeated() const;
  // The keypad's cursor keys come as ESC O w to ESC O y (and the keypad mode stays on).
  bool KeypadCursorKeys() const { return Quirks().keypad_cursor_keys; }
  TerminalQuirks::CursorShapes CursorShapes() const { return Quirks().cursor_shapes; }
  // xterm's metaSendsEscape mode (1036) exists: Alt with a key sends Esc and the key.
  bool HasMetaSendsEscape() const { return Quirks().meta_sends_escape; }
  // The terminal saves and restores its private modes and reports its cursor shape.
  bool ReportsModes() const { return Quirks().reports_modes; }
  // Asking who the terminal is may change something and does no harm.
  bool MayAsk() const;
  // The terminal that answered reads what the program writes and draws single lines and
  // the medium shade from its line-drawing set right in a UTF-8 locale too.
  bool LineDrawingInUtf8() const;
  // Where LineDrawingInUtf8: the terminal that answered also draws capitals, digits 1-9 and
  // the punctuation that the set leaves alone as in the normal set (xterm, tmux; not
  // rxvt-unicode, whose capitals differ there), so text may go without leaving the set.
  bool TextKeptInLineDrawing() const;
  // The terminal is one that answers late, and is worth waiting for: VTE or kitty by the
  // environment (they answer 10-19 ms and 3.4-7.7 ms after the questions), with no
  // multiplexer between.
  bool AnswersLate() const {
    return late_answerer_variable && multiplexer == Multiplexer::kNone && !screen_variable;
  }
  // The terminal that answered repeats with "ESC [ n b" whatever its entry says.
  bool RepeatsWithoutRep() const { return answered && TerminalQuirks::Of(answer).repeats_without_rep; }

  // Who the terminal will most likely answer it is, as TERM and the environment say: the
  // multiplexer on the way, alacritty where TERM names it, else the family of TERM. The first frame is made for this answer while the real one
  // is under way.
  TerminalKind ExpectedAnswer() const;

  // The family of TERM in the given environment, before the entry is read (the entry's
  // flags and its own function key numbering are added by LoadTerminalCaps).
  static TerminalFamily Of(std::string_view term, const TerminalEnvironment& environment = {});
  // The F-key numbering of an entry whose kf13 is `kf13` (empty when it has none), for a
  // family that TERM does not tell.
  void TakeFunctionKeysFrom(std::string_view kf13);
  // Takes the terminal's answer to who it is, and the version it gave.
  void TakeAnswer(TerminalKind kind, uint32_t version = 0);

  friend bool operator==(const TerminalFamily&, const TerminalFamily&) = default;
};

}  // namespace zentrel
