#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zentrel {

// A terminal's answer to one of the queries the program sends at start-up, read by the
// input decoder among the keys (it is never a key):
//   version report (XTVERSION)           ESC P > | XTerm(379) ESC \      text "XTerm(379)"
//   secondary device attributes (DA2)    ESC [ > 41 ; 379 ; 0 c          parameters 41, 379, 0
//   primary device attributes (DA1)      ESC [ ? 64 ; 1 ; 2 c             parameters 64, 1, 2
//   a setting (DECRQSS), here the cursor  ESC P 1 $ r 2 SP q ESC \\         text "2 q"
// Every terminal of this kind answers the primary attributes, and answers in the order it
// was asked, so that answer, asked last, closes the others.
struct TerminalReply {
  enum class Kind : uint8_t { kNone, kVersion, kSecondaryAttributes, kPrimaryAttributes, kSetting };
  Kind kind = Kind::kNone;
  std::string text;          // kVersion: the terminal's name and version; kSetting: the setting
  int parameters[3] = {};    // device attributes: the first three numbers (DA2: kind, version, options)
  int count = 0;             // how many of the parameters it gave

  // The reply that `bytes`, a whole version report or device attributes reply (of either kind), holds;
  // kNone for anything else.
  static TerminalReply Parse(std::string_view bytes);
};

}  // namespace zentrel
