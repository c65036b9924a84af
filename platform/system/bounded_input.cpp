/*
 * Reads a whole input into memory through raw descriptor calls, retrying those a signal interrupts
 * and keeping what arrived before an error.
 */
#include "platform/system/bounded_input.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace zentrel {

BoundedInput ReadBoundedInput(const std::string& name, std::size_t limit) {
  BoundedInput input;
  const bool standard = name == "-";
  int fd = 0;
  if (!standard) {
    do fd = open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      input.error = errno;
      return input;
    }
  }
  char buffer[16384];
  while (!input.too_long) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      input.error = errno;
      break;
    }
    if (got == 0) break;
    // Never wraps, as bytes never exceeds limit. With limit 10, 8 held and 5 read, 2 are appended
    // and too_long is set; exactly 10 bytes leave it false.
    const std::size_t room = limit - input.bytes.size();
    const std::size_t size = static_cast<std::size_t>(got);
    input.bytes.append(buffer, size < room ? size : room);
    input.too_long = size > room;
  }
  if (!standard) close(fd);
  return input;
}

}  // namespace zentrel
