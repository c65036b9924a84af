#include "platform/terminal/stream_host.h"

#include <errno.h>
#include <signal.h>

#include <cstdlib>

#include "platform/machine/cp437.h"

namespace zentrel {

StreamHost::StreamHost(bool utf8, SystemCalls& system) : system_(system), utf8_(utf8) {
  // As in the full-screen program: a write past the file size limit (ulimit -f) fails with
  // EFBIG, which `set` reports, instead of killing the process in the middle of a save.
  signal(SIGXFSZ, SIG_IGN);
}

bool StreamHost::WaitInput(uint64_t, InputEvent&) { return false; }

int StreamHost::WriteConsole(std::string_view text) { return WriteError(ConsoleBytes(text, utf8_)); }

void StreamHost::Exit(int status) {
  system_.ExitProcess(status);
  std::abort();  // not reached
}

int StreamHost::WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes, so the loop goes on with the rest; an interrupted
    // one is tried again.
    const long n = system_.Write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace zentrel
