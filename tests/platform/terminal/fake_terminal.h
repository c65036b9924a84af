// A terminal in memory for the tests of TerminalHost: the system calls it makes, faked.
#pragma once

#include <errno.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "platform/system/system_calls.h"

namespace zentrel::test {

// The largest time there is, so in NextEvent any scheduled event is smaller and wins the min.
constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();

// The process ended through the fake system calls.
struct FakeExit {
  int status;
};
// The host waited without a timeout and nothing was ever going to arrive.
struct BlockedForever {};

// A terminal in memory: input and resizes at times of a virtual clock that moves only
// when the host sleeps in Poll, and a log of what the host wrote and set, in order.
class FakeTerminal final : public SystemCalls {
 public:
  // Made-up descriptor numbers: the overrides only compare them, and no real descriptor is
  // touched.
  static constexpr int kIn = 40, kOut = 41, kWakeRead = 50, kWakeWrite = 51;

  // Both start as the same cooked settings. SetTermios changes only current, so a test can compare
  // it with original to see whether the host put things back.
  FakeTerminal() {
    original.c_iflag = ICRNL | IXON;
    original.c_oflag = OPOST | ONLCR;
    original.c_lflag = ECHO | ICANON | ISIG | IEXTEN;
    original.c_cflag = CS8 | CREAD;
    current = original;
  }

  // --- Script ---
  void InputAt(uint64_t at_ms, std::string bytes) { input.push_back({at_ms, std::move(bytes)}); }
  // Only the front of each queue is looked at, so events of one kind must be added in order of
  // time; a later one in front would hold back an earlier one behind it.
  void ResizeAt(uint64_t at_ms, int new_columns, int new_rows) {
    resizes.push_back({at_ms, new_columns, new_rows});
  }
  void Signal(int sig) { wake.push_back(static_cast<char>(sig)); }

  // --- What the host did ---
  // The bytes of input that the host has not read yet.
  std::size_t Unread() const {
    std::size_t n = 0;
    for (const Chunk& c : input) n += c.bytes.size();
    return n;
  }
  std::string Output() const {
    std::string all;
    for (const std::string& w : writes) all += w;
    return all;
  }

  // --- SystemCalls ---
  bool IsTerminal(int fd) override { return fd == kIn ? in_is_tty : out_is_tty; }
  bool WindowSize(int, int& c, int& r) override {
    c = columns;
    r = rows;
    return true;
  }
  bool GetTermios(int, termios& t) override {
    t = current;
    return true;
  }
  bool SetTermios(int, const termios& t) override {
    if (refuse_settings) {
      errno = EIO;
      return false;
    }
    current = t;
    // ECHO is tested first, so the original settings, which have both ECHO and ISIG, log as
    // cooked.
    log.push_back((t.c_lflag & ECHO)   ? "termios:cooked"
                  : (t.c_lflag & ISIG) ? "termios:raw"
                                       : "termios:raw, no signal keys");
    return true;
  }
  bool MakePipe(int fds[2]) override {
    fds[0] = kWakeRead;
    fds[1] = kWakeWrite;
    return true;
  }
  void Close(int) override {}

  int Poll(pollfd* fds, int count, int timeout_ms) override {
    poll_timeouts.push_back(timeout_ms);
    // Comes before the clock is touched, so an interrupted poll takes no virtual time.
    if (interrupt_next_poll) {
      interrupt_next_poll = false;
      errno = EINTR;
      return -1;
    }
    bool asks_room = false;
    for (int i = 0; i < count; ++i) asks_room |= fds[i].fd == kOut && (fds[i].events & POLLOUT) != 0;
    // Time moves only when nothing can be reported now: no input due, no wake byte, and no caller
    // waiting for room in output that is flowing.
    if (!Ready() && !(asks_room && flow == Flow::kFlowing)) {
      const uint64_t next = NextEvent();
      if (timeout_ms < 0 && next == kForever) throw BlockedForever{};
      // With now 1000 and a timeout of 50, an event at 1060 lies beyond 1050, so the clock stops
      // at 1050 and the poll times out. An event at exactly 1050 is still delivered.
      if (timeout_ms >= 0 && (next == kForever || next > now + static_cast<uint64_t>(timeout_ms))) {
        now += static_cast<uint64_t>(timeout_ms);
        return 0;
      }
      now = next;
      // Each resize applied leaves a SIGWINCH byte in wake, which makes kWakeRead readable in the
      // loop below.
      ApplyResizes();
    }
    int ready = 0;
    for (int i = 0; i < count; ++i) {
      fds[i].revents = 0;
      if (fds[i].fd == kIn && InputDue()) fds[i].revents = POLLIN;
      if (fds[i].fd == kWakeRead && !wake.empty()) fds[i].revents = POLLIN;
      if (fds[i].fd == kOut && asks_room && flow == Flow::kFlowing) fds[i].revents = POLLOUT;
      if (fds[i].revents) ++ready;
    }
    return ready;
  }

  long Read(int fd, void* buffer, std::size_t size) override {
    if (fd == kWakeRead) {
      if (wake.empty()) {
        errno = EAGAIN;
        return -1;
      }
      std::size_t n = 0;
      while (n < size && !wake.empty()) {
        static_cast<char*>(buffer)[n++] = wake.front();
        wake.pop_front();
      }
      return static_cast<long>(n);
    }
    // A hang-up reads as end of file, even ahead of input still queued.
    if (hung_up) return 0;
    if (!InputDue()) {
      errno = EAGAIN;
      return -1;
    }
    std::string& chunk = input.front().bytes;
    // One read never joins two chunks, and a short one leaves the rest due: "abc" read with size 2
    // gives "ab", then "c".
    const std::size_t n = std::min(size, chunk.size());
    std::memcpy(buffer, chunk.data(), n);
    chunk.erase(0, n);
    if (chunk.empty()) input.pop_front();
    return static_cast<long>(n);
  }

  // The interruption happens once, while write_error lasts until a test clears it. A write_limit
  // of 4 turns ten bytes into writes of 4, 4 and 2, provided the caller loops. The flow state is
  // not looked at here, only in WriteNow.
  long Write(int, const void* buffer, std::size_t size) override {
    if (interrupt_next_write) {
      interrupt_next_write = false;
      errno = EINTR;
      return -1;
    }
    if (write_error != 0) {
      errno = write_error;
      return -1;
    }
    const std::size_t n = std::min(size, write_limit);
    writes.emplace_back(static_cast<const char*>(buffer), n);
    log.push_back("write:" + writes.back());
    return static_cast<long>(n);
  }

  long WriteNow(int fd, const void* buffer, std::size_t size) override {
    if (flow != Flow::kFlowing) {
      errno = EAGAIN;
      return -1;
    }
    return Write(fd, buffer, size);
  }
  bool DiscardOutput(int) override {
    log.push_back("discard output");
    // Each remedy cures only its own blockage: discarding frees kNotRead and restarting frees
    // kStopped. The wrong one is logged and changes nothing else.
    if (flow == Flow::kNotRead) flow = Flow::kFlowing;
    return true;
  }
  bool RestartOutput(int) override {
    log.push_back("restart output");
    if (flow == Flow::kStopped) flow = Flow::kFlowing;
    return true;
  }

  uint64_t NowMs() override { return now; }
  uint32_t MsSinceMidnight() override { return static_cast<uint32_t>(now % 86400000u); }
  // Throwing keeps the promise not to return and lets the test catch the status and carry on.
  [[noreturn]] void ExitProcess(int status) override { throw FakeExit{status}; }

  // Input scheduled at 1000 or earlier is therefore due from the start.
  uint64_t now = 1000;
  int columns = 80, rows = 25;
  bool in_is_tty = true, out_is_tty = true;
  bool hung_up = false;
  bool interrupt_next_write = false;
  bool interrupt_next_poll = false;
  bool refuse_settings = false;
  // Output that takes nothing: stopped by flow control until it is restarted, or not read
  // by the terminal until what waits in its queue is given up.
  enum class Flow { kFlowing, kStopped, kNotRead } flow = Flow::kFlowing;
  int write_error = 0;  // every write fails with this error number
  std::size_t write_limit = std::numeric_limits<std::size_t>::max();
  termios original{}, current{};
  std::vector<int> poll_timeouts;
  std::vector<std::string> writes;
  std::vector<std::string> log;

 private:
  struct Chunk {
    uint64_t at;
    std::string bytes;
  };
  struct Resize {
    uint64_t at;
    int columns, rows;
  };
  // A hang-up counts as input due, so Poll reports POLLIN and the host goes on to read the end of
  // file.
  bool InputDue() const { return hung_up || (!input.empty() && input.front().at <= now); }
  bool Ready() const { return InputDue() || !wake.empty(); }
  uint64_t NextEvent() const {
    uint64_t next = kForever;
    if (!input.empty()) next = std::min(next, input.front().at);
    if (!resizes.empty()) next = std::min(next, resizes.front().at);
    return next;
  }
  void ApplyResizes() {
    // Several resizes may be due together: the last size stays, and each leaves its own SIGWINCH
    // byte.
    while (!resizes.empty() && resizes.front().at <= now) {
      columns = resizes.front().columns;
      rows = resizes.front().rows;
      resizes.pop_front();
      Signal(SIGWINCH);
    }
  }
  std::deque<Chunk> input;
  std::deque<Resize> resizes;
  std::deque<char> wake;
};

}  // namespace zentrel::test
