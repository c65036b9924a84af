#include "platform/terminal/terminal_session.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace zentrel {

namespace {

// What the signal handlers need, prepared before a handler can run: they only write the
// restore (or set) string to the terminal without waiting for it, give up or restart its
// output, change the terminal settings, write one byte to the wake pipe and take the
// signal's default action.
struct HandlerState {
  volatile sig_atomic_t armed = 0;  // the modes are on: a handler must restore them
  // Set by the SIGCONT handler: a stop was carried out and the program runs again.
  volatile sig_atomic_t continued = 0;
  int in_fd = -1;
  int out_fd = -1;
  // The terminal opened once more for the handlers alone, not blocking: a terminal that
  // does not read cannot hold a handler up, and the shell's own open file keeps its flags.
  int handler_fd = -1;
  int wake_fd = -1;
  // A session leader's process group is orphaned: the kernel discards its stop signals.
  bool session_leader = false;
  termios saved{};
  termios raw{};
  char restore[4096];
  std::size_t restore_length = 0;
  char set[4096];
  std::size_t set_length = 0;
};

HandlerState g_handler;
TerminalSession* g_catcher = nullptr;

constexpr int kWakeSignals[] = {SIGWINCH, SIGCONT};
constexpr int kAllSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,  SIGSEGV, SIGBUS, SIGFPE,
                               SIGILL,  SIGABRT, SIGTSTP, SIGWINCH, SIGCONT, SIGXFSZ};
struct sigaction g_previous[sizeof(kAllSignals) / sizeof(kAllSignals[0])];

// As much of the bytes as the terminal takes now; the rest is given up (a terminal that
// stops reading must not keep the program from ending). Without a descriptor of its own
// the terminal's is made non-blocking for the moment of the write. Answers how many went.
std::size_t WriteFromHandler(const char* bytes, std::size_t length) {
  int fd = g_handler.handler_fd;
  int flags = -1;
  if (fd < 0) {
    fd = g_handler.out_fd;
    flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return 0;
  }
  std::size_t sent = 0;
  while (sent < length) {
    const ssize_t n = write(fd, bytes + sent, length - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  if (flags >= 0) fcntl(fd, F_SETFL, flags);
  return sent;
}

void WakeFromHandler(int sig) {
  const char byte = static_cast<char>(sig);
  if (g_handler.wake_fd >= 0) {
    [[maybe_unused]] ssize_t ignored = write(g_handler.wake_fd, &byte, 1);
  }
}

// Answers whether the modes were on and are now undone.
bool RestoreFromHandler() {
  if (!g_handler.armed) return false;
  g_handler.armed = 0;
  WriteFromHandler(g_handler.restore, g_handler.restore_length);
  tcsetattr(g_handler.in_fd, TCSANOW, &g_handler.saved);
  return true;
}

// At the end: what the terminal has not taken of the program's output is given up, so that
// the restore string is the next thing it gets, however full its output queue was (a
// terminal or connection that stopped reading). Output that flow control stopped (tcflow,
// a serial line's handshake) takes nothing at all, not even into an empty queue: it is
// started again for the restore string, which also leaves the shell a terminal that shows
// what it writes.
bool RestoreForTheEnd() {
  if (!g_handler.armed) return false;
  g_handler.armed = 0;
  tcflush(g_handler.out_fd, TCOFLUSH);
  const std::size_t sent = WriteFromHandler(g_handler.restore, g_handler.restore_length);
  if (sent < g_handler.restore_length) {
    tcflow(g_handler.out_fd, TCOON);
    WriteFromHandler(g_handler.restore + sent, g_handler.restore_length - sent);
  }
  tcsetattr(g_handler.in_fd, TCSANOW, &g_handler.saved);
  return true;
}

void EnterFromHandler() {
  g_handler.armed = 1;
  tcsetattr(g_handler.in_fd, TCSANOW, &g_handler.raw);
  WriteFromHandler(g_handler.set, g_handler.set_length);
}

// The terminal on fd opened once more, for writing without blocking; -1 when it cannot be.
int OpenAgain(int fd) {
  char name[256];
  if (ttyname_r(fd, name, sizeof name) != 0) return -1;
  return open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

void SetDisposition(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, nullptr);
}

// SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals: restore the terminal, then let
// the signal end the process as it would have (the signal is blocked while this runs and
// arrives again on return, now with its default action; a crash repeats and dumps core).
void OnEndSignal(int sig) {
  const int saved_errno = errno;
  RestoreForTheEnd();
  SetDisposition(sig, SIG_DFL);
  raise(sig);
  errno = saved_errno;
}

void OnStopSignal(int);

// Ctrl-Z: give the shell its terminal back and stop; the program continues here on
// SIGCONT, whose handler asks the main loop to set the modes again and repaint.
// Without job control (ssh -t host zentrel-setup, tmux new-session zentrel-setup, a getty)
// the process group is orphaned and the kernel discards the stop: a session leader knows
// that beforehand and keeps the terminal as it is; any other process finds that no SIGCONT
// came and puts the terminal back at once, with a repaint.
void OnStopSignal(int) {
  if (g_handler.session_leader) return;
  const int saved_errno = errno;
  const bool restored = RestoreFromHandler();
  g_handler.continued = 0;
  SetDisposition(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  SetDisposition(SIGTSTP, OnStopSignal);
  if (restored && !g_handler.continued) {
    EnterFromHandler();
    WakeFromHandler(SIGWINCH);  // the picture went with the modes: paint it all again
  }
  errno = saved_errno;
}

// SIGWINCH and SIGCONT: one byte, the signal number, wakes the wait.
void OnWakeSignal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGCONT) g_handler.continued = 1;
  WakeFromHandler(sig);
  errno = saved_errno;
}

}  // namespace

TerminalSession::TerminalSession(SystemCalls& system, int in_fd, int out_fd)
    : system_(system), in_fd_(in_fd), out_fd_(out_fd) {
  if (!system_.MakePipe(wake_)) wake_[0] = wake_[1] = -1;
}

TerminalSession::~TerminalSession() {
  Restore();
  ReleaseSignals();
  for (int fd : wake_)
    if (fd >= 0) system_.Close(fd);
}

termios TerminalSession::RawSettings(const termios& original) {
  termios raw = original;
  // Every byte as it is typed: no break or parity marks, no 8th-bit stripping, CR stays CR
  // (Enter is 13, Ctrl-J is 10), and Ctrl-S / Ctrl-Q are keys instead of flow control.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                         ICRNL | IXON | IXOFF);
  // The output is positioned by escape sequences; "\n" must not add a carriage return.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // No echo and no line editing; ISIG stays, so Ctrl-C, Ctrl-\ and Ctrl-Z are signals.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw.c_lflag |= ISIG;
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // A read answers as soon as one byte is there.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool TerminalSession::Begin(std::vector<TerminalMode> modes) {
  if (active_) Restore();
  termios found{};
  if (!system_.GetTermios(in_fd_, found)) return false;
  saved_ = found;
  TakeModes(std::move(modes));
  Publish();
  if (!Enter()) {
    active_ = false;
    if (catching_) g_handler.armed = 0;
    return false;
  }
  // Opened once the set strings are out (the handlers write without it until then).
  if (catching_ && g_handler.handler_fd < 0) g_handler.handler_fd = OpenAgain(out_fd_);
  return true;
}

void TerminalSession::Change(std::vector<TerminalMode> modes, std::string_view now) {
  if (!active_) return;
  TakeModes(std::move(modes));
  Publish();
  if (catching_) g_handler.armed = 1;
  WriteAll(now);
}

void TerminalSession::TakeModes(std::vector<TerminalMode> modes) {
  modes_ = std::move(modes);
  set_.clear();
  restore_.clear();
  for (const TerminalMode& mode : modes_) set_ += mode.set;
  for (auto it = modes_.rbegin(); it != modes_.rend(); ++it) restore_ += it->reset;
}

void TerminalSession::Publish() {
  if (!catching_) return;
  g_handler.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_handler.in_fd = in_fd_;
  g_handler.out_fd = out_fd_;
  g_handler.wake_fd = wake_[1];
  g_handler.saved = saved_;
  g_handler.raw = RawSettings(saved_);
  g_handler.restore_length = std::min(restore_.size(), sizeof(g_handler.restore));
  std::memcpy(g_handler.restore, restore_.data(), g_handler.restore_length);
  g_handler.set_length = std::min(set_.size(), sizeof(g_handler.set));
  std::memcpy(g_handler.set, set_.data(), g_handler.set_length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

bool TerminalSession::Enter() {
  // Armed first: a signal in the middle of this finds something to undo.
  active_ = true;
  if (catching_) g_handler.armed = 1;
  if (!system_.SetTermios(in_fd_, Raw())) return false;
  WriteAll(set_);
  return true;
}

termios TerminalSession::Raw() const {
  termios raw = RawSettings(saved_);
  if (!signal_keys_) raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  return raw;
}

bool TerminalSession::SetSignalKeys(bool on) {
  if (on == signal_keys_) return true;
  signal_keys_ = on;
  return !active_ || system_.SetTermios(in_fd_, Raw());
}

void TerminalSession::Restore() {
  if (!active_) return;
  if (catching_) g_handler.armed = 0;
  active_ = false;
  SendRestore();
  system_.SetTermios(in_fd_, saved_);
}

void TerminalSession::SendRestore() {
  // A terminal that takes no output until `until`: as at an end signal, what it has not
  // taken is given up and the restore string goes whole, into output started again if flow
  // control stopped it.
  std::string_view rest = restore_;
  const uint64_t until = system_.NowMs() + kRestoreWaitMs;
  bool discarded = false, restarted = false;
  while (!rest.empty()) {
    const long n = system_.WriteNow(out_fd_, rest.data(), rest.size());
    if (n > 0) {
      rest.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return;  // the terminal has gone
    if (!discarded) {
      const uint64_t now = system_.NowMs();
      if (now < until) {
        pollfd out{out_fd_, POLLOUT, 0};
        system_.Poll(&out, 1, static_cast<int>(until - now));
        continue;
      }
      discarded = true;
      system_.DiscardOutput(out_fd_);
      rest = restore_;
    } else if (!restarted) {
      restarted = true;
      system_.RestartOutput(out_fd_);
    } else {
      return;
    }
  }
}

void TerminalSession::Resume() { Enter(); }

void TerminalSession::CatchSignals() {
  if (catching_) return;
  if (g_catcher != nullptr) g_catcher->ReleaseSignals();
  g_catcher = this;
  catching_ = true;
  g_handler.session_leader = getsid(0) == getpid();
  if (active_) g_handler.handler_fd = OpenAgain(out_fd_);
  Publish();
  if (active_) g_handler.armed = 1;
  // The handlers go in with one call a signal, which gives the disposition found. A signal
  // the program was started to ignore (nohup, a background job) stays ignored: its own
  // disposition goes back at once, and the signals wait meanwhile, so that one coming in
  // between is dropped as the ignored disposition drops it.
  sigset_t all, before;
  sigemptyset(&all);
  for (int sig : kAllSignals) sigaddset(&all, sig);
  sigprocmask(SIG_BLOCK, &all, &before);
  std::size_t i = 0;
  for (int sig : kAllSignals) {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = OnEndSignal;
    for (int wake : kWakeSignals)
      if (sig == wake) action.sa_handler = OnWakeSignal;
    if (sig == SIGTSTP) action.sa_handler = OnStopSignal;
    // A write past the file size limit (ulimit -f) fails with EFBIG, a fatal I/O error the
    // program reports, instead of killing it in the middle of a save.
    if (sig == SIGXFSZ) action.sa_handler = SIG_IGN;
    struct sigaction& previous = g_previous[i++];
    sigaction(sig, &action, &previous);
    if (previous.sa_handler == SIG_IGN && action.sa_handler == OnEndSignal) sigaction(sig, &previous, nullptr);
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void TerminalSession::ReleaseSignals() {
  if (!catching_) return;
  std::size_t i = 0;
  for (int sig : kAllSignals) sigaction(sig, &g_previous[i++], nullptr);
  g_handler.armed = 0;
  g_handler.wake_fd = -1;
  if (g_handler.handler_fd >= 0) close(g_handler.handler_fd);
  g_handler.handler_fd = -1;
  catching_ = false;
  g_catcher = nullptr;
}

unsigned TerminalSession::TakeWakes() {
  unsigned wakes = 0;
  if (wake_[0] < 0) return wakes;
  char bytes[64];
  for (;;) {
    const long n = system_.Read(wake_[0], bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (long i = 0; i < n; ++i) {
      if (bytes[i] == SIGWINCH) wakes |= kResized;
      if (bytes[i] == SIGCONT) wakes |= kContinued;
    }
    if (n < static_cast<long>(sizeof bytes)) break;
  }
  return wakes;
}

bool TerminalSession::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const long n = system_.Write(out_fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd out{out_fd_, POLLOUT, 0};
        system_.Poll(&out, 1, -1);
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace zentrel
