#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/host.h"

namespace zentrel {

// The program ended through Platform::Exit while running on the scripted backend.
struct ScriptedExit {
  int status;
};

// The program waited for input that the script does not hold.
class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An in-memory backend for tests: input events queued with the times at which they
// happen, a virtual clock that moves only when the program waits, and everything the
// program shows, rings and writes kept for the test to read.
class ScriptedHost : public Host {
 public:
  struct Tone {
    uint64_t at_ms;
    unsigned hz;
  };

  explicit ScriptedHost(int rows = 25, DisplayProfile profile = DisplayProfile::VgaColour());

  // --- Set-up ---
  void SetMouse(bool present, int buttons = 3) {
    mouse_present_ = present;
    mouse_buttons_ = buttons;
  }
  // The local time of day at which the virtual clock starts.
  void SetStartTimeOfDay(uint32_t ms_since_midnight) { start_of_day_ms_ = ms_since_midnight; }

  // --- The script: events happen at absolute times of the virtual clock ---
  void KeyAt(uint64_t at_ms, KeyStroke key);
  void MouseAt(uint64_t at_ms, uint8_t buttons, int column, int row);
  bool ScriptEmpty() const { return events_.empty(); }
  uint64_t LastEventTime() const { return last_event_ms_; }

  // The next console write fails with this error number.
  void FailConsoleWrite(int error) { console_failure_ = error; }
  // Something that happens outside the program (another program changing a file) when
  // the virtual clock reaches at_ms.
  void ActionAt(uint64_t at_ms, std::function<void()> action);
  // Called with the reason when the program waits for input the script does not hold,
  // before ScriptExhausted is thrown (the tests' machine reports the failure there, at the
  // test's own file and line).
  void OnScriptExhausted(std::function<void(const std::string&)> report) { exhausted_ = std::move(report); }

  // --- What the program did ---
  // The console text as it reached the user.
  const std::string& ConsoleOutput() const { return console_output_; }
  const std::vector<Tone>& Tones() const { return tones_; }
  int Frames() const { return frames_; }
  // Keep a copy of the screen at every moment the program waits (off by default).
  void KeepFrames(bool on) { keep_frames_ = on; }
  struct Frame {
    uint64_t at_ms;
    std::vector<Cell> cells;
    CursorState cursor;
    WindowMove move;  // the window being moved as the frame was shown
  };
  const std::vector<Frame>& KeptFrames() const { return kept_; }
  const CursorState& LastCursor() const { return cursor_; }
  const WindowMove& LastMove() const { return move_; }
  uint64_t Now() const { return now_ms_; }

  // --- Host ---
  DisplayProfile Profile() override { return profile_; }
  int Rows() override { return rows_; }
  bool MousePresent() override { return mouse_present_; }
  int MouseButtons() override { return mouse_buttons_; }
  uint64_t NowMs() override { return now_ms_; }
  uint32_t MsSinceMidnight() override;
  bool WaitInput(uint64_t deadline_ms, InputEvent& event) override;
  void Present(const Cell* cells, int columns, int rows, const CursorState& cursor) override;
  void MoveWindow(const WindowMove& move) override { move_ = move; }
  void Tone(unsigned hz) override;
  int WriteConsole(std::string_view text) override;
  [[noreturn]] void Exit(int status) override;

 private:
  struct Timed {
    uint64_t at_ms;
    InputEvent event;
  };
  int rows_;
  DisplayProfile profile_;
  bool mouse_present_ = true;
  int mouse_buttons_ = 3;
  uint32_t start_of_day_ms_ = 10u * 3600u * 1000u;
  uint64_t now_ms_ = 0;
  uint64_t last_event_ms_ = 0;
  std::deque<Timed> events_;
  void RunActions(uint64_t until_ms);
  std::multimap<uint64_t, std::function<void()>> actions_;
  std::function<void(const std::string&)> exhausted_;
  int console_failure_ = 0;
  std::string console_output_;
  std::vector<struct Tone> tones_;
  int frames_ = 0;
  bool keep_frames_ = false;
  std::vector<Frame> kept_;
  CursorState cursor_;
  WindowMove move_;
};

}  // namespace zentrel
