#include "platform/terminal/terminal_session.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace zentrel {

namespace {

// What the signal handlers need, prepared before a handler can run: they only write the
// restore string to the terminal, give back the saved settings, write one byte to the
// wake pipe and take the signal's default action.
struct HandlerState {
  volatile sig_atomic_t armed = 0;  // the modes are on: a handler must restore them
  int in_fd = -1;
  int out_fd = -1;
  int wake_fd = -1;
  termios saved{};
  char restore[4096];
  std::size_t restore_length = 0;
};

HandlerState g_handler;
TerminalSession* g_catcher = nullptr;

constexpr int kWakeSignals[] = {SIGWINCH, SIGCONT};
constexpr int kAllSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT,  SIGSEGV, SIGBUS, SIGFPE,
                               SIGILL,  SIGABRT, SIGTSTP, SIGWINCH, SIGCONT, SIGXFSZ};
struct sigaction g_previous[sizeof(kAllSignals) / sizeof(kAllSignals[0])];

void WriteFromHandler(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

void RestoreFromHandler() {
  if (!g_handler.armed) return;
  g_handler.armed = 0;
  WriteFromHandler(g_handler.out_fd, g_handler.restore, g_handler.restore_length);
  tcsetattr(g_handler.in_fd, TCSANOW, &g_handler.saved);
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
  RestoreFromHandler();
  SetDisposition(sig, SIG_DFL);
  raise(sig);
  errno = saved_errno;
}

void OnStopSignal(int);

// Ctrl-Z: give the shell its terminal back and stop; the program continues here on
// SIGCONT, whose handler asks the main loop to set the modes again and repaint.
void OnStopSignal(int) {
  const int saved_errno = errno;
  RestoreFromHandler();
  SetDisposition(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  SetDisposition(SIGTSTP, OnStopSignal);
  errno = saved_errno;
}

// SIGWINCH and SIGCONT: one byte, the signal number, wakes the wait.
void OnWakeSignal(int sig) {
  const int saved_errno = errno;
  const char byte = static_cast<char>(sig);
  if (g_handler.wake_fd >= 0) {
    [[maybe_unused]] ssize_t ignored = write(g_handler.wake_fd, &byte, 1);
  }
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
  modes_ = std::move(modes);
  set_.clear();
  restore_.clear();
  for (const TerminalMode& mode : modes_) set_ += mode.set;
  for (auto it = modes_.rbegin(); it != modes_.rend(); ++it) restore_ += it->reset;
  Publish();
  if (!Enter()) {
    active_ = false;
    if (catching_) g_handler.armed = 0;
    return false;
  }
  return true;
}

void TerminalSession::Publish() {
  if (!catching_) return;
  g_handler.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_handler.in_fd = in_fd_;
  g_handler.out_fd = out_fd_;
  g_handler.wake_fd = wake_[1];
  g_handler.saved = saved_;
  g_handler.restore_length = std::min(restore_.size(), sizeof(g_handler.restore));
  std::memcpy(g_handler.restore, restore_.data(), g_handler.restore_length);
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
  WriteAll(restore_);
  system_.SetTermios(in_fd_, saved_);
}

void TerminalSession::Resume() { Enter(); }

void TerminalSession::CatchSignals() {
  if (catching_) return;
  if (g_catcher != nullptr) g_catcher->ReleaseSignals();
  g_catcher = this;
  catching_ = true;
  Publish();
  if (active_) g_handler.armed = 1;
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
    sigaction(sig, nullptr, &previous);
    // A signal the program was started to ignore (nohup, a background job) stays ignored.
    if (previous.sa_handler == SIG_IGN && action.sa_handler == OnEndSignal) continue;
    sigaction(sig, &action, nullptr);
  }
}

void TerminalSession::ReleaseSignals() {
  if (!catching_) return;
  std::size_t i = 0;
  for (int sig : kAllSignals) sigaction(sig, &g_previous[i++], nullptr);
  g_handler.armed = 0;
  g_handler.wake_fd = -1;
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
