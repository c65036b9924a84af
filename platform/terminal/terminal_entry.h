#pragma once
#include <vector>

#include "platform/terminal/terminal_caps.h"

struct term;  // terminfo's TERMINAL

namespace zentrel {

// A terminfo entry kept loaded after its other capabilities were read, for the key strings:
// the program starts without them (the terminal's answers are read without them) and takes
// them once its first frame is out or the first key comes. The entry is freed when its keys
// are taken or when this goes.
class TerminalEntry {
 public:
  TerminalEntry() = default;
  // `loaded` as setupterm made it; its F keys numbered as `numbering` says.
  TerminalEntry(struct term* loaded, TerminalFamily::FunctionKeys numbering);
  ~TerminalEntry();
  TerminalEntry(TerminalEntry&& other) noexcept;
  TerminalEntry& operator=(TerminalEntry&& other) noexcept;
  TerminalEntry(const TerminalEntry&) = delete;
  TerminalEntry& operator=(const TerminalEntry&) = delete;

  bool Loaded() const { return entry_ != nullptr; }
  // The key strings the entry names (kf1, kcuu1, kcbt, ...) with their keystrokes, in the
  // order of TerminfoKeys (a later one for the same bytes wins); the entry is freed. Empty
  // when none is loaded.
  std::vector<KeyString> TakeKeys();

 private:
  void Free();

  struct term* entry_ = nullptr;
  TerminalFamily::FunctionKeys numbering_ = TerminalFamily::FunctionKeys::kXterm;
};

}  // namespace zentrel
