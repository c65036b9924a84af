/*
 * Recognises a whole reply by its first and last bytes, then copies out its text or reads its
 * numbers; kind stays kNone until the form is accepted.
 */
#include "platform/terminal/terminal_reply.h"

#include <algorithm>

namespace zentrel {

TerminalReply TerminalReply::Parse(std::string_view bytes) {
  TerminalReply reply;
  if (bytes.starts_with("\x1bP>|") && bytes.ends_with("\x1b\\")) {
    reply.kind = Kind::kVersion;
    reply.text = std::string(bytes.substr(4, bytes.size() - 6));
    return reply;
  }
  if (bytes.starts_with("\x1bP1$r") && bytes.ends_with("\x1b\\")) {
    reply.kind = Kind::kSetting;
    reply.text = std::string(bytes.substr(5, bytes.size() - 7));
    return reply;
  }
  const bool primary = bytes.starts_with("\x1b[?");
  if (!(primary || bytes.starts_with("\x1b[>")) || !bytes.ends_with("c")) return reply;
  // "41;379;0": numbers split at the semicolons; an empty one is 0.
  bool digits = false;
  for (const char b : bytes.substr(3, bytes.size() - 4)) {
    if (b >= '0' && b <= '9') {
      if (reply.count == 0) reply.count = 1;
      // From the fourth number on the index stays 2, in bounds; those digits are checked but not
      // stored.
      int& value = reply.parameters[std::min(reply.count, 3) - 1];
      // Capping at every digit keeps the product under 1000000, so a long number cannot overflow.
      if (reply.count <= 3) value = std::min(value * 10 + (b - '0'), 99999);
      digits = true;
    } else if (b == ';') {
      if (reply.count == 0) reply.count = 1;
      ++reply.count;
    } else {
      // Parameters may be partly filled here, so kind alone tells whether they count.
      return reply;
    }
  }
  if (!digits) return reply;
  reply.count = std::min(reply.count, 3);
  reply.kind = primary ? Kind::kPrimaryAttributes : Kind::kSecondaryAttributes;
  return reply;
}

}  // namespace zentrel
