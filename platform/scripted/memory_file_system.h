#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/system/file_system.h"

namespace zentrel {

// Files kept in memory, for tests: their bytes can be set and read back, a file can be
// made read-only, and the next operation of a kind can be made to fail.
class MemoryFileSystem : public FileSystem {
 public:
  enum class Op { kOpen, kCreate, kRead, kWrite, kClose };

  std::map<std::string, std::vector<uint8_t>> files;
  std::set<std::string> read_only;

  bool Exists(const std::string& name) const { return files.count(name) != 0; }
  // The next operation of this kind answers error instead of working.
  void FailNext(Op op, int error) { failures_[op] = error; }
  // Operations done so far, as "open NAME", "create NAME", "read", "write", "close".
  const std::vector<std::string>& Log() const { return log_; }

  int OpenExisting(const std::string& name, Handle& handle) override;
  int Create(const std::string& name, Handle& handle) override;
  int Read(Handle handle, uint8_t* data, std::size_t size) override;
  int Write(Handle handle, const uint8_t* data, std::size_t size) override;
  int Close(Handle handle) override;

 private:
  struct Open {
    std::string name;
    bool created = false;
    std::vector<uint8_t> pending;  // what a created file will hold when closed
    std::size_t position = 0;
  };
  int Failure(Op op);
  std::map<Op, int> failures_;
  std::map<Handle, Open> open_;
  Handle next_handle_ = 3;
  std::vector<std::string> log_;
};

}  // namespace zentrel
