#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/system/file_system.h"

namespace zentrel {

// Files kept in memory, for tests: their bytes can be set and read back, a file can be
// made read-only or unreadable, a name can stand for something that is not a plain file,
// the directory can refuse new files, another program can hold a name's lock, and the
// next operation of a kind can be made to fail.
class MemoryFileSystem : public FileSystem {
 public:
  enum class Op { kOpen, kCreate, kRead, kWrite, kClose };

  std::map<std::string, std::vector<uint8_t>> files;
  std::set<std::string> read_only;    // may be read, not written
  std::set<std::string> unreadable;   // may not be read (written only if not read-only too)
  std::map<std::string, Kind> special;  // a directory, pipe or device of that name
  bool directory_read_only = false;   // no new file can be made
  std::set<std::string> locked_elsewhere;  // another running program holds the lock

  bool Exists(const std::string& name) const { return files.count(name) != 0; }
  // The next operation of this kind answers error instead of working.
  void FailNext(Op op, int error) { failures_[op] = error; }
  // Operations done so far, as "examine NAME", "open NAME", "create NAME", "read",
  // "write", "close", "lock NAME".
  const std::vector<std::string>& Log() const { return log_; }
  bool Locked() const { return !held_.empty(); }

  Facts Examine(const std::string& name) override;
  int OpenExisting(const std::string& name, Handle& handle) override;
  int Create(const std::string& name, Handle& handle) override;
  int Read(Handle handle, uint8_t* data, std::size_t size) override;
  int Write(Handle handle, const uint8_t* data, std::size_t size) override;
  int Close(Handle handle) override;
  LockState Lock(const std::string& name) override;
  void Unlock() override { held_.clear(); }

 private:
  struct Open {
    std::string name;
    bool created = false;
    std::vector<uint8_t> pending;  // what a created file will hold when closed
    std::size_t position = 0;
    bool failed = false;  // a write failed: closing replaces nothing
  };
  int Failure(Op op);
  std::map<Op, int> failures_;
  std::map<Handle, Open> open_;
  Handle next_handle_ = 3;
  std::vector<std::string> log_;
  std::string held_;
};

}  // namespace zentrel
