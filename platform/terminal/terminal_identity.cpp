#include "platform/terminal/terminal_identity.h"

namespace zentrel {

namespace {

// The kinds of terminal in the first parameter of secondary device attributes.
constexpr int kXtermKind = 41;
constexpr int kGnuScreenKind = 83;  // 'S'
constexpr int kTmuxKind = 84;       // 'T'

}  // namespace

std::string TerminalIdentity::Queries(const TerminalCaps& caps) {
  const TerminalFamily& f = caps.family;
  // What an answer can change: which characters are repeated, whether erases keep the
  // colour, whether the mouse is used.
  const bool something_to_learn = caps.rep || caps.bce || caps.mouse;
  if (!f.MayAsk() || !something_to_learn) return {};
  // XTVERSION ("ESC [ > 0 q"), then secondary device attributes ("ESC [ > c").
  return "\x1b[>0q\x1b[>c";
}

std::optional<TerminalKind> TerminalIdentity::Take(const TerminalReply& reply) {
  if (reply.kind == TerminalReply::Kind::kVersion) {
    version_ = reply.text;
    return std::nullopt;
  }
  if (reply.kind != TerminalReply::Kind::kSecondaryAttributes) return std::nullopt;
  const int kind = reply.parameters[0];
  TerminalKind answer = TerminalKind::kOther;
  if (version_.starts_with("XTerm(") && kind == kXtermKind) {
    answer = TerminalKind::kXterm;
  } else if ((version_.empty() || version_.starts_with("tmux ")) && kind == kTmuxKind) {
    answer = TerminalKind::kTmux;
  } else if (kind == kGnuScreenKind) {
    answer = TerminalKind::kGnuScreen;
  }
  version_.clear();
  return answer;
}

}  // namespace zentrel
