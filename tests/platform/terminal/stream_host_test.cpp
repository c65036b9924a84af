/*
 * Runs StreamHost against system calls that keep everything in memory, so that the tests can read
 * back which bytes went to which descriptor. The host gets a FakeStreams by reference, and its
 * writes end up in a map keyed by descriptor, 1 for output and 2 for error. For a fatal error a
 * Platform built on the host is installed globally, RunTimeError reports through it, and the exit
 * comes back to the test as an exception.
 */
#include "platform/terminal/stream_host.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "platform/machine/platform.h"
#include "platform/machine/run_time_error.h"
#include "platform/scripted/memory_file_system.h"

namespace zentrel {
namespace {

// Thrown by ExitProcess, which may not return: the exception leaves the call without ending the
// test process and carries the status to the catch.
struct Exited {
  int status;
};

// Standard output and error in memory, a few bytes a write, with an interrupted write or
// a failing one on request.
class FakeStreams final : public SystemCalls {
 public:
  bool IsTerminal(int) override { return false; }
  bool WindowSize(int, int&, int&) override { return false; }
  bool GetTermios(int, termios&) override { return false; }
  bool SetTermios(int, const termios&) override { return false; }
  bool MakePipe(int[2]) override { return false; }
  void Close(int) override {}
  int Poll(pollfd*, int, int) override { return 0; }
  long Read(int, void*, std::size_t) override { return 0; }
  long Write(int fd, const void* buffer, std::size_t size) override {
    // Works once and then clears itself, so a retry of the same bytes gets through. It is looked
    // at before fail_with, which stays in force until a test resets it.
    if (interrupt_next) {
      interrupt_next = false;
      errno = EINTR;
      return -1;
    }
    if (fail_with != 0) {
      errno = fail_with;
      return -1;
    }
    // At most 3 bytes are taken, so the 22 bytes of the mailer line need eight writes, the last of
    // a single byte. A caller that ignored the returned count would lose text.
    const std::size_t n = std::min<std::size_t>(size, 3);
    streams[fd].append(static_cast<const char*>(buffer), n);
    return static_cast<long>(n);
  }
  long WriteNow(int fd, const void* buffer, std::size_t size) override { return Write(fd, buffer, size); }
  bool DiscardOutput(int) override { return false; }
  bool RestartOutput(int) override { return false; }
  uint64_t NowMs() override { return 0; }
  uint32_t MsSinceMidnight() override { return 0; }
  [[noreturn]] void ExitProcess(int status) override { throw Exited{status}; }

  std::map<int, std::string> streams;
  bool interrupt_next = false;
  int fail_with = 0;
};

TEST(StreamHostTest, WritesAllOfTheOutputThroughShortAndInterruptedWrites) {
  FakeStreams streams;
  StreamHost host(true, streams);
  streams.interrupt_next = true;
  EXPECT_EQ(host.WriteOutput("mailer = C:\\FD\\FD.EXE\n"), 0);
  EXPECT_EQ(host.WriteError("zentrel-setup: set: timeout: yes or no\n"), 0);
  EXPECT_EQ(streams.streams[1], "mailer = C:\\FD\\FD.EXE\n");
  EXPECT_EQ(streams.streams[2], "zentrel-setup: set: timeout: yes or no\n");
  // The error number itself is the expected result, where 0 meant success above.
  streams.fail_with = EPIPE;
  EXPECT_EQ(host.WriteOutput("x"), EPIPE);
}

TEST(StreamHostTest, TheFatalReportGoesToStandardErrorAndEndsWithItsNumber) {
  for (const bool utf8 : {true, false}) {
    FakeStreams streams;
    StreamHost host(utf8, streams);
    MemoryFileSystem files;
    Platform platform(host, files);
    InstallPlatform(&platform);
    try {
      RunTimeError(28, "writing Z\x8E" "NTREL.CFG");
      ADD_FAILURE() << "not ended";
    } catch (const Exited& e) {
      EXPECT_EQ(e.status, 28);
    }
    EXPECT_EQ(streams.streams[1], "") << "nothing on standard output";
    const std::string second = RunTimeErrorExplanation(28) + "\n";
    // The name holds byte 8E, the code page 437 letter U+00C4: it becomes the two bytes C3 84 on a
    // UTF-8 host and goes out unchanged on the other.
    EXPECT_EQ(streams.streams[2], utf8 ? "Runtime error 28 at writing Z\xC3\x84NTREL.CFG.\n" + second
                                       : "Runtime error 28 at writing Z\x8E" "NTREL.CFG.\n" + second);
    // The platform lives only for this pass of the loop, so the global pointer must be cleared
    // before it is destroyed.
    InstallPlatform(nullptr);
  }
}

TEST(StreamHostTest, WaitsForNothing) {
  FakeStreams streams;
  StreamHost host(true, streams);
  InputEvent event;
  // The clock of FakeStreams stands at 0, so a host that waited for this largest value to pass
  // would never return.
  EXPECT_FALSE(host.WaitInput(std::numeric_limits<uint64_t>::max(), event));
  EXPECT_EQ(host.Rows(), 25);
  EXPECT_FALSE(host.MousePresent());
}

}  // namespace
}  // namespace zentrel
