#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/host.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/output_writer.h"
#include "platform/terminal/screen_placement.h"
#include "platform/system/system_calls.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/terminal_entry.h"
#include "platform/terminal/terminal_identity.h"
#include "platform/terminal/terminal_session.h"

namespace zentrel {

// The real backend: the program's display, keyboard and mouse on the terminal it runs in.
// It sleeps in poll() on the terminal and the wake pipe until input, a resize, the lone-Esc
// timeout or the caller's deadline; it shows each frame with one write; it gives the
// terminal back on every way the program ends.
// The program's screen is 80 x 25 whatever the terminal's size; ScreenPlacement says where
// it stands on the terminal (centred, or 24 of its rows on a terminal of 24). A terminal
// too small for it shows a message instead, and keys and clicks wait until it grows.
class TerminalHost final : public Host {
 public:
  // How to open it; the defaults are the running process on its own terminal.
  struct Options {
    SystemCalls* system = nullptr;  // RealSystem() when null
    int in_fd = 0;
    int out_fd = 1;
    const char* term = nullptr;  // the terminal type (TERM)
    TerminalEnvironment environment;  // what TMUX and STY say (none set by default)
    bool utf8 = false;           // the locale's character set is UTF-8
    bool catch_signals = false;  // install the signal handlers of the process
    // LINES and COLUMNS, for a terminal that reports no size (0: not set).
    int lines = 0;
    int columns = 0;
  };

  // Opens the terminal of the process: TERM, TMUX, STY, LINES and COLUMNS from the
  // environment, UTF-8 from the locale (LC_CTYPE), signals caught. A terminal that reports
  // a size of 0 (a serial console before stty rows and cols) has the size LINES and
  // COLUMNS give, else the entry's lines and cols, else 80 x 24, as terminfo programs do. On a terminal too small for the screen it shows a
  // message until the terminal grows, or until Esc or Ctrl-C. On failure answers null with a
  // message for standard error and the exit status: 3 when there is no usable terminal, 4
  // when it was too small and the user left.
  static std::unique_ptr<TerminalHost> Open(std::string& error_message, int& exit_status);
  static std::unique_ptr<TerminalHost> Open(const Options& options, std::string& error_message,
                                            int& exit_status);

  ~TerminalHost() override;

  DisplayProfile Profile() override;
  int Rows() override { return ScreenPlacement::kRows; }
  bool MousePresent() override { return mouse_; }
  int MouseButtons() override { return mouse_ ? 3 : 0; }
  uint64_t NowMs() override { return system_.NowMs(); }
  uint32_t MsSinceMidnight() override { return system_.MsSinceMidnight(); }
  bool WaitInput(uint64_t deadline_ms, InputEvent& event) override;
  void Present(const Cell* cells, int columns, int rows, const CursorState& cursor) override;
  void MoveWindow(const WindowMove& move) override { move_ = move; }
  void Tone(unsigned hz) override;
  int WriteConsole(std::string_view text) override;
  [[noreturn]] void Exit(int status) override;

  // The terminal modes for these capabilities, in the order they are set.
  // The questions to the terminal (TerminalIdentity) go first of all.
  static std::vector<TerminalMode> ModesFor(const TerminalCaps& caps);

  // How long the first frame waits for the terminal's answer, from when the questions went
  // out: a few milliseconds, and on a line slower than a pseudo-terminal's nominal 38400
  // baud (a serial line, a modem) the time the questions and the longest answer take on
  // it. `baud` 0: not known. A terminal that answers late (`late`) is waited for longer.
  static uint64_t AnswerWaitMs(int baud, std::size_t question_bytes, bool late = false);
  // The mouse reporting modes, in the order they are set.
  static std::vector<TerminalMode> MouseModes();
  std::vector<TerminalMode> ModesAfterMouseChange(std::vector<TerminalMode> modes) const;

 private:
  TerminalHost(const Options& options, TerminalCaps caps, TerminalEntry entry);
  // The rest of the start, once the questions are out: the size, the writer, the decoder.
  void Start(const Options& options);

  // What a sleep in poll ended with: the terminal or the wake pipe has something, or
  // neither (the time came), or a signal broke it off.
  struct Readiness {
    bool tty = false;
    bool wake = false;
    bool interrupted = false;
  };
  // Sleeps until the terminal or the wake pipe has something, or the clock reaches wake_at
  // (kNoDeadline: no limit). A terminal that cannot be polled any more has gone.
  Readiness Sleep(uint64_t wake_at);
  // Takes what the wake pipe has and one read of what the tty has, for the decoder.
  void TakeInput(bool tty_ready, bool wake_ready);
  // The next event for the program of what has been read, sequences ending by the clock at
  // now_ms.
  bool NextEvent(uint64_t now_ms, InputEvent& event);
  // The next event the decoder makes of what has been read, the terminal's answers taken on
  // the way; false when it has none (yet).
  bool Decode(uint64_t now_ms, InputEvent& event);
  // What a decoded event comes to for the program: mouse cells on the screen; false when
  // it is not for the program.
  bool Accept(InputEvent& event);
  void OnReply(const TerminalReply& reply);
  // What the terminal's answer sets in the writer, as the capabilities `caps` have it.
  struct WriterSettings {
    Repeats repeats = Repeats::kNone;
    TermString1 rep;
    bool line_drawing = false;
    bool text_kept = false;
    bool erases_in_colour = false;
  };
  static WriterSettings SettingsFor(const TerminalCaps& caps);
  static bool SameSettings(const WriterSettings& a, const WriterSettings& b);
  // While the first frame waits for the answer: that frame made as the answer the family
  // expects would have the writer make it, kept to be written if the answer comes and sets
  // the writer just so.
  void GuessFirstFrame();
  // Writes the guessed frame where it holds; false where it has to be made again.
  bool ShowGuess();
  // The entry's key strings, read once: after the first frame, or before, when the decoder
  // first wants them.
  void TakeEntryKeys();
  // Before the first frame: sleeps until the terminal's closing answer is in or the wait
  // for it is over, keeping the keys typed meanwhile.
  void AwaitAnswer();
  // The terminal's report of its cursor shape ("2 q"): the shape given back at the end.
  void CursorShapeReported(const std::string& setting);
  void OnResize();
  // After the screen moved under a held pointer: a report of the cell it is over now, so
  // that a drag goes on from where the user sees the pointer.
  void Repoint();
  void Show();
  // The bytes of the frame from `writer` at `placement` (Follow done there); whether the
  // view moved in `view_moved`.
  std::string FrameBytes(OutputWriter& writer, ScreenPlacement& placement, bool& view_moved);
  // Writes the bytes of a frame made at `now`.
  void Send(std::string bytes, bool view_moved, uint64_t now);
  // In place of the screen while the terminal is too small for it.
  void ShowTooSmall();
  // At the start on a terminal too small: true once it has grown, false on Esc or Ctrl-C.
  bool AwaitRoom();
  bool LeaveKeyTyped();
  [[noreturn]] void TerminalLost();

  SystemCalls& system_;
  int in_fd_;
  bool utf8_;
  TerminalCaps caps_;
  TerminalEntry entry_;  // loaded until its key strings are read
  TerminalSession session_;
  std::optional<OutputWriter> writer_;  // made by Start
  TerminalIdentity identity_;
  InputDecoder decoder_;
  int term_columns_ = 0;
  int term_rows_ = 0;
  ScreenPlacement placement_;
  bool mouse_;
  // Reports made here rather than read: where the pointer is after the screen moved.
  std::deque<InputEvent> events_;
  // When the tty was last seen to have nothing more to read.
  uint64_t looked_ms_ = 0;
  // The time of the last read, and whether it filled the buffer.
  uint64_t last_read_ms_ = 0;
  bool last_read_full_ = false;
  // The last frame the program presented, kept to repaint after a resize or a stop.
  std::vector<Cell> cells_;
  int columns_ = 80;
  CursorState cursor_;
  WindowMove move_;
  bool have_frame_ = false;
  bool clear_first_ = false;  // the next frame starts on a cleared screen
  bool given_back_ = false;     // the console text has been written: nothing more is shown
  bool message_shown_ = false;  // the terminal shows the too-small message
  bool starting_ = false;       // waiting at the start for a terminal large enough
  MouseReport last_report_;     // the terminal's last mouse report, in its own cells
  bool pointer_stale_ = false;  // the screen moved under the pointer since that report
  bool shape_asked_ = false;    // the terminal was asked for its cursor shape
  uint64_t answer_deadline_ = 0;  // the first frame waits for the answer until then (0: not)
  // The first frame made for the expected answer (GuessFirstFrame).
  struct FrameGuess {
    OutputWriter writer;
    ScreenPlacement placement;
    WriterSettings settings;
    std::string bytes;
    bool view_moved = false;
  };
  std::optional<FrameGuess> guess_;
  // On a serial line below 38400 baud (0: not such a line): the time the line has carried
  // what was written by, as its speed gives it, and whether the newest frame waits for it.
  // A frame written while the line is still busy would only queue behind the last one;
  // keys typed meanwhile make it out of date, so only the newest goes, once the line is free.
  int line_baud_ = 0;
  uint64_t line_free_ms_ = 0;
  bool frame_held_ = false;
};

}  // namespace zentrel
