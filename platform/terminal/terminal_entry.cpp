#include "platform/terminal/terminal_entry.h"

#include <curses.h>
#include <term.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/terminal/key_table.h"

namespace zentrel {

namespace {

bool Present(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1); }

// The entry's own extended strings whose names start with 'k', found by name through a
// small hash table: tigetstr compares a name the entry lacks with every extended name it has.
class ExtendedKeys {
 public:
  explicit ExtendedKeys(const TERMTYPE& type) {
    const int first = type.num_Strings - type.ext_Strings;
    char* const* names = type.ext_Names + type.ext_Booleans + type.ext_Numbers;
    std::size_t size = 16;
    while (size < 2u * type.ext_Strings) size *= 2;
    slots_.resize(size);
    for (int i = 0; i < type.ext_Strings; ++i) {
      const char* name = names[i];
      if (name == nullptr || name[0] != 'k') continue;
      Slot& slot = SlotFor(name);
      if (slot.name == nullptr) slot = {name, type.Strings[first + i]};  // the first of a name
    }
  }
  const char* Find(const char* name) const { return SlotFor(name).value; }

 private:
  struct Slot {
    const char* name = nullptr;
    const char* value = nullptr;
  };
  Slot& SlotFor(const char* name) const {
    uint32_t hash = 2166136261u;
    for (const char* p = name; *p != '\0'; ++p) hash = (hash ^ static_cast<uint8_t>(*p)) * 16777619u;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.name == nullptr || std::strcmp(slot.name, name) == 0) return slot;
    }
  }
  mutable std::vector<Slot> slots_;
};

}  // namespace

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
  const ExtendedKeys extended(entry_->type);
  const std::vector<TerminfoKey>& table = TerminfoKeys(numbering_);
  keys.reserve(table.size());
  for (const TerminfoKey& key : table) {
    const char* bytes = key.extended ? extended.Find(key.capname) : tigetstr(const_cast<char*>(key.capname));
    if (Present(bytes) && *bytes != '\0') keys.push_back({bytes, key.key});
  }
  set_curterm(previous == entry_ ? nullptr : previous);
  Free();
  return keys;
}

}  // namespace zentrel
