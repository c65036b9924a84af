#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace zentrel {

// The system calls that change files during a save, and those of the editor's lock, behind
// one interface so that a test can make any one of them fail on real files. Each does what the call of its name does:
// failures answer -1 and leave the reason in errno.
class FileCalls {
 public:
  virtual ~FileCalls() = default;

  virtual int Open(const char* path, int flags, mode_t mode);
  // pwrite(2) at offset, or write(2) at the file position when offset is -1.
  virtual ssize_t Write(int fd, const void* data, std::size_t size, off_t offset);
  virtual ssize_t Read(int fd, void* data, std::size_t size, off_t offset);  // pread(2)
  virtual int Sync(int fd);                                 // fsync(2)
  virtual int SyncFileSystem(int fd);                       // syncfs(2)
  virtual int Truncate(int fd, off_t size);                 // ftruncate(2)
  virtual int ChangeOwner(int fd, uid_t uid, gid_t gid);    // fchown(2)
  virtual int ChangeMode(int fd, mode_t mode);              // fchmod(2)
  // Gives a file made without a name (O_TMPFILE) the name path; path must not exist.
  virtual int Link(int fd, const char* path);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual int Close(int fd);
  // The editor's advisory locks, taken without waiting: flock(2) LOCK_EX | LOCK_NB, and a
  // record lock of the whole file that belongs to the open file (fcntl(2) F_OFD_SETLK, of
  // type F_WRLCK or F_RDLCK), which network file systems keep where they refuse flock.
  virtual int Flock(int fd);
  virtual int RecordLock(int fd, short type);
  // The inode flags statx(2) reports of path (a link itself, not followed): STATX_ATTR_*
  // bits, only those the file system keeps.
  virtual int Attributes(const char* path, uint64_t& attributes);
};

// The calls of the running process.
FileCalls& RealFileCalls();

}  // namespace zentrel
