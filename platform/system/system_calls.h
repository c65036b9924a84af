#pragma once
#include <poll.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>

namespace zentrel {

// The system calls the terminal backend makes, behind one small interface so that its
// waiting, repainting and ending can be checked without a terminal. Failures answer
// false or -1 and leave the reason in errno, as the calls themselves do.
class SystemCalls {
 public:
  virtual ~SystemCalls() = default;

  virtual bool IsTerminal(int fd) = 0;
  // The window size of the terminal on fd (TIOCGWINSZ).
  virtual bool WindowSize(int fd, int& columns, int& rows) = 0;
  virtual bool GetTermios(int fd, termios& settings) = 0;
  // Takes effect at once (TCSANOW).
  virtual bool SetTermios(int fd, const termios& settings) = 0;
  // A pipe whose two ends do not block and are closed on exec.
  virtual bool MakePipe(int fds[2]) = 0;
  virtual void Close(int fd) = 0;

  // poll(2): timeout_ms -1 waits without a limit.
  virtual int Poll(pollfd* fds, int count, int timeout_ms) = 0;
  virtual long Read(int fd, void* buffer, std::size_t size) = 0;
  virtual long Write(int fd, const void* buffer, std::size_t size) = 0;
  // A write that never waits: what the terminal on fd takes at once (O_NONBLOCK for the
  // moment of the call), else -1 with EAGAIN.
  virtual long WriteNow(int fd, const void* buffer, std::size_t size) = 0;
  // Gives up what was written to the terminal on fd and not sent yet (tcflush TCOFLUSH).
  virtual bool DiscardOutput(int fd) = 0;
  // Starts output again that flow control stopped (tcflow TCOON).
  virtual bool RestartOutput(int fd) = 0;

  // Milliseconds of CLOCK_MONOTONIC, and the local time of day in milliseconds.
  virtual uint64_t NowMs() = 0;
  virtual uint32_t MsSinceMidnight() = 0;

  // Ends the process with the status.
  [[noreturn]] virtual void ExitProcess(int status) = 0;
};

// The calls of the running process.
SystemCalls& RealSystem();

}  // namespace zentrel
