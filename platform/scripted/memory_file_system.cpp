/*
 * Plays the file services from maps in memory, with failures on demand. OpenExisting and Create
 * hand out a handle to an Open record; Read and Write work through its position, and Close moves a
 * save's pending bytes into files. Until that move, Examine and other readers see the old content.
 * The logged operations note themselves before any check, so refused calls appear in the log too.
 */
#include "platform/scripted/memory_file_system.h"

#include <algorithm>
#include <cerrno>

namespace zentrel {

// A planted failure is used up by the first operation that asks for it, so a retry goes through.
// Only one per kind can wait: planting another replaces it.
int MemoryFileSystem::Failure(Op op) {
  auto it = failures_.find(op);
  if (it == failures_.end()) return 0;
  const int error = it->second;
  failures_.erase(it);
  return error;
}

FileSystem::Facts MemoryFileSystem::Examine(const std::string& name) {
  log_.push_back("examine " + name);
  Facts facts;
  // Looked up before files, so a name present in both counts as special.
  if (auto it = special.find(name); it != special.end()) {
    facts.kind = it->second;
    const int error = facts.kind == Kind::kDirectory ? EISDIR : EINVAL;
    facts.read_error = facts.write_error = error;
    return facts;
  }
  auto it = files.find(name);
  if (it == files.end()) {
    facts.kind = Kind::kMissing;
    facts.read_error = ENOENT;
    facts.write_error = directory_read_only ? EACCES : 0;
    return facts;
  }
  facts.kind = Kind::kRegular;
  facts.size = it->second.size();
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : it->second) h = (h ^ b) * 1099511628211ull;
  facts.stamp = h ^ facts.size;
  facts.read_error = unreadable.count(name) ? EACCES : 0;
  facts.write_error = read_only.count(name) ? EACCES : 0;
  return facts;
}

int MemoryFileSystem::OpenExisting(const std::string& name, Handle& handle) {
  log_.push_back("open " + name);
  if (int e = Failure(Op::kOpen)) return e;
  if (auto it = special.find(name); it != special.end()) return it->second == Kind::kDirectory ? EISDIR : EINVAL;
  if (!Exists(name)) return ENOENT;
  if (unreadable.count(name)) return EACCES;
  // Handles count up and are not reused, so a closed one keeps answering EBADF.
  handle = next_handle_++;
  open_[handle] = Open{name, false, {}, 0, false};
  return 0;
}

int MemoryFileSystem::Create(const std::string& name, Handle& handle) {
  log_.push_back("create " + name);
  if (int e = Failure(Op::kCreate)) return e;
  if (auto it = special.find(name); it != special.end()) return it->second == Kind::kDirectory ? EISDIR : EINVAL;
  if (read_only.count(name)) return EACCES;
  if (!Exists(name) && directory_read_only) return EACCES;
  handle = next_handle_++;
  open_[handle] = Open{name, true, {}, 0, false};
  return 0;
}

int MemoryFileSystem::Read(Handle handle, uint8_t* data, std::size_t size) {
  log_.push_back("read");
  if (int e = Failure(Op::kRead)) return e;
  auto it = open_.find(handle);
  if (it == open_.end()) return EBADF;
  Open& f = it->second;
  // A save reads back its own pending bytes, not the content it is about to replace.
  const std::vector<uint8_t>& bytes = f.created ? f.pending : files[f.name];
  // All or nothing: with 10 bytes, position 8 and size 4, 12 > 10 answers kShortRead, copies
  // nothing and leaves the position at 8.
  if (f.position + size > bytes.size()) return kShortRead;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(f.position), size, data);
  f.position += size;
  return 0;
}

int MemoryFileSystem::Write(Handle handle, const uint8_t* data, std::size_t size) {
  log_.push_back("write");
  auto it = open_.find(handle);
  if (it == open_.end()) return EBADF;
  Open& f = it->second;
  // Asked only after the handle is found, so a write to an unknown handle does not use up the
  // planted failure.
  if (int e = Failure(Op::kWrite)) {
    f.failed = true;
    return e;
  }
  std::vector<uint8_t>& bytes = f.created ? f.pending : files[f.name];
  if (bytes.size() < f.position + size) bytes.resize(f.position + size);
  std::copy_n(data, size, bytes.begin() + static_cast<std::ptrdiff_t>(f.position));
  f.position += size;
  return 0;
}

int MemoryFileSystem::Close(Handle handle) {
  log_.push_back("close");
  auto it = open_.find(handle);
  if (it == open_.end()) return EBADF;
  Open f = std::move(it->second);
  // Removed before the failure checks: the handle is gone even when Close answers an error.
  open_.erase(it);
  if (int e = Failure(Op::kClose)) return e;  // a created file that fails to close replaces nothing
  // The answer is EIO whatever number the failed write gave, and the pending bytes are dropped.
  if (f.failed) return EIO;
  if (f.created) files[f.name] = std::move(f.pending);
  return 0;
}

FileSystem::LockState MemoryFileSystem::Lock(const std::string& name) {
  log_.push_back("lock " + name);
  // The old lock goes first, so a refused Lock leaves nothing held.
  held_.clear();
  if (locked_elsewhere.count(name)) return LockState::kHeldElsewhere;
  held_ = name;
  return LockState::kHeld;
}

}  // namespace zentrel
