#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/system/file_calls.h"
#include "platform/system/file_system.h"

namespace zentrel {

// The files of the real machine. Error numbers are errno values. A name that is a symbolic
// link is read, saved and locked through to the file it names, so the link stays a link,
// but only a link that belongs to the user who runs the program or to the owner of the
// directory it is in: another user's link, planted in a directory others may write, is
// never followed (Examine tells kForeignLink, Create refuses it with EPERM). The file a
// name resolves to is always opened with O_NOFOLLOW, so no link swapped in after the check
// is followed either.
//
// A save takes one of two ways, chosen at Create:
// - Replacing: when the directory takes a new file, the file has one link and no extended
//   attributes (ACLs and the like) that a new file would lose, and the new file can be given
//   the old owner, group and mode. The content goes to a file without a name (O_TMPFILE),
//   is flushed to disk, named ".NAME.zentrel-setup-save-PID" and renamed over the old file,
//   then the directory is flushed (the file system, where the directory may not be read). Whatever happens, even a power cut, the name holds the
//   old or the new file. A kill between naming and renaming (two system calls) leaves the
//   complete new file under the temporary name; the next save removes it. Where the file
//   system has no unnamed files, the temporary name is there from the start.
// - In place: otherwise (a directory the user may not write in, hard links, someone else's
//   file the user may only write, attributes to keep), and when the rename is refused (a
//   file mounted on its own, an append-only directory, which is known before any name is
//   made there). One write of the content at offset 0, the file cut to its
//   length, flushed to disk: the inode, its links, owner, group, mode and attributes stay.
//   A kill leaves the old or the new content (one write call); if a step fails, the old
//   bytes are written back. The file is never shorter than the old one or the new one.
// A file the user may not write, that is append-only or immutable, or that is not a plain
// file, is refused at Create and left as it is. No temporary is left behind by a save that
// fails: none is made where it could not be removed.
class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(FileCalls& calls = RealFileCalls());
  // Closes what is still open; a save that was not closed replaces nothing.
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  Facts Examine(const std::string& name) override;
  int OpenExisting(const std::string& name, Handle& handle) override;
  int Create(const std::string& name, Handle& handle) override;
  int Read(Handle handle, uint8_t* data, std::size_t size) override;
  int Write(Handle handle, const uint8_t* data, std::size_t size) override;
  int Close(Handle handle) override;
  LockState Lock(const std::string& name) override;
  void Unlock() override;
  std::string FailedStep() const override { return failed_step_; }

  // The way a save has taken (after Create, and after Close for the way it ended).
  enum class Way : uint8_t { kNone, kReplace, kInPlace };
  Way LastSaveWay() const { return last_way_; }
  // What a killed save leaves beside NAME: ".NAME.zentrel-setup-save-" and digits.
  static std::string TemporaryPrefix(const std::string& target);

 private:
  struct OpenFile {
    Way way = Way::kNone;  // kNone: opened for reading
    int fd = -1;
    std::string target;     // the file a save writes, links resolved
    std::string temporary;  // kReplace: the new file's name until the rename; "" while none
    bool target_existed = false;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<uint8_t> data;  // what the save has written, kept for a change of way
    std::vector<uint8_t> old;   // kInPlace: the old content (its first kKeptBytes)
    bool old_known = false;
    off_t old_size = 0;
    int failed = 0;  // the error that already spoilt this save
    off_t position = 0;  // opened for reading: where the next read starts
    bool directory_append_only = false;  // names may be added there, never removed
  };
  int StartReplacing(OpenFile& file, bool named);
  int StartInPlace(OpenFile& file);
  // The flags that keep a file from being replaced or written at its start (append-only,
  // immutable), of those the file system reports; 0 where it reports none.
  uint64_t WriteBlockingFlags(const std::string& path);
  int WriteInPlace(OpenFile& file, std::size_t from);
  void PutOldBack(OpenFile& file);
  int FinishReplacing(OpenFile& file);
  int FinishInPlace(OpenFile& file);
  int NameNewFile(OpenFile& file);
  int InPlaceInstead(OpenFile& file);
  int SyncDirectory(const std::string& directory, int file_fd);
  void Discard(OpenFile& file);
  void RemoveStaleTemporaries(const std::string& target);

  FileCalls& calls_;
  std::map<Handle, OpenFile> open_;
  std::vector<int> locks_;
  Way last_way_ = Way::kNone;
  std::string failed_step_;
};

}  // namespace zentrel
