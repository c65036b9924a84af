#pragma once
#include <cstddef>
#include <string>

namespace zentrel {

// A file, or standard input, read to its end but never past a limit, so that a huge or
// endless input (a device, a pipe that never ends) cannot take the memory.
struct BoundedInput {
  std::string bytes;      // at most the limit
  int error = 0;          // 0, or why it could not be opened or read (an errno value)
  bool too_long = false;  // more than the limit was there: bytes holds the first part
};

// Reads the file of that name, or standard input for "-". Opening waits as a plain open
// does (a FIFO without a writer); a directory gives EISDIR.
BoundedInput ReadBoundedInput(const std::string& name, std::size_t limit);

}  // namespace zentrel
