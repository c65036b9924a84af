#include "platform/terminal/terminal_identity.h"

#include <algorithm>
#include <string_view>

namespace zentrel {

namespace {

// The kinds of terminal in the first parameter of secondary device attributes.
constexpr int kXtermKind = 41;
constexpr int kGnuScreenKind = 83;  // 'S'
constexpr int kRxvtKind = 85;       // 'U', rxvt-unicode
constexpr int kTmuxKind = 84;       // 'T'
constexpr int kVt220Kind = 1;       // what Konsole, kitty and foot call themselves
constexpr int kVt525Kind = 65;      // VTE's, with its version (7006: 0.70.6) and 1
constexpr int kVt100Kind = 0;       // alacritty's, with its library's version and 1

// The terminals known by the name in their version report, with a vt220's attributes.
struct NamedKind {
  const char* name;
  TerminalKind kind;
};
constexpr NamedKind kNamedVt220s[] = {
    {"Konsole ", TerminalKind::kKonsole},  // "Konsole 22.12.3"
    {"kitty(", TerminalKind::kKitty},      // "kitty(0.26.5)"
    {"foot(", TerminalKind::kFoot},        // "foot(1.13.1)"
};

// The version in `text` from its first digit on, "22.12.3" as 221203: up to three numbers
// of at most two digits each, parted by dots; 0 where it has none.
uint32_t VersionIn(std::string_view text) {
  const std::size_t start = text.find_first_of("0123456789");
  if (start == std::string_view::npos) return 0;
  uint32_t version = 0;
  int parts = 0;
  std::size_t at = start;
  while (parts < 3) {
    uint32_t part = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits)
      part = std::min<uint32_t>(part * 10 + static_cast<uint32_t>(text[at] - '0'), 100);
    if (digits == 0 || part > 99) return 0;
    version = version * 100 + part;
    ++parts;
    if (at >= text.size() || text[at] != '.') break;
    ++at;
  }
  for (; parts < 3; ++parts) version *= 100;
  return version;
}

}  // namespace

std::string TerminalIdentity::Queries(const TerminalCaps& caps) {
  const TerminalFamily& f = caps.family;
  // What an answer can change: which characters are repeated, whether erases keep the
  // colour, whether the mouse is used, whether lines may come from the line-drawing set in
  // UTF-8; a multiplexer may repeat without the entry's rep.
  const bool multiplexer = f.multiplexer != TerminalFamily::Multiplexer::kNone;
  const bool line_drawing = caps.utf8 && (f.Xterm() || f.Rxvt() || multiplexer) && !caps.smacs.empty() &&
                            caps.AcsChar('q') != 0 && caps.AcsChar('x') != 0 && caps.AcsChar('a') != 0;
  const bool something_to_learn = caps.rep || caps.bce || caps.mouse || line_drawing || multiplexer;
  if (!f.MayAsk() || !something_to_learn) return {};
  // XTVERSION ("ESC [ > 0 q"), secondary device attributes ("ESC [ > c"), then primary
  // device attributes ("ESC [ c"), whose answer comes last.
  return "\x1b[>0q\x1b[>c\x1b[c";
}

std::optional<TerminalKind> TerminalIdentity::Take(const TerminalReply& reply) {
  if (reply.kind == TerminalReply::Kind::kVersion) {
    version_ = reply.text;
    return std::nullopt;
  }
  if (reply.kind == TerminalReply::Kind::kPrimaryAttributes) {
    // The last answer: whatever came before it was all there is.
    version_.clear();
    closed_ = true;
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
  } else if (version_.empty() && kind == kRxvtKind) {
    answer = TerminalKind::kRxvt;
  } else if (kind == kVt220Kind) {
    for (const NamedKind& named : kNamedVt220s) {
      if (version_.starts_with(named.name)) answer = named.kind;
    }
  } else if (version_.empty() && reply.count == 3 && reply.parameters[2] == 1 &&
             (kind == kVt525Kind || kind == kVt100Kind)) {
    answer = kind == kVt525Kind ? TerminalKind::kVte : TerminalKind::kAlacritty;
  }
  // Without a version report the second number of the attributes is the version.
  const uint32_t version = version_.empty() ? static_cast<uint32_t>(std::max(reply.parameters[1], 0))
                                            : VersionIn(version_);
  answered_version_ = answer == TerminalKind::kOther ? 0 : version;
  version_.clear();
  return answer;
}

}  // namespace zentrel
