#pragma once
#include <cstdint>
#include <string_view>

#include "platform/machine/host.h"
#include "platform/system/system_calls.h"

namespace zentrel {

// The backend of the commands that run without a terminal (show, get, set, check): no
// display, keyboard, mouse or sound, only the process's standard output and error. The
// toolkit is never started over it; the file services and the fatal I/O report work as
// in the interactive program, and the report goes to standard error. Made, it ignores
// SIGXFSZ, as the terminal backend does.
class StreamHost final : public Host {
 public:
  // utf8: the locale's character set is UTF-8 (console text is then sent as UTF-8).
  explicit StreamHost(bool utf8, SystemCalls& system = RealSystem());

  DisplayProfile Profile() override { return DisplayProfile::VgaColour(); }
  int Rows() override { return 25; }
  bool MousePresent() override { return false; }
  int MouseButtons() override { return 0; }
  uint64_t NowMs() override { return system_.NowMs(); }
  uint32_t MsSinceMidnight() override { return system_.MsSinceMidnight(); }
  // No input ever comes: answers false at once, whatever the deadline.
  bool WaitInput(uint64_t deadline_ms, InputEvent& event) override;
  void Present(const Cell*, int, int, const CursorState&) override {}
  void Tone(unsigned) override {}
  // Console text (the fatal I/O report) goes to standard error, in UTF-8 in a UTF-8 locale.
  int WriteConsole(std::string_view text) override;
  [[noreturn]] void Exit(int status) override;

  // Writes all the bytes to standard output or error; answers 0 or the error number.
  int WriteOutput(std::string_view bytes) { return WriteAll(1, bytes); }
  int WriteError(std::string_view bytes) { return WriteAll(2, bytes); }

 private:
  int WriteAll(int fd, std::string_view bytes);

  SystemCalls& system_;
  bool utf8_;
};

}  // namespace zentrel
