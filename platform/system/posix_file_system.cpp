#include "platform/system/posix_file_system.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <vector>

namespace zentrel {
namespace {

constexpr int kMaxLinkHops = 40;

// "dir/sub/NAME" -> "dir/sub/"; "NAME" -> "".
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links from name to the file they end at (which may not exist yet).
int ResolveLinks(const std::string& name, std::string& resolved) {
  std::string path = name;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      break;  // a new file, made where the last link points
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (hops == kMaxLinkHops) return ELOOP;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size() - 1);
    if (n < 0) return errno;
    const std::string link(buffer.data(), static_cast<std::size_t>(n));
    path = (!link.empty() && link[0] == '/') ? link : DirectoryOf(path) + link;
  }
  resolved = path;
  return 0;
}

int FsyncRetrying(int fd) {
  while (fsync(fd) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Flushes the directory entry of a rename to disk. File systems that cannot sync a
// directory answer EINVAL; there is nothing more to do for them.
int SyncDirectory(const std::string& directory) {
  const int fd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = FsyncRetrying(fd);
  if (error == EINVAL) error = 0;
  close(fd);
  return error;
}

// The six characters mkstemp puts in place of "XXXXXX".
bool IsTemporarySuffix(const char* suffix) {
  for (int i = 0; i < 6; ++i) {
    const char c = suffix[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return suffix[6] == '\0';
}

bool Earlier(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// A save that was killed (SIGKILL, a power cut) between making its temporary file and the
// rename leaves ".NAME.XXXXXX" behind, and nothing can remove it at that moment. The next
// save removes such leftovers: our own plain files of exactly that pattern, last changed
// before this program started, that no live save holds locked (a save locks its temporary
// file until it is renamed or removed, and the lock dies with its process).
void RemoveStaleTemporaries(const std::string& directory, const std::string& base,
                            const timespec& started) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return;
  const std::string prefix = "." + base + ".";
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0 ||
        !IsTemporarySuffix(entry->d_name + prefix.size()))
      continue;
    const std::string path = directory + entry->d_name;
    // Looked at before it is opened: a device or pipe of that name is not touched.
    struct stat named;
    if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != geteuid() ||
        !Earlier(named.st_mtim, started))
      continue;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    if (fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

PosixFileSystem::PosixFileSystem() { clock_gettime(CLOCK_REALTIME, &started_); }

PosixFileSystem::~PosixFileSystem() {
  for (auto& [handle, file] : open_) {
    if (file.created)
      Discard(handle, file);
    else
      close(handle);
  }
}

int PosixFileSystem::OpenExisting(const std::string& name, Handle& handle) {
  const int fd = open(name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno;
  handle = fd;
  open_[fd] = OpenFile{};
  return 0;
}

int PosixFileSystem::Create(const std::string& name, Handle& handle) {
  OpenFile file;
  file.created = true;
  if (int e = ResolveLinks(name, file.target)) return e;

  struct stat st;
  if (stat(file.target.c_str(), &st) == 0) {
    // Only a plain file is replaced: a directory, device or pipe of that name stays.
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    if (access(file.target.c_str(), W_OK) != 0) return errno;
    file.target_existed = true;
    file.mode = st.st_mode & 07777;
    file.uid = st.st_uid;
    file.gid = st.st_gid;
  } else if (errno != ENOENT) {
    return errno;
  } else {
    file.mode = NewFileMode();
  }

  RemoveStaleTemporaries(DirectoryOf(file.target), BaseOf(file.target), started_);
  std::string pattern = DirectoryOf(file.target) + "." + BaseOf(file.target) + ".XXXXXX";
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  // Held until the file is renamed or removed: a later save sees that this one is alive.
  (void)flock(fd, LOCK_EX | LOCK_NB);
  file.temporary = pattern;
  handle = fd;
  open_[fd] = std::move(file);
  return 0;
}

int PosixFileSystem::Read(Handle handle, uint8_t* data, std::size_t size) {
  if (open_.count(handle) == 0) return EBADF;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(handle, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return kShortRead;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int PosixFileSystem::Write(Handle handle, const uint8_t* data, std::size_t size) {
  auto it = open_.find(handle);
  if (it == open_.end()) return EBADF;
  OpenFile& file = it->second;
  if (file.failed) return file.failed;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(handle, data + done, size - done);
    int error = 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
    } else if (n == 0) {
      error = EIO;
    }
    if (error) {
      // The program stops on a failed write without closing: take the temporary away now.
      if (file.created) {
        file.failed = error;
        unlink(file.temporary.c_str());
        file.temporary.clear();
      }
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int PosixFileSystem::Close(Handle handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return EBADF;
  OpenFile file = std::move(it->second);
  open_.erase(it);
  if (!file.created) {
    // On Linux the descriptor is gone even when close is interrupted.
    if (close(handle) != 0 && errno != EINTR) return errno;
    return 0;
  }
  if (file.failed) {
    Discard(handle, file);
    return file.failed;
  }
  return FinishSave(handle, file);
}

int PosixFileSystem::FinishSave(Handle handle, OpenFile& file) {
  int error = 0;
  // Keep the owner when someone else's file is saved; a plain user may not, and that is
  // no reason to fail.
  if (file.target_existed && (file.uid != geteuid() || file.gid != getegid()))
    (void)!fchown(handle, file.uid, file.gid);
  if (fchmod(handle, file.mode) != 0) error = errno;
  if (!error) error = FsyncRetrying(handle);
  const int close_error = (close(handle) != 0 && errno != EINTR) ? errno : 0;
  if (!error) error = close_error;
  if (error) {
    unlink(file.temporary.c_str());
    return error;
  }
  if (rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    error = errno;
    unlink(file.temporary.c_str());
    return error;
  }
  return SyncDirectory(DirectoryOf(file.target));
}

void PosixFileSystem::Discard(Handle handle, OpenFile& file) {
  close(handle);
  if (!file.temporary.empty()) unlink(file.temporary.c_str());
  file.temporary.clear();
}

}  // namespace zentrel
