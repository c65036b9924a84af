#include "platform/terminal/terminal_entry.h"

#include <curses.h>
#include <term.h>

#include <utility>

#include "platform/terminal/key_table.h"

namespace zentrel {

TerminalEntry::TerminalEntry(struct term* loaded, TerminalFamily::FunctionKeys numbering)
    : entry_(loaded), numbering_(numbering) {}

TerminalEntry::~TerminalEntry() { Free(); }

TerminalEntry::TerminalEntry(TerminalEntry&& other) noexcept
    : entry_(std::exchange(other.entry_, nullptr)), numbering_(other.numbering_) {}

TerminalEntry& TerminalEntry::operator=(TerminalEntry&& other) noexcept {
  if (this != &other) {
    Free();
    entry_ = std::exchange(other.entry_, nullptr);
    numbering_ = other.numbering_;
  }
  return *this;
}

void TerminalEntry::Free() {
  if (entry_ == nullptr) return;
  // del_curterm forgets the entry as the current one too, where it still is.
  del_curterm(std::exchange(entry_, nullptr));
}

std::vector<KeyString> TerminalEntry::TakeKeys() {
  std::vector<KeyString> keys;
  if (entry_ == nullptr) return keys;
  // tigetstr reads the current entry; another may have been set up since this one.
  TERMINAL* const previous = set_curterm(entry_);
  for (const TerminfoKey& key : TerminfoKeys(numbering_)) {
    const char* bytes = tigetstr(const_cast<char*>(key.capname));
    if (bytes != nullptr && bytes != reinterpret_cast<const char*>(-1) && *bytes != '\0')
      keys.push_back({bytes, key.key});
  }
  set_curterm(previous == entry_ ? nullptr : previous);
  Free();
  return keys;
}

}  // namespace zentrel
