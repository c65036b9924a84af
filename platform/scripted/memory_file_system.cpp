#include "platform/scripted/memory_file_system.h"

#include <algorithm>
#include <cerrno>

namespace zentrel {

int MemoryFileSystem::Failure(Op op) {
  auto it = failures_.find(op);
  if (it == failures_.end()) return 0;
  const int error = it->second;
  failures_.erase(it);
  return error;
}

int MemoryFileSystem::OpenExisting(const std::string& name, Handle& handle) {
  log_.push_back("open " + name);
  if (int e = Failure(Op::kOpen)) return e;
  if (!Exists(name)) return ENOENT;
  if (read_only.count(name)) return EACCES;
  handle = next_handle_++;
  open_[handle] = Open{name, false, {}, 0};
  return 0;
}

int MemoryFileSystem::Create(const std::string& name, Handle& handle) {
  log_.push_back("create " + name);
  if (int e = Failure(Op::kCreate)) return e;
  if (read_only.count(name)) return EACCES;
  handle = next_handle_++;
  open_[handle] = Open{name, true, {}, 0};
  return 0;
}

int MemoryFileSystem::Read(Handle handle, uint8_t* data, std::size_t size) {
  log_.push_back("read");
  if (int e = Failure(Op::kRead)) return e;
  auto it = open_.find(handle);
  if (it == open_.end()) return EBADF;
  Open& f = it->second;
  const std::vector<uint8_t>& bytes = f.created ? f.pending : files[f.name];
  if (f.position + size > bytes.size()) return kShortRead;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(f.position), size, data);
  f.position += size;
  return 0;
}

int MemoryFileSystem::Write(Handle handle, const uint8_t* data, std::size_t size) {
  log_.push_back("write");
  if (int e = Failure(Op::kWrite)) return e;
  auto it = open_.find(handle);
  if (it == open_.end()) return EBADF;
  Open& f = it->second;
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
  open_.erase(it);
  if (int e = Failure(Op::kClose)) return e;  // a created file that fails to close replaces nothing
  if (f.created) files[f.name] = std::move(f.pending);
  return 0;
}

}  // namespace zentrel
