#pragma once
#include <cstdint>
#include <string>

#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_reply.h"

namespace zentrel {

// Which characters the writer may repeat with rep ("x ESC [ 4 b" shows five x).
enum class Repeats : uint8_t {
  kNone,     // none: every character is written out
  kOneByte,  // characters sent as one byte (ASCII, and the line-drawing set's letters)
  kAny,      // any character, UTF-8 glyphs too
};

// What the terminal has shown of itself in its own replies, and so which characters may be
// repeated. Neither TERM nor the entry's rep is proof: tmux 3.3a repeats only characters of
// one byte and mosh 1.4 none at all, and both run under xterm's entry; an environment
// variable does not cross SSH. So the program asks the terminal at start-up (its version,
// then its secondary device attributes, which every terminal of this kind answers, in that
// order) and decides when the second answer comes:
//   "XTerm(379)" then 41;379;0     xterm: any character
//   "tmux 3.3a" then 84;0;0         tmux: one-byte characters
//   (no version) then 84;0;0        an older tmux: one-byte characters
//   anything else                   GNU screen (83), mosh (1;10;0), others: no repeats
// The entry must have rep, and tmux or GNU screen seen on the way (TMUX, STY, their TERM)
// caps what the answer allows. Until the answer comes nothing is repeated; an answer that
// never comes changes nothing, and one that comes late is used from then on.
class TerminalIdentity {
 public:
  explicit TerminalIdentity(const TerminalCaps& caps);

  // The queries to send with the start-up modes; "" where nothing could be repeated anyway.
  std::string Queries() const;
  // Takes one reply; answers true when what may be repeated changed with it.
  bool Take(const TerminalReply& reply);
  Repeats Allowed() const { return allowed_; }

 private:
  Repeats ceiling_ = Repeats::kNone;  // the most that any answer can allow here
  std::string version_;               // the version report of the answer under way
  Repeats allowed_ = Repeats::kNone;
};

}  // namespace zentrel
