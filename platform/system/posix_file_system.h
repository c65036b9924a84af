#pragma once
#include <map>
#include <string>
#include <sys/types.h>
#include <time.h>

#include "platform/system/file_system.h"

namespace zentrel {

// The files of the real machine. Error numbers are errno values.
//
// A save is made safe against a crash or a power cut in the middle: Create writes to a new
// temporary file beside the target (".NAME.XXXXXX"), and only a successful Close flushes it
// to disk, gives it the old file's permission bits (0666 less the umask for a new file),
// renames it over the target and flushes the directory. A target that is a symbolic link
// is saved through to the file it names, so the link stays a link. A target that exists
// but may not be written is refused at Create with EACCES and left as it is. Whatever
// step fails, the temporary file is removed at once; one left by a save that was killed
// outright is removed by the next save (see RemoveStaleTemporaries).
class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();
  // Closes what is still open; a save that was not closed replaces nothing.
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  int OpenExisting(const std::string& name, Handle& handle) override;
  int Create(const std::string& name, Handle& handle) override;
  int Read(Handle handle, uint8_t* data, std::size_t size) override;
  int Write(Handle handle, const uint8_t* data, std::size_t size) override;
  int Close(Handle handle) override;

 private:
  struct OpenFile {
    bool created = false;
    std::string target;     // the file a save replaces, links resolved
    std::string temporary;  // where a save is written; empty once removed
    bool target_existed = false;
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    int failed = 0;  // the error that already spoilt this save
  };
  int FinishSave(Handle handle, OpenFile& file);
  static void Discard(Handle handle, OpenFile& file);

  std::map<Handle, OpenFile> open_;
  timespec started_{};  // temporaries older than this are no save of ours in progress
};

}  // namespace zentrel
