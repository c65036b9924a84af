#include "platform/system/posix_file_system.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace zentrel {
namespace {

constexpr int kMaxLinkHops = 40;
// Of the old file, kept while it is written in place to put back if a step fails. The
// record is 290 bytes; a longer file loses only what lies past this if all goes wrong.
constexpr std::size_t kKeptBytes = 64 * 1024;
constexpr char kTemporaryTag[] = ".zentrel-setup-save-";

// "dir/sub/NAME" -> "dir/sub/"; "NAME" -> "".
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* DirectoryName(const std::string& directory) {
  return directory.empty() ? "." : directory.c_str();
}

// A symbolic link that is not followed.
struct ForeignLink {
  std::string path;    // the link
  std::string target;  // what it says
  uid_t owner = 0;
};

// Follows symbolic links from name to the file they end at (which may not exist yet). A
// link is followed only when it belongs to this process's user or to the owner of the
// directory it is in, as the kernel does in shared sticky directories; any other stops
// the walk with EPERM and is told in `foreign`.
int ResolveLinks(const std::string& name, std::string& resolved, ForeignLink* foreign = nullptr) {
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
    if (st.st_uid != geteuid()) {
      struct stat directory;
      if (stat(DirectoryName(DirectoryOf(path)), &directory) != 0 || directory.st_uid != st.st_uid) {
        if (foreign) *foreign = {path, link, st.st_uid};
        return EPERM;
      }
    }
    path = (!link.empty() && link[0] == '/') ? link : DirectoryOf(path) + link;
  }
  resolved = path;
  return 0;
}

// "mallory", or "uid 1234" for a user without a name.
std::string UserName(uid_t uid) {
  std::vector<char> buffer(16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return found->pw_name;
  return "uid " + std::to_string(uid);
}

// A name as a report may show it: control bytes become '?'.
std::string Shown(const std::string& text) {
  std::string shown = text;
  for (char& c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || (byte >= 0x7F && byte <= 0x9F)) c = '?';
  }
  return shown;
}

// Permission as this process has it (its effective user and groups).
int AccessError(const char* path, int how) {
  return faccessat(AT_FDCWD, path, how, AT_EACCESS) == 0 ? 0 : errno;
}

uint64_t StampOf(const struct stat& st) {
  uint64_t h = 1469598103934665603ull;
  for (uint64_t v : {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                     static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_mtim.tv_sec),
                     static_cast<uint64_t>(st.st_mtim.tv_nsec)}) {
    h ^= v;
    h *= 1099511628211ull;
  }
  return h;
}

// Extended attributes that a new file would not have: ACLs and user attributes. Security
// labels are left out: a new file gets its label from the system's policy, as any file a
// program writes does.
bool HasAttributesToKeep(const std::string& path) {
  const ssize_t size = llistxattr(path.c_str(), nullptr, 0);
  if (size <= 0) return false;
  std::vector<char> names(static_cast<std::size_t>(size));
  const ssize_t n = llistxattr(path.c_str(), names.data(), names.size());
  if (n < 0) return errno == ERANGE;  // more of them meanwhile: keep them
  for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
    const char* attribute = names.data() + at;
    if (std::strncmp(attribute, "security.", 9) != 0) return true;
    at += std::strlen(attribute) + 1;
  }
  return false;
}

bool AllDigits(const char* s) {
  if (*s == '\0') return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

}  // namespace

PosixFileSystem::PosixFileSystem(FileCalls& calls) : calls_(calls) {}

PosixFileSystem::~PosixFileSystem() {
  for (auto& [handle, file] : open_) {
    if (file.way == Way::kReplace) {
      Discard(file);
      continue;
    }
    if (file.way == Way::kInPlace && !file.failed && !file.data.empty()) PutOldBack(file);
    calls_.Close(file.fd);
  }
  Unlock();
}

std::string PosixFileSystem::TemporaryPrefix(const std::string& target) {
  return DirectoryOf(target) + "." + BaseOf(target) + kTemporaryTag;
}

uint64_t PosixFileSystem::WriteBlockingFlags(const std::string& path) {
  uint64_t attributes = 0;
  if (calls_.Attributes(path.c_str(), attributes) != 0) return 0;
  return attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE);
}

FileSystem::Facts PosixFileSystem::Examine(const std::string& name) {
  Facts facts;
  std::string resolved;
  ForeignLink foreign;
  const int resolve_error = ResolveLinks(name, resolved, &foreign);
  if (resolve_error == EPERM && !foreign.path.empty()) {
    facts.kind = Kind::kForeignLink;
    facts.error = facts.read_error = facts.write_error = EPERM;
    facts.link = foreign.path;
    facts.link_target = foreign.target;
    facts.link_owner = UserName(foreign.owner);
    return facts;
  }
  struct stat st;
  if (stat(name.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      facts.kind = Kind::kUnknown;
      facts.error = facts.read_error = facts.write_error = errno;
      return facts;
    }
    facts.kind = Kind::kMissing;
    facts.read_error = ENOENT;
    if (resolve_error)
      facts.write_error = resolve_error;
    else
      facts.write_error = AccessError(DirectoryName(DirectoryOf(resolved)), W_OK | X_OK);
    return facts;
  }
  if (S_ISDIR(st.st_mode)) {
    facts.kind = Kind::kDirectory;
    facts.read_error = facts.write_error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    facts.kind = Kind::kOther;
    facts.read_error = facts.write_error = EINVAL;
  } else {
    facts.kind = Kind::kRegular;
    facts.size = static_cast<uint64_t>(st.st_size);
    facts.stamp = StampOf(st);
    facts.read_error = AccessError(name.c_str(), R_OK);
    facts.write_error = AccessError(name.c_str(), W_OK);
    if (!facts.write_error && WriteBlockingFlags(resolved.empty() ? name : resolved)) facts.write_error = EPERM;
  }
  return facts;
}

int PosixFileSystem::OpenExisting(const std::string& name, Handle& handle) {
  // Looked at before it is opened: opening a pipe waits for a writer, opening a device may
  // do anything.
  std::string target;
  if (int e = ResolveLinks(name, target)) return e;
  struct stat st;
  if (stat(target.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  const int fd = calls_.Open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return errno;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // swapped in the meantime
    calls_.Close(fd);
    return EINVAL;
  }
  OpenFile file;
  file.fd = fd;
  handle = fd;
  open_[fd] = std::move(file);
  return 0;
}

int PosixFileSystem::Create(const std::string& name, Handle& handle) {
  failed_step_.clear();
  OpenFile file;
  ForeignLink foreign;
  if (int e = ResolveLinks(name, file.target, &foreign)) {
    if (!foreign.path.empty())
      failed_step_ = "following " + Shown(foreign.path) + ", a link of " + UserName(foreign.owner) + " to " +
                     Shown(foreign.target);
    return e;
  }

  // Not followed: the target was resolved, a link swapped in since is not a plain file.
  struct stat st;
  if (lstat(file.target.c_str(), &st) == 0) {
    // Only a plain file is saved: a directory, device or pipe of that name stays.
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    if (int e = AccessError(file.target.c_str(), W_OK)) return e;
    file.target_existed = true;
    file.mode = st.st_mode & 07777;
    file.uid = st.st_uid;
    file.gid = st.st_gid;
    file.old_size = st.st_size;
  } else if (errno != ENOENT) {
    return errno;
  }

  // Flags that keep a file from being replaced or written at its start: such a file is
  // left as it is, whatever the permission bits say.
  if (const uint64_t flags = file.target_existed ? WriteBlockingFlags(file.target) : 0) {
    failed_step_ = std::string("replacing the ") + ((flags & STATX_ATTR_IMMUTABLE) ? "immutable " : "append-only ") +
                   Shown(file.target);
    return EPERM;
  }
  // An append-only directory takes new names but keeps them: a temporary name there could
  // never be renamed or removed, so an old file is written in place at once.
  uint64_t directory_attributes = 0;
  file.directory_append_only = calls_.Attributes(DirectoryName(DirectoryOf(file.target)), directory_attributes) == 0 &&
                               (directory_attributes & STATX_ATTR_APPEND);

  RemoveStaleTemporaries(file.target);
  int error = 0;
  if (file.target_existed && file.directory_append_only) {
    error = StartInPlace(file);
  } else if (!file.target_existed) {
    error = StartReplacing(file, false);
  } else if (st.st_nlink != 1 || HasAttributesToKeep(file.target) || StartReplacing(file, false) != 0) {
    error = StartInPlace(file);
  }
  if (error) return error;
  last_way_ = file.way;
  handle = file.fd;
  open_[file.fd] = std::move(file);
  return 0;
}

// The new file, without a name where the file system allows (else with the temporary
// name), already with the old file's owner, group and mode. Fails when the directory does
// not take a new file or the new file cannot be given what the old one had.
int PosixFileSystem::StartReplacing(OpenFile& file, bool named) {
  const std::string directory = DirectoryOf(file.target);
  // A new ZENTREL.CFG gets the usual mode less the umask (and the directory's default ACL).
  const mode_t mode = file.target_existed ? 0600 : 0666;
  int fd = -1;
  if (!named) fd = calls_.Open(DirectoryName(directory), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) {
    if (file.directory_append_only) return EPERM;  // a name there would stay for good
    const std::string temporary = TemporaryPrefix(file.target) + std::to_string(getpid());
    fd = calls_.Open(temporary.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return errno;
    file.temporary = temporary;
  }
  // Held until the file is in place or gone: a later save sees that this one is alive.
  (void)calls_.Flock(fd);
  file.fd = fd;
  file.way = Way::kReplace;
  if (!file.target_existed) return 0;
  struct stat made;
  int error = fstat(fd, &made) == 0 ? 0 : errno;
  if (!error && (made.st_uid != file.uid || made.st_gid != file.gid) &&
      calls_.ChangeOwner(fd, file.uid, file.gid) != 0)
    error = errno;
  if (!error && calls_.ChangeMode(fd, file.mode) != 0) error = errno;
  if (error) {
    Discard(file);
    file.way = Way::kNone;
  }
  return error;
}

int PosixFileSystem::StartInPlace(OpenFile& file) {
  // Read as well, to keep the old bytes; a file that may be written but not read is
  // written all the same.
  bool readable = true;
  constexpr int kFlags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  int fd = calls_.Open(file.target.c_str(), O_RDWR | kFlags, 0);
  if (fd < 0 && errno == EACCES) {
    readable = false;
    fd = calls_.Open(file.target.c_str(), O_WRONLY | kFlags, 0);
  }
  if (fd < 0) return errno;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    calls_.Close(fd);
    return EINVAL;
  }
  file.fd = fd;
  file.way = Way::kInPlace;
  file.old_size = st.st_size;
  if (readable) {
    file.old.resize(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), kKeptBytes));
    std::size_t done = 0;
    while (done < file.old.size()) {
      const ssize_t n = calls_.Read(fd, file.old.data() + done, file.old.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    file.old_known = done == file.old.size();
  }
  return 0;
}

int PosixFileSystem::Read(Handle handle, uint8_t* data, std::size_t size) {
  auto it = open_.find(handle);
  if (it == open_.end() || it->second.way != Way::kNone) return EBADF;
  OpenFile& file = it->second;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = calls_.Read(handle, data + done, size - done, file.position);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return kShortRead;
    done += static_cast<std::size_t>(n);
    file.position += n;
  }
  return 0;
}

int PosixFileSystem::Write(Handle handle, const uint8_t* data, std::size_t size) {
  auto it = open_.find(handle);
  if (it == open_.end() || it->second.way == Way::kNone) return EBADF;
  OpenFile& file = it->second;
  if (file.failed) return file.failed;
  const std::size_t from = file.data.size();
  file.data.insert(file.data.end(), data, data + size);
  if (file.way == Way::kInPlace) {
    file.failed = WriteInPlace(file, from);
    return file.failed;
  }
  for (std::size_t done = from; done < file.data.size();) {
    const ssize_t n = calls_.Write(file.fd, file.data.data() + done, file.data.size() - done, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The program stops on a failed write without closing: take the new file away now.
      file.failed = n < 0 ? errno : EIO;
      Discard(file);
      return file.failed;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Writes the content from byte `from` on at its offset, in as few calls as the system
// allows (one for the record); a failure puts the old bytes back.
int PosixFileSystem::WriteInPlace(OpenFile& file, std::size_t from) {
  for (std::size_t done = from; done < file.data.size();) {
    const ssize_t n = calls_.Write(file.fd, file.data.data() + done, file.data.size() - done,
                                   static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      PutOldBack(file);
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// After a failed step in place: the old bytes where the new ones went, the old length.
// Best effort; a file that could not be read is left as the failure left it.
void PosixFileSystem::PutOldBack(OpenFile& file) {
  if (!file.old_known) return;
  const std::size_t span = std::min(file.old.size(), file.data.size());
  for (std::size_t done = 0; done < span;) {
    const ssize_t n = calls_.Write(file.fd, file.old.data() + done, span - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  struct stat st;
  if (fstat(file.fd, &st) == 0 && st.st_size != file.old_size &&
      file.old.size() == static_cast<std::size_t>(file.old_size)) {
    if (st.st_size > file.old_size)
      (void)calls_.Truncate(file.fd, file.old_size);
    else
      (void)calls_.Write(file.fd, file.old.data() + st.st_size,
                         file.old.size() - static_cast<std::size_t>(st.st_size), st.st_size);
  }
  (void)calls_.Sync(file.fd);
}

int PosixFileSystem::Close(Handle handle) {
  auto it = open_.find(handle);
  if (it == open_.end()) return EBADF;
  OpenFile file = std::move(it->second);
  open_.erase(it);
  if (file.way == Way::kNone) {
    // On Linux the descriptor is gone even when close is interrupted.
    if (calls_.Close(file.fd) != 0 && errno != EINTR) return errno;
    return 0;
  }
  if (file.failed) {
    if (file.way == Way::kReplace)
      Discard(file);
    else
      calls_.Close(file.fd);
    return file.failed;
  }
  const int error = file.way == Way::kReplace ? FinishReplacing(file) : FinishInPlace(file);
  last_way_ = file.way;
  return error;
}

int PosixFileSystem::FinishReplacing(OpenFile& file) {
  if (calls_.Sync(file.fd) != 0) {
    const int error = errno;
    Discard(file);
    return error;
  }
  // A new file takes its name in one step; an old one is replaced by a rename.
  bool named_target = false;
  if (file.temporary.empty() && !file.target_existed && calls_.Link(file.fd, file.target.c_str()) == 0) {
    named_target = true;
  } else if (int e = NameNewFile(file)) {
    Discard(file);
    return file.target_existed ? InPlaceInstead(file) : e;
  }
  if (!named_target && calls_.Rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    // Refused: a file mounted on its own, a directory that lets us add but not replace.
    const int error = errno;
    Discard(file);
    if (file.target_existed) return InPlaceInstead(file);
    failed_step_ = "renaming the new " + Shown(file.target) + " into place";
    return error;
  }
  file.temporary.clear();
  const int sync_error = SyncDirectory(DirectoryOf(file.target), file.fd);
  const int close_error = (calls_.Close(file.fd) != 0 && errno != EINTR) ? errno : 0;
  file.fd = -1;
  return close_error ? close_error : sync_error;
}

// Gives the complete new file its temporary name, ready for the rename.
int PosixFileSystem::NameNewFile(OpenFile& file) {
  if (!file.temporary.empty()) return 0;
  if (file.directory_append_only) return EPERM;  // a name there would stay for good
  const std::string temporary = TemporaryPrefix(file.target) + std::to_string(getpid());
  if (calls_.Link(file.fd, temporary.c_str()) == 0) {
    file.temporary = temporary;
    return 0;
  }
  // No way to name an unnamed file here: the content again, into a named one.
  OpenFile named;
  named.target = file.target;
  named.target_existed = file.target_existed;
  named.mode = file.mode;
  named.uid = file.uid;
  named.gid = file.gid;
  if (int e = StartReplacing(named, true)) return e;
  int error = 0;
  for (std::size_t done = 0; !error && done < file.data.size();) {
    const ssize_t n = calls_.Write(named.fd, file.data.data() + done, file.data.size() - done, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    else done += static_cast<std::size_t>(n);
  }
  if (!error && calls_.Sync(named.fd) != 0) error = errno;
  if (error) {
    Discard(named);
    return error;
  }
  calls_.Close(file.fd);
  file.fd = named.fd;
  file.temporary = named.temporary;
  return 0;
}

// The replacement could not be finished: the same content, written in place.
int PosixFileSystem::InPlaceInstead(OpenFile& file) {
  OpenFile in_place;
  in_place.target = file.target;
  in_place.target_existed = true;
  // Whatever fails now is told as the step it is, not as the close that called it.
  const std::string step = "writing " + Shown(file.target) + " in place after its replacement was refused";
  if (int e = StartInPlace(in_place)) {
    failed_step_ = step;
    return e;
  }
  in_place.data = std::move(file.data);
  file.way = Way::kInPlace;
  if (int e = WriteInPlace(in_place, 0)) {
    calls_.Close(in_place.fd);
    failed_step_ = step;
    return e;
  }
  const int error = FinishInPlace(in_place);
  if (error) failed_step_ = step;
  return error;
}

int PosixFileSystem::FinishInPlace(OpenFile& file) {
  int error = 0;
  if (file.old_size > static_cast<off_t>(file.data.size()) &&
      calls_.Truncate(file.fd, static_cast<off_t>(file.data.size())) != 0)
    error = errno;
  if (!error && calls_.Sync(file.fd) != 0) error = errno;
  if (error) PutOldBack(file);
  const int close_error = (calls_.Close(file.fd) != 0 && errno != EINTR) ? errno : 0;
  file.fd = -1;
  return error ? error : close_error;
}

// Flushes the directory entry of a new name to disk. File systems that cannot sync a
// directory answer EINVAL; there is nothing more to do for them. A directory that may be
// written and entered but not read (mode 0311) cannot be opened for its flush: then the
// whole file system is flushed through the new file, and if even that fails the flush is
// left to the system. Either way the new file is in place and flushed already, so this
// does not make the save fail.
int PosixFileSystem::SyncDirectory(const std::string& directory, int file_fd) {
  const int fd = calls_.Open(DirectoryName(directory), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) {
    while (calls_.SyncFileSystem(file_fd) != 0 && errno == EINTR) {
    }
    return 0;
  }
  int error = 0;
  while (calls_.Sync(fd) != 0) {
    if (errno == EINTR) continue;
    if (errno != EINVAL) error = errno;
    break;
  }
  calls_.Close(fd);
  return error;
}

void PosixFileSystem::Discard(OpenFile& file) {
  if (!file.temporary.empty()) calls_.Unlink(file.temporary.c_str());
  file.temporary.clear();
  if (file.fd >= 0) calls_.Close(file.fd);
  file.fd = -1;
}

// A save killed between naming its new file and the rename, or one on a file system
// without unnamed files killed while writing, leaves ".NAME.zentrel-setup-save-PID". This
// removes such leftovers: plain files of exactly that name, ours, that no live save holds
// locked (a save locks its new file until it is in place or gone, and the lock dies with
// its process). No other file is touched.
void PosixFileSystem::RemoveStaleTemporaries(const std::string& target) {
  const std::string directory = DirectoryOf(target);
  DIR* dir = opendir(DirectoryName(directory));
  if (dir == nullptr) return;
  const std::string prefix = "." + BaseOf(target) + kTemporaryTag;
  while (const dirent* entry = readdir(dir)) {
    if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0 ||
        !AllDigits(entry->d_name + prefix.size()))
      continue;
    const std::string path = directory + entry->d_name;
    struct stat named;
    if (lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != geteuid())
      continue;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened;
    if (fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
        calls_.Flock(fd) == 0)
      calls_.Unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

FileSystem::LockState PosixFileSystem::Lock(const std::string& name) {
  Unlock();
  std::string target;
  // A link that is not followed: only its directory is locked.
  const bool resolved = ResolveLinks(name, target) == 0;
  if (!resolved) target = name;
  bool elsewhere = false;
  bool flock_refused = false;
  auto take = [&](int fd) {
    if (fd < 0) return;
    if (calls_.Flock(fd) == 0) {
      locks_.push_back(fd);
      return;
    }
    if (errno == EWOULDBLOCK)
      elsewhere = true;
    else
      flock_refused = true;  // ENOLCK, EOPNOTSUPP, EINVAL: a file system without flock
    close(fd);
  };
  // The directory too: two copies started where there is no file yet meet there, and a
  // copy started just after a replacing save (a new inode) meets the one still ending.
  take(open(DirectoryName(DirectoryOf(target)), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  if (resolved && lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Where the directory has already refused flock, the file, on the same file system,
    // would too: it is opened once, for the record lock below.
    if (!flock_refused) {
      int fd = open(target.c_str(), O_RDONLY | kFlags);
      if (fd < 0) fd = open(target.c_str(), O_WRONLY | kFlags);
      if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        fd = -1;
      }
      take(fd);
    }
    // Where flock is refused, a record lock on the file: a write lock where the file may be
    // written, else a read lock, which keeps out every copy that could save.
    if (flock_refused && !elsewhere) {
      int locked = open(target.c_str(), O_RDWR | kFlags);
      short type = F_WRLCK;
      if (locked < 0) locked = open(target.c_str(), O_WRONLY | kFlags);
      if (locked < 0) {
        locked = open(target.c_str(), O_RDONLY | kFlags);
        type = F_RDLCK;
      }
      struct stat opened;
      if (locked >= 0 && fstat(locked, &opened) == 0 && S_ISREG(opened.st_mode)) {
        if (calls_.RecordLock(locked, type) == 0) {
          locks_.push_back(locked);
          locked = -1;
        } else if (errno == EAGAIN || errno == EACCES) {
          elsewhere = true;
        }
      }
      if (locked >= 0) close(locked);
    }
  }
  if (elsewhere) {
    Unlock();
    return LockState::kHeldElsewhere;
  }
  return locks_.empty() ? LockState::kNotAvailable : LockState::kHeld;
}

void PosixFileSystem::Unlock() {
  for (int fd : locks_) close(fd);
  locks_.clear();
}

}  // namespace zentrel
