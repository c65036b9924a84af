#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zentrel {

// File services: every operation answers 0 or an error number (the operating system's).
// A file made by Create replaces the old file of that name only when Close succeeds, so a
// failed or interrupted save never leaves a short file behind.
class FileSystem {
 public:
  using Handle = int;
  static constexpr int kShortRead = 100;  // fewer bytes than asked for were there

  virtual ~FileSystem() = default;
  // Opens an existing file for reading and writing.
  virtual int OpenExisting(const std::string& name, Handle& handle) = 0;
  // Creates the file, or makes a new empty one to replace it.
  virtual int Create(const std::string& name, Handle& handle) = 0;
  // Reads exactly size bytes from the current position (kShortRead when fewer are there).
  virtual int Read(Handle handle, uint8_t* data, std::size_t size) = 0;
  // Writes size bytes (a short write is an error).
  virtual int Write(Handle handle, const uint8_t* data, std::size_t size) = 0;
  // Closes; for a created file this is when it takes the place of the old one.
  virtual int Close(Handle handle) = 0;
};

}  // namespace zentrel
