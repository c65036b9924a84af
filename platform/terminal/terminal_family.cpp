#include "platform/terminal/terminal_family.h"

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

TerminalFamily::Emulator EmulatorOf(std::string_view term) {
  using Emulator = TerminalFamily::Emulator;
  for (std::string_view xterm : {"xterm", "vte", "gnome", "konsole", "alacritty", "foot", "kitty"}) {
    if (StartsWith(term, xterm)) return Emulator::kXterm;
  }
  if (StartsWith(term, "rxvt")) return Emulator::kRxvt;
  if (term == "linux" || StartsWith(term, "linux-")) return Emulator::kLinuxConsole;
  if (StartsWith(term, "tmux")) return Emulator::kTmux;
  if (StartsWith(term, "screen")) return Emulator::kGnuScreen;
  return Emulator::kOther;
}

}  // namespace

TerminalEnvironment TerminalEnvironment::OfProcess() {
  TerminalEnvironment e;
  e.tmux = Set("TMUX");
  e.gnu_screen = Set("STY");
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
  if (f.Rxvt() || f.LinuxConsole()) f.function_keys = FunctionKeys::kVt220;
  return f;
}

void TerminalFamily::TakeFunctionKeysFrom(std::string_view kf13) {
  if (kf13.empty()) return;
  function_keys = kf13 == "\x1b[25~" ? FunctionKeys::kVt220 : FunctionKeys::kXterm;
}

bool TerminalFamily::ReportsMouse() const {
  return entry_mouse || emulator != Emulator::kOther || multiplexer != Multiplexer::kNone;
}

bool TerminalFamily::UsesMouse() const { return ReportsMouse() && !gnu_screen_on_the_way; }

bool TerminalFamily::SetsCursorStyle() const {
  return Xterm() || Rxvt() || emulator == Emulator::kTmux || emulator == Emulator::kGnuScreen ||
         multiplexer != Multiplexer::kNone;
}

}  // namespace zentrel
