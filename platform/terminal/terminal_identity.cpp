/*
 * Settles which repeats the writer may send. The capabilities fix a ceiling; the terminal's
 * replies, version first and then attributes, pick a level that is cut to it. The version is only
 * held until the attributes reply decides.
 */
#include "platform/terminal/terminal_identity.h"

#include <algorithm>

namespace zentrel {

namespace {

// The kinds of terminal in the first parameter of secondary device attributes.
constexpr int kXtermKind = 41;
constexpr int kTmuxKind = 84;  // 'T'

}  // namespace

TerminalIdentity::TerminalIdentity(const TerminalCaps& caps) {
  const TerminalFamily& f = caps.family;
  if (!caps.rep || f.gnu_screen_on_the_way || f.InGnuScreen()) {
    ceiling_ = Repeats::kNone;
  } else if (f.InTmux()) {
    ceiling_ = Repeats::kOneByte;
  } else {
    ceiling_ = Repeats::kAny;
  }
}

std::string TerminalIdentity::Queries() const {
  // XTVERSION ("ESC [ > 0 q"), then secondary device attributes ("ESC [ > c").
  return ceiling_ == Repeats::kNone ? std::string() : std::string("\x1b[>0q\x1b[>c");
}

bool TerminalIdentity::Take(const TerminalReply& reply) {
  if (reply.kind == TerminalReply::Kind::kVersion) {
    version_ = reply.text;
    return false;
  }
  if (reply.kind != TerminalReply::Kind::kSecondaryAttributes) return false;
  const int kind = reply.parameters[0];
  Repeats shown = Repeats::kNone;
  // Both replies must agree: kind 41 without an XTerm( version gets kNone.
  if (version_.starts_with("XTerm(") && kind == kXtermKind) {
    shown = Repeats::kAny;
  } else if ((version_.empty() || version_.starts_with("tmux ")) && kind == kTmuxKind) {
    shown = Repeats::kOneByte;
  }
  // A later attributes reply must not be paired with this version.
  version_.clear();
  // Needs Repeats ordered from kNone up to kAny: kAny under a kOneByte ceiling gives kOneByte.
  const Repeats allowed = std::min(shown, ceiling_);
  const bool changed = allowed != allowed_;
  allowed_ = allowed;
  return changed;
}

}  // namespace zentrel
