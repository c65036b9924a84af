/*
 * Passes each call on to the kernel, mostly unchanged, so that errno reaches the caller as the
 * system set it. Only Open retries after a signal; callers of the others must handle EINTR
 * themselves. Link and Attributes do more than forward: one has a second way to its goal, the
 * other filters its answer.
 */
#include "platform/system/file_calls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace zentrel {

int FileCalls::Open(const char* path, int flags, mode_t mode) {
  int fd;
  do fd = open(path, flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t FileCalls::Write(int fd, const void* data, std::size_t size, off_t offset) {
  // Only pwrite leaves the file position alone, so calls with offset -1 append one after another.
  return offset < 0 ? write(fd, data, size) : pwrite(fd, data, size, offset);
}

ssize_t FileCalls::Read(int fd, void* data, std::size_t size, off_t offset) {
  return pread(fd, data, size, offset);
}

int FileCalls::Sync(int fd) { return fsync(fd); }
int FileCalls::SyncFileSystem(int fd) { return syncfs(fd); }
int FileCalls::Truncate(int fd, off_t size) { return ftruncate(fd, size); }
int FileCalls::ChangeOwner(int fd, uid_t uid, gid_t gid) { return fchown(fd, uid, gid); }
int FileCalls::ChangeMode(int fd, mode_t mode) { return fchmod(fd, mode); }

int FileCalls::Link(int fd, const char* path) {
  // Through /proc, as any user may; without /proc, only a process allowed to read any
  // file may link a descriptor straight.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return 0;
  // A missing /proc gives ENOENT; another error, such as EEXIST for a path already taken, is
  // final.
  if (errno != ENOENT) return -1;
  return linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH);
}

int FileCalls::Rename(const char* from, const char* to) { return rename(from, to); }
int FileCalls::Unlink(const char* path) { return unlink(path); }
int FileCalls::Close(int fd) { return close(fd); }

int FileCalls::Flock(int fd) { return flock(fd, LOCK_EX | LOCK_NB); }

int FileCalls::RecordLock(int fd, short type) {
  // The braces also zero l_pid, which F_OFD_SETLK requires, and l_start and l_len.
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;  // from 0 to the end, however long the file grows
  return fcntl(fd, F_OFD_SETLK, &lock);
}

int FileCalls::Attributes(const char* path, uint64_t& attributes) {
  struct statx st;
  if (statx(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW, 0, &st) != 0) return -1;
  attributes = st.stx_attributes & st.stx_attributes_mask;
  return 0;
}

FileCalls& RealFileCalls() {
  // Built on the first call and shared by all callers; it holds no state.
  static FileCalls calls;
  return calls;
}

}  // namespace zentrel
