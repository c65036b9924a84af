#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zentrel {

// File services: every operation answers 0 or an error number (the operating system's).
// A save (Create, Write, Close) leaves the file either as it was or holding what was
// written, never short or empty, whichever step fails.
class FileSystem {
 public:
  using Handle = int;
  static constexpr int kShortRead = 100;  // fewer bytes than asked for were there

  // What a name stands for, links followed.
  enum class Kind : uint8_t {
    kMissing,    // nothing of that name (a save makes a new file)
    kRegular,    // a plain file
    kDirectory,
    kOther,      // a pipe, a device or a socket: never opened, never replaced
    kUnknown,    // it could not be looked at (see Facts::error)
    kForeignLink,  // a symbolic link on the way belongs to neither the user who runs the
                   // program nor the owner of the directory it is in: never followed
  };
  // What can be known of a name without opening it.
  struct Facts {
    Kind kind = Kind::kMissing;
    int error = 0;        // kUnknown: why it could not be looked at
    uint64_t size = 0;    // kRegular: its length in bytes
    uint64_t stamp = 0;   // kRegular: changes whenever the file is rewritten or replaced
    int read_error = 0;   // 0 when its bytes may be read, else the error a read would meet
    int write_error = 0;  // 0 when a save may write it (for a missing file: make it in its
                          // directory), else the error the save would meet
    // kForeignLink: the link (the name itself or one it leads to), what it points to, and
    // its owner's user name (or "uid N").
    std::string link;
    std::string link_target;
    std::string link_owner;
  };
  // What an error number means to the person at the keyboard.
  enum class ErrorKind : uint8_t { kPermission, kReadOnlyFileSystem, kNotAFile, kOther };
  static ErrorKind KindOf(int error);

  // Holding the name for one editor at a time.
  enum class LockState : uint8_t {
    kHeld,          // this program holds it until Unlock or its end
    kHeldElsewhere, // another running program holds it
    kNotAvailable,  // the file system keeps no such locks: nothing is held
  };

  virtual ~FileSystem() = default;

  virtual Facts Examine(const std::string& name) = 0;
  // Opens an existing plain file for reading. It never waits: a pipe or a device is refused
  // (EINVAL) without being opened, a directory too (EISDIR).
  virtual int OpenExisting(const std::string& name, Handle& handle) = 0;
  // Starts a save of the file: Write then gives all of its new content, Close finishes it.
  virtual int Create(const std::string& name, Handle& handle) = 0;
  // Reads exactly size bytes from the current position (kShortRead when fewer are there).
  virtual int Read(Handle handle, uint8_t* data, std::size_t size) = 0;
  // Writes size bytes (a short write is an error).
  virtual int Write(Handle handle, const uint8_t* data, std::size_t size) = 0;
  // Closes; for a save this is when the new content takes the place of the old.
  virtual int Close(Handle handle) = 0;
  // After a Create, Write or Close of a save that failed: the step that failed, when it is
  // not what the call's name says ("renaming ZENTREL.CFG into place"); else empty.
  virtual std::string FailedStep() const { return {}; }

  // An advisory lock on the file (and the directory it is in) for as long as the program
  // runs; a lock dies with the process that held it. Taking it again replaces the old one.
  virtual LockState Lock(const std::string& name) = 0;
  virtual void Unlock() = 0;
};

}  // namespace zentrel
