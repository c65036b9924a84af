#pragma once
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/system/system_calls.h"

namespace zentrel {

// One mode of the terminal: the bytes that set it and the bytes that undo it.
struct TerminalMode {
  std::string set;
  std::string reset;
};

// The terminal the program runs on, with every mode it has set: raw input (the signal
// keys Ctrl-C, Ctrl-\ and Ctrl-Z still work), then the mode strings in order. Restore
// undoes them in reverse order and gives back the settings found at the start, on a
// normal end, at Exit, and from the signal handlers when a signal ends or stops the
// program or it crashes.
class TerminalSession {
 public:
  // What the signal handlers have reported through the wake pipe.
  enum WakeBits : unsigned {
    kResized = 1,    // SIGWINCH: the window size changed
    kContinued = 2,  // SIGCONT: the program runs again after a stop
  };

  TerminalSession(SystemCalls& system, int in_fd, int out_fd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Saves the terminal settings, sets raw input and sends the set strings in order.
  // Answers false, with nothing changed, when the settings cannot be read or set.
  bool Begin(std::vector<TerminalMode> modes);
  // Sends the reset strings in reverse order and gives back the saved settings; does
  // nothing when the modes are not on. A terminal that takes no output for
  // kRestoreWaitMs (stopped by flow control, or no longer reading) has what it did not
  // take of the program's output given up, and output that flow control stopped started
  // again, so that the reset strings reach it; the end signals do the same at once.
  void Restore();
  static constexpr int kRestoreWaitMs = 200;
  // Replaces the modes that are on with `modes` (what Restore and Resume send from now on)
  // and sends `now`, the bytes that make the difference.
  void Change(std::vector<TerminalMode> modes, std::string_view now);
  // The modes that are on, in the order they were set.
  const std::vector<TerminalMode>& Modes() const { return modes_; }
  // Sets raw input and the modes again (after the program was stopped and continued).
  void Resume();
  // Whether Ctrl-C, Ctrl-\ and Ctrl-Z are signals (on from Begin) or keys like any other,
  // for a wait in which Ctrl-C answers as a key does.
  bool SetSignalKeys(bool on);

  // Catches the signals of the process for this session: SIGWINCH and SIGCONT wake the
  // wait; SIGTSTP restores the terminal and stops (where no stop can happen, without job
  // control, the terminal stays as it is); SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash
  // signals restore it and take their default action. The handlers never wait for the
  // terminal: at an end signal, what the terminal has not taken of the program's output is
  // given up before the restore string (and output stopped by flow control started again),
  // so that the restore string reaches it; at a stop, what it does not take at once of the
  // restore string is given up. One session at a time.
  void CatchSignals();
  void ReleaseSignals();

  // The end of the wake pipe to wait on, and what arrived through it since the last look.
  int WakeFd() const { return wake_[0]; }
  unsigned TakeWakes();

  // All bytes to the terminal, partial writes and interruptions retried.
  bool WriteAll(std::string_view bytes);
  bool Size(int& columns, int& rows) { return system_.WindowSize(out_fd_, columns, rows); }

  // The settings the terminal had before Begin, which Restore puts back.
  const termios& SavedSettings() const { return saved_; }

  // The raw input settings made from the terminal's own: no echo, no line editing,
  // no CR/NL translation, no XON/XOFF, no output processing; the signal keys kept.
  static termios RawSettings(const termios& original);

 private:
  // The modes, and the strings that set and undo them.
  void TakeModes(std::vector<TerminalMode> modes);
  bool Enter();
  void Publish();
  void SendRestore();
  // The raw input settings in force: RawSettings, without the signal keys when they are off.
  termios Raw() const;

  SystemCalls& system_;
  int in_fd_;
  int out_fd_;
  int wake_[2] = {-1, -1};
  termios saved_{};
  std::vector<TerminalMode> modes_;
  std::string set_;
  std::string restore_;
  bool active_ = false;
  bool catching_ = false;
  bool signal_keys_ = true;
};

}  // namespace zentrel
