/*
 * Forwards requests to POSIX calls, turning status results into true or false and handing on
 * counts or -1 with errno intact. The object holds no state, so RealSystem can give every caller
 * the same one. NowMs suits measuring spans, since setting the wall clock does not move it;
 * MsSinceMidnight follows the wall clock and can jump.
 */
#include "platform/system/system_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace zentrel {

namespace {

class PosixSystemCalls final : public SystemCalls {
 public:
  bool IsTerminal(int fd) override { return isatty(fd) == 1; }

  bool WindowSize(int fd, int& columns, int& rows) override {
    winsize size{};
    // On failure columns and rows keep the values the caller passed in.
    if (ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
  }

  bool GetTermios(int fd, termios& settings) override { return tcgetattr(fd, &settings) == 0; }
  bool SetTermios(int fd, const termios& settings) override {
    return tcsetattr(fd, TCSANOW, &settings) == 0;
  }

  bool MakePipe(int fds[2]) override { return pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0; }
  void Close(int fd) override { close(fd); }

  int Poll(pollfd* fds, int count, int timeout_ms) override {
    return poll(fds, static_cast<nfds_t>(count), timeout_ms);
  }
  long Read(int fd, void* buffer, std::size_t size) override { return read(fd, buffer, size); }
  long Write(int fd, const void* buffer, std::size_t size) override {
    return write(fd, buffer, size);
  }
  long WriteNow(int fd, const void* buffer, std::size_t size) override {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return -1;
    // The flags belong to the open file, which the shell shares: set for this write only.
    if ((flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return -1;
    const long n = write(fd, buffer, size);
    // Restoring the flags may itself set errno, which would hide the EAGAIN a caller needs to tell
    // a full terminal from a real error.
    const int saved_errno = errno;
    if ((flags & O_NONBLOCK) == 0) fcntl(fd, F_SETFL, flags);
    errno = saved_errno;
    return n;
  }
  bool DiscardOutput(int fd) override { return tcflush(fd, TCOFLUSH) == 0; }
  bool RestartOutput(int fd) override { return tcflow(fd, TCOON) == 0; }

  uint64_t NowMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened before multiplying, so a narrow time_t cannot overflow.
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  }

  uint32_t MsSinceMidnight() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const time_t seconds = ts.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    // A leap second (tm_sec 60) stays within the day.
    const long ms = ((local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec) * 1000L + ts.tv_nsec / 1000000L;
    // At 23:59:60.500 the sum is 86400500, which wraps to 500.
    return static_cast<uint32_t>(ms % (24L * 3600L * 1000L));
  }

  // Runs atexit handlers and static destructors, but not those of objects still on the stack.
  [[noreturn]] void ExitProcess(int status) override { std::exit(status); }
};

}  // namespace

SystemCalls& RealSystem() {
  static PosixSystemCalls calls;
  return calls;
}

}  // namespace zentrel
