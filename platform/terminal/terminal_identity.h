#pragma once
#include <optional>
#include <string>

#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_quirks.h"
#include "platform/terminal/terminal_reply.h"

namespace zentrel {

// Who the terminal says it is, from its own replies. Neither TERM nor the entry is proof:
// tmux 3.3a repeats only characters of one byte and mosh 1.4 none at all, and both run
// under xterm's entry; GNU screen is often set up to call itself xterm-256color, and an
// environment variable does not cross SSH or sudo. So the program asks the terminal at
// start-up (its version, then its secondary device attributes, which every terminal of
// this kind answers, in that order) and knows it when the second answer comes; it asks
// for the primary device attributes last, which every terminal answers, and in order, so
// that answer closes the others (the first frame waits for it, briefly):
//   "XTerm(379)" then 41;379;0     xterm
//   "tmux 3.3a" then 84;0;0         tmux
//   (no version) then 84;0;0        an older tmux
//   83;40900;0                      GNU screen
//   (no version) then 85;95;0       rxvt-unicode
//   "Konsole 22.12.3" then 1;115;0  Konsole
//   "kitty(0.26.5)" then 1;4000;26  kitty
//   "foot(1.13.1)" then 1;011301;0  foot
//   (no version) then 65;7006;1     VTE 0.70.6
//   (no version) then 0;1700;1      alacritty, where TERM names it (PuTTY and Windows
//                                   Terminal call themselves 0 too)
//   anything else                   another (mosh 1;10;0)
// TerminalFamily takes the answer and says what follows from it. Until the answer comes the
// family is as TERM and the environment say; an answer that never comes changes nothing.
class TerminalIdentity {
 public:
  // The queries to send with the start-up modes; "" where no answer could change anything
  // or the terminal is not to be asked.
  static std::string Queries(const TerminalCaps& caps);
  // Takes one reply; answers the kind of terminal once the reply completes an answer.
  std::optional<TerminalKind> Take(const TerminalReply& reply);
  // The closing answer has come.
  bool Closed() const { return closed_; }
  // The version of the last answer, as major x 10000 + minor x 100 + patch ("Konsole
  // 22.12.3" is 221203); 0 where it gave none.
  uint32_t Version() const { return answered_version_; }

 private:
  std::string version_;  // the version report of the answer under way
  uint32_t answered_version_ = 0;
  bool closed_ = false;
};

}  // namespace zentrel
