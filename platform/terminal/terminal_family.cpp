#include "platform/terminal/terminal_family.h"

#include <algorithm>
#include <cstdlib>

namespace zentrel {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

TerminalKind EmulatorOf(std::string_view term) {
  for (std::string_view xterm : {"xterm", "vte", "gnome", "konsole", "alacritty", "foot", "kitty"}) {
    if (StartsWith(term, xterm)) return TerminalKind::kXterm;
  }
  if (StartsWith(term, "rxvt")) return TerminalKind::kRxvt;
  if (term == "linux" || StartsWith(term, "linux-")) return TerminalKind::kLinuxConsole;
  if (StartsWith(term, "tmux")) return TerminalKind::kTmux;
  if (StartsWith(term, "screen")) return TerminalKind::kGnuScreen;
  return TerminalKind::kOther;
}

TerminalKind KindOf(TerminalFamily::Multiplexer multiplexer) {
  switch (multiplexer) {
    case TerminalFamily::Multiplexer::kTmux:
      return TerminalKind::kTmux;
    case TerminalFamily::Multiplexer::kGnuScreen:
      return TerminalKind::kGnuScreen;
    case TerminalFamily::Multiplexer::kNone:
      break;
  }
  return TerminalKind::kOther;
}

bool IsMultiplexer(TerminalKind kind) {
  return kind == TerminalKind::kTmux || kind == TerminalKind::kGnuScreen;
}

}  // namespace

TerminalEnvironment TerminalEnvironment::OfProcess() {
  TerminalEnvironment e;
  e.tmux = Set("TMUX");
  e.gnu_screen = Set("STY");
  e.late_answerer = Set("VTE_VERSION") || Set("KITTY_WINDOW_ID");
  e.no_colour = Set("NO_COLOR");
  const char* palette = std::getenv("ZENTREL_PALETTE");
  e.terminal_palette = palette != nullptr && std::string_view(palette) == "terminal";
  const char* colorterm = std::getenv("COLORTERM");
  e.rgb = colorterm != nullptr &&
          (std::string_view(colorterm) == "truecolor" || std::string_view(colorterm) == "24bit");
  return e;
}

TerminalFamily TerminalFamily::Of(std::string_view term, const TerminalEnvironment& environment) {
  TerminalFamily f;
  f.emulator = EmulatorOf(term);
  // Both variables set: one multiplexer runs inside the other and both pass their variable
  // on, so TERM tells which is the inner one. A TERM of screen without either variable is
  // GNU screen's (or tmux's, seen over SSH; nothing tells them apart there).
  if (environment.gnu_screen && f.emulator != Emulator::kTmux) {
    f.multiplexer = Multiplexer::kGnuScreen;
  } else if (environment.tmux || f.emulator == Emulator::kTmux) {
    f.multiplexer = Multiplexer::kTmux;
  } else if (f.emulator == Emulator::kGnuScreen) {
    f.multiplexer = Multiplexer::kGnuScreen;
  }
  f.gnu_screen_on_the_way = environment.gnu_screen || f.InGnuScreen();
  f.screen_variable = environment.gnu_screen;
  f.term_alacritty = StartsWith(term, "alacritty");
  f.late_answerer_variable = environment.late_answerer;
  f.function_keys = TerminalQuirks::Of(f.emulator).function_keys;
  return f;
}

void TerminalFamily::TakeFunctionKeysFrom(std::string_view kf13) {
  if (kf13.empty()) return;
  function_keys = kf13 == "\x1b[25~" ? FunctionKeys::kVt220 : FunctionKeys::kXterm;
}

void TerminalFamily::TakeAnswer(TerminalKind kind, uint32_t version) {
  // alacritty's answer (a VT100's, 0, with its version and 1, no version report) is
  // Windows Terminal's too: it counts only where TERM names alacritty, as alacritty sets
  // it wherever its entry is installed.
  if (kind == TerminalKind::kAlacritty && !term_alacritty) {
    kind = TerminalKind::kOther;
    version = 0;
  }
  answered = true;
  answer = kind;
  answer_version = version;
}

TerminalKind TerminalFamily::ExpectedAnswer() const {
  if (multiplexer != Multiplexer::kNone) return KindOf(multiplexer);
  if (term_alacritty) return TerminalKind::kAlacritty;
  return emulator;
}

TerminalKind TerminalFamily::Reader() const {
  if (answered && IsMultiplexer(answer)) return answer;
  if (multiplexer != Multiplexer::kNone) return KindOf(multiplexer);
  return emulator;
}

bool TerminalFamily::ReportsMouse() const {
  return entry_mouse || TerminalQuirks::Of(emulator).reports_mouse || Quirks().reports_mouse;
}

bool TerminalFamily::UsesMouse() const {
  const bool holds_esc = Quirks().mouse_holds_esc || gnu_screen_on_the_way ||
                         (answered && TerminalQuirks::Of(answer).mouse_holds_esc);
  return ReportsMouse() && !holds_esc;
}

bool TerminalFamily::ErasesInColour(int colours) const {
  switch (Quirks().erase) {
    case TerminalQuirks::Erase::kInColour:
      return colours >= 8;
    case TerminalQuirks::Erase::kInDefault:
      return false;
    case TerminalQuirks::Erase::kAsEntry:
      break;
  }
  return entry_bce;
}

Repeats TerminalFamily::Repeated() const {
  if (!answered) return Repeats::kNone;
  const TerminalQuirks& answerer = TerminalQuirks::Of(answer);
  Repeats allowed = answer_version >= answerer.repeats_from ? answerer.repeats : Repeats::kNone;
  // Every multiplexer on the way caps what the terminal behind it may be sent. One that
  // answered is the one that reads it, whatever TERM named (tmux under screen's TERM);
  // GNU screen by STY still caps it.
  if (multiplexer != Multiplexer::kNone && !IsMultiplexer(answer))
    allowed = std::min(allowed, TerminalQuirks::Of(KindOf(multiplexer)).repeats);
  if (gnu_screen_on_the_way && (screen_variable || !IsMultiplexer(answer)))
    allowed = std::min(allowed, TerminalQuirks::Of(TerminalKind::kGnuScreen).repeats);
  return allowed;
}

bool TerminalFamily::MayAsk() const {
  // Inside GNU screen by the environment its rules hold already; its answer adds nothing.
  // Screen's TERM alone may be tmux's: asked.
  return Quirks().may_ask && !screen_variable;
}

bool TerminalFamily::LineDrawingInUtf8() const {
  if (!answered || !TerminalQuirks::Of(answer).line_drawing_in_utf8) return false;
  // A multiplexer that answered draws the cells itself; a terminal only with none on the way.
  return IsMultiplexer(answer) || (multiplexer == Multiplexer::kNone && !gnu_screen_on_the_way);
}

bool TerminalFamily::TextKeptInLineDrawing() const {
  return LineDrawingInUtf8() && (answer == TerminalKind::kXterm || answer == TerminalKind::kTmux);
}

}  // namespace zentrel
