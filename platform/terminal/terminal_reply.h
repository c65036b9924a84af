#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zentrel {

// A terminal's answer to one of the queries the program sends at start-up, read by the
// input decoder among the keys (it is never a key):
//   version report (XTVERSION)           ESC P > | XTerm(379) ESC \      text "XTerm(379)"
//   secondary device attributes (DA2)    ESC [ > 41 ; 379 ; 0 c          parameters 41, 379, 0
struct TerminalReply {
  enum class Kind : uint8_t { kNone, kVersion, kSecondaryAttributes };
  Kind kind = Kind::kNone;
  std::string text;          // kVersion: the terminal's name and version
  int parameters[3] = {};    // kSecondaryAttributes: the terminal's kind, version, options
  int count = 0;             // how many of the parameters it gave

  // The reply that `bytes`, a whole version report or device attributes reply, holds;
  // kNone for anything else.
  static TerminalReply Parse(std::string_view bytes);
};

}  // namespace zentrel
