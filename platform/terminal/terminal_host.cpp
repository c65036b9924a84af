#include "platform/terminal/terminal_host.h"

#include <errno.h>
#include <signal.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/machine/cp437.h"
#include "platform/system/process_environment.h"

namespace zentrel {

namespace {

constexpr uint64_t kNoDeadline = std::numeric_limits<uint64_t>::max();
constexpr std::size_t kReadSize = 4096;
// The first frame's wait for the terminal's answer on a local terminal. From the questions
// to the closing answer, measured: tmux 3.3a 0.2-0.8 ms, GNU screen 4.9 0.14-0.4 ms, xterm
// 379 and rxvt-unicode 9.30 on Xvfb 0.14-0.5 ms, mosh 1.4 (whose server answers) 0.13-0.4
// ms; the first answer of a run is the slowest. Five milliseconds is six times the slowest
// of them, for a loaded machine, and little enough that a terminal that never answers
// starts no later than one notices (the program's own start-up runs in the meantime).
constexpr uint64_t kAnswerWaitMs = 5;
// The wait where the environment names a terminal that answers later: VTE 0.70 answers
// 10.5-10.9 ms after the questions (it reads in its own update cycle), and 13-18.5 ms when
// the program is the command the terminal was started with; kitty 0.26 3.4-4.1 ms, and up
// to 7.7 ms on a busy machine (its input_delay is 3 ms). The first frame then has the
// one-byte glyphs and repeats at once (1,475 bytes), where after 5 ms it would go in UTF-8
// (5,526) and all again with the first key after the answer.
constexpr uint64_t kLateAnswerWaitMs = 25;
// The longest answer of the three that the program takes in: a version report of some 40
// bytes, secondary attributes of 15 and primary ones of up to 40.
constexpr std::size_t kLongestAnswerBytes = 100;
// Keys typed while the first frame waits for the answer, beyond which it waits no longer.
constexpr std::size_t kKeysAhead = 64;
// The version the expected answer is taken to give: the newest, which has every repeat its
// kind is known for. An older one that repeats less sets the writer otherwise.
constexpr uint32_t kExpectedVersion = 999999;

// The same repeat string: both none, or both "ESC [" n final of the same kind.
bool SameRep(const TermString1& a, const TermString1& b) {
  if (!a || !b) return !a && !b;
  const CsiString* x = a.target<CsiString>();
  const CsiString* y = b.target<CsiString>();
  return x != nullptr && y != nullptr && x->final == y->final && x->origin == y->origin;
}

// The line speed the terminal's settings give, in baud; 0 when they give none.
int BaudOf(const termios& settings) {
  static constexpr std::pair<speed_t, int> kSpeeds[] = {
      {B50, 50},       {B75, 75},       {B110, 110},     {B134, 134},     {B150, 150},
      {B200, 200},     {B300, 300},     {B600, 600},     {B1200, 1200},   {B1800, 1800},
      {B2400, 2400},   {B4800, 4800},   {B9600, 9600},   {B19200, 19200}, {B38400, 38400},
      {B57600, 57600}, {B115200, 115200}, {B230400, 230400}};
  const speed_t speed = cfgetospeed(&settings);
  for (const auto& [code, baud] : kSpeeds) {
    if (code == speed) return baud;
  }
  return 0;
}

std::string Without(std::string text, std::string_view part) {
  for (std::size_t at; (at = text.find(part)) != std::string::npos;) text.erase(at, part.size());
  return text;
}

// What a terminal too small for the screen has, and what the program needs.
std::string TooSmallMessage(int columns, int rows) {
  return "zentrel-setup needs a terminal of at least " + std::to_string(ScreenPlacement::kMinColumns) +
         " columns and " + std::to_string(ScreenPlacement::kMinRows) + " rows; this one has " +
         std::to_string(columns) + " x " + std::to_string(rows) + ".";
}

// The words of `text` in lines of at most `width` characters (a longer word is cut).
std::vector<std::string> Wrap(std::string_view text, int width) {
  const std::size_t w = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> lines(1);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    while (!word.empty()) {
      std::string& line = lines.back();
      const std::size_t room = line.empty() ? w : (line.size() + 1 < w ? w - line.size() - 1 : 0);
      if (word.size() <= room) {
        if (!line.empty()) line += ' ';
        line += word;
        word = {};
      } else if (line.empty()) {
        line = std::string(word.substr(0, w));
        word.remove_prefix(w);
        lines.emplace_back();
      } else {
        lines.emplace_back();
      }
    }
  }
  if (lines.back().empty() && lines.size() > 1) lines.pop_back();
  return lines;
}

// LINES or COLUMNS: a positive number, else 0.
int SizeFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return 0;
  char* end = nullptr;
  const long n = std::strtol(value, &end, 10);
  return end != value && *end == '\0' && n > 0 && n <= 9999 ? static_cast<int>(n) : 0;
}

}  // namespace

std::vector<TerminalMode> TerminalHost::MouseModes() {
  return {
      // Mouse button press and release reports: clicks on menus, buttons and close icons.
      {"\x1b[?1000h", "\x1b[?1000l"},
      // Motion reports while a button is held: dragging a window by its frame.
      {"\x1b[?1002h", "\x1b[?1002l"},
      // SGR encoding of those reports: any column, and the release names its button.
      {"\x1b[?1006h", "\x1b[?1006l"},
  };
}

// The modes on after an answer turned the mouse on or off: those set at the start stay, to be
// undone at the end as they were set (the keypad's among them, whatever the answer says of
// the family now), but for the mouse's; and the modes are no longer restored where the
// answer shows a terminal that does not save them.
std::vector<TerminalMode> TerminalHost::ModesAfterMouseChange(std::vector<TerminalMode> modes) const {
  const std::vector<TerminalMode> mouse = MouseModes();
  std::erase_if(modes, [&](const TerminalMode& mode) {
    const bool of_the_mouse = std::any_of(mouse.begin(), mouse.end(),
                                          [&](const TerminalMode& m) { return m.set == mode.set; });
    const bool saving = mode.set.starts_with("\x1b[?") && mode.set.ends_with('s');
    return of_the_mouse || (saving && !caps_.family.ReportsModes());
  });
  if (caps_.mouse) modes.insert(modes.end(), mouse.begin(), mouse.end());
  return modes;
}

std::vector<TerminalMode> TerminalHost::ModesFor(const TerminalCaps& caps) {
  std::vector<TerminalMode> modes;
  // Who the terminal is, asked of the terminal itself before anything else, so that its
  // answer is under way while the program starts: it completes the family
  // (TerminalIdentity). Nothing to undo; the answers come in as input.
  const std::string queries = TerminalIdentity::Queries(caps);
  if (!queries.empty()) modes.push_back({queries, ""});
  // The private modes the program sets and the terminal's own values of them: where the
  // terminal saves and restores them (xterm's XTSAVE and XTRESTORE), they are saved first
  // and restored last, after the resets below, so that each is left as it was found (an
  // xterm with metaSendsEscape on keeps it). Elsewhere the resets alone undo them.
  std::string found;
  if (caps.family.ReportsModes()) {
    if (caps.smkx.find("\x1b[?1h") != std::string::npos) found += ";1";
    if (caps.family.HasMetaSendsEscape()) found += ";1036";
    if (caps.mouse) found += ";1000;1002;1006";
  }
  if (!found.empty()) modes.push_back({"\x1b[?" + found.substr(1) + "s", "\x1b[?" + found.substr(1) + "r"});
  // The alternate screen: the program draws on a screen of its own, and at the end the
  // shell's screen and scrollback come back as they were. Before it is left, the screen is
  // cleared in the normal rendition (reset by then): where there is no alternate screen
  // (the Linux console, vt100) or the terminal ignores it (GNU screen, mosh), the program's
  // picture is gone and the console text after it starts on the top row of a clean screen.
  if (!caps.smcup.empty() || !caps.rmcup.empty() || !caps.clear.empty())
    modes.push_back({caps.smcup, caps.clear + caps.rmcup});
  // Keypad transmit: the cursor and function keys send the strings the entry lists for
  // them, the ones the decoder has learnt. The keypad's own application mode (ESC =) is
  // left out: numeric, the keypad sends digits with NumLock on and cursor keys with NumLock
  // off in every terminal (in application mode PuTTY sends ESC O w for its 7, and xterm's
  // entry names that Home). It stays where the entry's F keys are keypad keys (vt100), and
  // in rxvt, which sends digits with NumLock on there too and its cursor keys as ESC O w
  // to ESC O y (the decoder reads them so), the centre key included.
  std::string smkx = caps.smkx, rmkx = caps.rmkx;
  if (!caps.keypad_function_keys && !caps.family.KeypadCursorKeys()) {
    smkx = Without(smkx, "\x1b=");
    rmkx = Without(rmkx, "\x1b>");
  }
  if (!smkx.empty() || !rmkx.empty()) modes.push_back({smkx, rmkx});
  // xterm's metaSendsEscape: Alt with a key sends Esc and the key, which the decoder reads
  // as the PC's Alt keystrokes, instead of setting the 8th bit.
  if (caps.family.HasMetaSendsEscape()) modes.push_back({"\x1b[?1036h", "\x1b[?1036l"});
  if (caps.mouse) {
    for (const TerminalMode& mode : MouseModes()) modes.push_back(mode);
  }
  // What the frames change on the way: colours, the character set, the cursor's visibility
  // and shape. Nothing to set here; at the end the normal rendition and character set, a
  // visible cursor and the shape found (or else the terminal's own) come back before the
  // other modes are undone; the shape last, since a cnorm may set the blinking too
  // (xterm's "ESC [ ? 12 l").
  std::string normal_set;
  if (!queries.empty() && caps.utf8 && caps.sgr0.find(caps.rmacs) == std::string::npos) normal_set = caps.rmacs;
  const std::string& shape = caps.cursor_found.empty() ? caps.cursor_default : caps.cursor_found;
  modes.push_back({"", caps.sgr0 + normal_set + caps.cnorm + shape});
  return modes;
}

std::unique_ptr<TerminalHost> TerminalHost::Open(std::string& error_message, int& exit_status) {
  Options options;
  options.term = std::getenv("TERM");
  options.environment = TerminalEnvironment::OfProcess();
  options.utf8 = LocaleIsUtf8();
  options.lines = SizeFromEnvironment("LINES");
  options.columns = SizeFromEnvironment("COLUMNS");
  options.catch_signals = true;
  return Open(options, error_message, exit_status);
}

std::unique_ptr<TerminalHost> TerminalHost::Open(const Options& options, std::string& error_message,
                                                 int& exit_status) {
  SystemCalls& system = options.system != nullptr ? *options.system : RealSystem();
  exit_status = 3;
  if (!system.IsTerminal(options.in_fd)) {
    error_message =
        "zentrel-setup: standard input is not a terminal; run it at a console or in a terminal window.";
    return nullptr;
  }
  if (!system.IsTerminal(options.out_fd)) {
    error_message =
        "zentrel-setup: standard output is not a terminal; run it at a console or in a terminal window.";
    return nullptr;
  }
  if (options.term == nullptr || *options.term == '\0') {
    error_message =
        "zentrel-setup: the terminal type is not known (TERM is not set); set TERM to the name of "
        "your terminal, such as xterm-256color.";
    return nullptr;
  }
  TerminalCaps caps;
  TerminalEntry entry;
  std::string caps_error;
  if (!LoadTerminalCaps(options.term, options.environment, options.out_fd, options.utf8, caps, caps_error,
                        entry)) {
    error_message = "zentrel-setup: " + caps_error;
    return nullptr;
  }
  // The questions go out as early as they can: only what they and the modes need comes
  // before them (the signals caught first, so that an end signal always restores the
  // terminal), the rest of the start while their answer is on its way.
  std::unique_ptr<TerminalHost> host(new TerminalHost(options, std::move(caps), std::move(entry)));
  if (options.catch_signals) host->session_.CatchSignals();
  if (!host->session_.Begin(ModesFor(host->caps_))) {
    error_message = std::string("zentrel-setup: cannot set up the terminal: ") + std::strerror(errno) + ".";
    return nullptr;
  }
  host->Start(options);
  const int baud = BaudOf(host->session_.SavedSettings());
  if (baud > 0 && baud < 38400) host->line_baud_ = baud;
  if (const std::string queries = TerminalIdentity::Queries(host->caps_); !queries.empty())
    host->answer_deadline_ =
        system.NowMs() + AnswerWaitMs(baud, queries.size(), host->caps_.family.AnswersLate());
  // Some terminals start the program before they reach their size: wait for it.
  if (!host->placement_.Fits() && !host->AwaitRoom()) {
    error_message = TooSmallMessage(host->term_columns_, host->term_rows_);
    exit_status = 4;
    return nullptr;  // the terminal is given back as the host goes
  }
  exit_status = 0;
  return host;
}

TerminalHost::TerminalHost(const Options& options, TerminalCaps caps, TerminalEntry entry)
    : system_(options.system != nullptr ? *options.system : RealSystem()),
      in_fd_(options.in_fd),
      utf8_(options.utf8),
      caps_(std::move(caps)),
      entry_(std::move(entry)),
      session_(system_, options.in_fd, options.out_fd),
      mouse_(caps_.mouse) {}

void TerminalHost::Start(const Options& options) {
  int columns = 0, rows = 0;
  if (!system_.WindowSize(options.out_fd, columns, rows)) columns = rows = 0;
  if (columns <= 0)
    columns = options.columns > 0 ? options.columns : caps_.entry_columns > 0 ? caps_.entry_columns : 80;
  if (rows <= 0) rows = options.lines > 0 ? options.lines : caps_.entry_rows > 0 ? caps_.entry_rows : 24;
  term_columns_ = columns;
  term_rows_ = rows;
  writer_.emplace(caps_);
  // The terminal's answers come first, and they are read without the entry's key strings.
  decoder_.SetKeyStringsPending(entry_.Loaded());
  decoder_.SetUtf8(utf8_);
  decoder_.SetFamily(caps_.family);
  decoder_.SetMouseReports(caps_.mouse);
  placement_.SetTerminalSize(columns, rows);
  decoder_.SetArea(std::max(columns, 1), std::max(rows, 1));
  // The margin around a centred screen starts blank in the terminal's own colours.
  clear_first_ = placement_.HasMargin();
}

TerminalHost::~TerminalHost() = default;

DisplayProfile TerminalHost::Profile() {
  // A terminal without colours gets the monochrome display, and so the monochrome colour set.
  return caps_.colours > 0 ? DisplayProfile::VgaColour() : DisplayProfile::VgaMono();
}

bool TerminalHost::NextEvent(uint64_t now_ms, InputEvent& event) {
  if (!events_.empty()) {  // a report of where the pointer is now (Repoint)
    event = events_.front();
    events_.pop_front();
    return true;
  }
  return Decode(now_ms, event);
}

bool TerminalHost::Decode(uint64_t now_ms, InputEvent& event) {
  for (;;) {
    const InputDecoder::Result result = decoder_.Next(now_ms, event);
    if (result == InputDecoder::Result::kEvent) {
      if (Accept(event)) return true;
    } else if (result == InputDecoder::Result::kReply) {
      OnReply(decoder_.Reply());
    } else if (result == InputDecoder::Result::kKeyStringsWanted) {
      TakeEntryKeys();
    } else if (result != InputDecoder::Result::kRejected) {
      return false;
    }
  }
}

bool TerminalHost::WaitInput(uint64_t deadline_ms, InputEvent& event) {
  for (;;) {
    // What has been read comes first. The terminal is read again only when that is used
    // up, so what the program has not taken yet is at most one read and an unfinished
    // sequence; the rest waits in the terminal. An unfinished sequence is given up by the
    // clock only once the terminal was seen to have nothing more at the end of its time.
    if (NextEvent(looked_ms_, event)) return true;

    // Sleep until input, a signal, the caller's deadline, the end of a lone Esc or the line
    // free for a frame that waits for it.
    uint64_t wake_at = std::min(deadline_ms, decoder_.Deadline());
    if (frame_held_) wake_at = std::min(wake_at, line_free_ms_);
    const Readiness ready = Sleep(wake_at);
    if (ready.interrupted) continue;
    if (!ready.tty) looked_ms_ = system_.NowMs();
    if (ready.tty || ready.wake) {
      TakeInput(ready.tty, ready.wake);
      continue;
    }
    if (frame_held_ && system_.NowMs() >= line_free_ms_) Show();
    if (NextEvent(looked_ms_, event)) return true;
    if (looked_ms_ >= deadline_ms) return false;
  }
}

TerminalHost::Readiness TerminalHost::Sleep(uint64_t wake_at) {
  const uint64_t now = system_.NowMs();
  int timeout = -1;
  if (wake_at != kNoDeadline)
    timeout = wake_at <= now ? 0 : static_cast<int>(std::min<uint64_t>(wake_at - now, INT_MAX));
  pollfd fds[2] = {{in_fd_, POLLIN, 0}, {session_.WakeFd(), POLLIN, 0}};
  const int count = session_.WakeFd() >= 0 ? 2 : 1;
  const int ready = system_.Poll(fds, count, timeout);
  if (ready < 0) {
    if (errno != EINTR && errno != EAGAIN) TerminalLost();
    return {.interrupted = true};
  }
  return {.tty = ready > 0 && fds[0].revents != 0,
          .wake = ready > 0 && count == 2 && fds[1].revents != 0};
}

void TerminalHost::TakeInput(bool tty_ready, bool wake_ready) {
  if (wake_ready) {
    const unsigned wakes = session_.TakeWakes();
    if (wakes & TerminalSession::kContinued) session_.Resume();
    if (wakes != 0) OnResize();
  }
  if (!tty_ready) return;
  uint8_t bytes[kReadSize];
  const long n = system_.Read(in_fd_, bytes, sizeof bytes);
  if (n > 0) {
    const uint64_t now = system_.NowMs();
    // A read that filled the buffer may have left more in the terminal: what the next read
    // takes was there then already (a key sequence cut by the end of the buffer stays one).
    decoder_.Push(bytes, static_cast<std::size_t>(n), last_read_full_ ? last_read_ms_ : now);
    last_read_full_ = static_cast<std::size_t>(n) == sizeof bytes;
    last_read_ms_ = now;
    if (!last_read_full_) looked_ms_ = now;
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
    // End of input or an error: the terminal has gone (hung up, window closed).
    TerminalLost();
  }
}

void TerminalHost::TerminalLost() {
  session_.Restore();
  system_.ExitProcess(128 + SIGHUP);
  std::abort();  // not reached
}

bool TerminalHost::Accept(InputEvent& event) {
  if (event.kind == InputEvent::Kind::kMouse) {
    const uint8_t held = placement_.ScreenButtons();
    last_report_ = event.mouse;
    if (!placement_.MapMouse(last_report_, event.mouse)) return false;
    // While the screen is not shown only a button let go still counts: it ends a drag.
    if (!placement_.Fits()) return (held & ~event.mouse.buttons) != 0;
    return true;
  }
  // Keys wait for a terminal large enough to show what they act on: they are dropped.
  return placement_.Fits();
}

void TerminalHost::OnReply(const TerminalReply& reply) {
  if (reply.kind == TerminalReply::Kind::kSetting) {
    CursorShapeReported(reply.text);
    return;
  }
  const std::optional<TerminalKind> answer = identity_.Take(reply);
  if (!answer) return;
  // What the answer changes is applied at once: the modes, what the writer may send, and
  // the cells already drawn that would look different now.
  const bool mouse_before = caps_.mouse, bce_before = caps_.bce;
  caps_.family.TakeAnswer(*answer, identity_.Version());
  AddFamilyCapabilities(caps_);
  // The cursor's shape as the terminal has it, asked once it has said that it is xterm
  // (DECRQSS; GNU screen, which may call itself xterm, draws the rest of the frame out of
  // place after that question): the answer is the shape given back at the end. An answer
  // that comes after the program has shown a shape of its own would be that shape, not the
  // user's: then the end gives the terminal's default instead.
  const bool asks_shape = *answer == TerminalKind::kXterm && caps_.family.ReportsModes() &&
                          caps_.family.CursorShapes() == TerminalQuirks::CursorShapes::kDecscusr &&
                          !caps_.cursor_block.empty() && !shape_asked_ && !writer_->ShapeSent();
  if (asks_shape) {
    session_.WriteAll("\x1bP$q q\x1b\\");
    shape_asked_ = true;
  }
  const WriterSettings settings = SettingsFor(caps_);
  writer_->SetRepeats(settings.repeats, settings.rep);
  writer_->SetLineDrawing(settings.line_drawing, settings.text_kept);
  if (caps_.mouse != mouse_before) {
    // Undone in the reverse order of setting, as at the end.
    std::vector<TerminalMode> mouse = MouseModes();
    if (!caps_.mouse) std::reverse(mouse.begin(), mouse.end());
    std::string now;
    for (const TerminalMode& mode : mouse) now += caps_.mouse ? mode.set : mode.reset;
    session_.Change(ModesAfterMouseChange(session_.Modes()), now);
    decoder_.SetMouseReports(caps_.mouse);
    mouse_ = caps_.mouse;
  }
  if (caps_.bce != bce_before) {
    // Blanks erased in the colour come out in the default one: draw them all again.
    const bool erased_in_colour = bce_before && writer_->State().known;
    writer_->SetErasesInColour(caps_.bce);
    if (erased_in_colour) {
      writer_->Invalidate();
      if (have_frame_) Show();
    }
  }
}

TerminalHost::WriterSettings TerminalHost::SettingsFor(const TerminalCaps& caps) {
  WriterSettings settings;
  settings.repeats = caps.family.Repeated();
  settings.rep = caps.rep;
  settings.line_drawing = caps.utf8 && caps.family.LineDrawingInUtf8();
  settings.text_kept = settings.line_drawing && caps.family.TextKeptInLineDrawing();
  settings.erases_in_colour = caps.bce;
  return settings;
}

bool TerminalHost::SameSettings(const WriterSettings& a, const WriterSettings& b) {
  return a.repeats == b.repeats && SameRep(a.rep, b.rep) && a.line_drawing == b.line_drawing &&
         a.text_kept == b.text_kept && a.erases_in_colour == b.erases_in_colour;
}

void TerminalHost::GuessFirstFrame() {
  // The writer as the expected answer would leave it (OnReply), before the real one.
  TerminalCaps expected = caps_;
  expected.family.TakeAnswer(caps_.family.ExpectedAnswer(), kExpectedVersion);
  AddFamilyCapabilities(expected);
  FrameGuess& guess = guess_.emplace(FrameGuess{*writer_, placement_, SettingsFor(expected), {}, false});
  guess.writer.SetRepeats(guess.settings.repeats, guess.settings.rep);
  guess.writer.SetLineDrawing(guess.settings.line_drawing, guess.settings.text_kept);
  guess.writer.SetErasesInColour(guess.settings.erases_in_colour);
  guess.bytes = FrameBytes(guess.writer, guess.placement, guess.view_moved);
}

bool TerminalHost::ShowGuess() {
  std::optional<FrameGuess> guess = std::move(guess_);
  guess_.reset();
  // Keys typed meanwhile, a resize or another answer than the one expected: made again.
  if (!guess || !events_.empty() || given_back_ || !placement_.Fits() ||
      !SameSettings(guess->settings, SettingsFor(caps_)))
    return false;
  const uint64_t now = system_.NowMs();
  if (line_baud_ > 0 && now < line_free_ms_) return false;
  frame_held_ = false;
  *writer_ = std::move(guess->writer);
  placement_ = guess->placement;
  Send(std::move(guess->bytes), guess->view_moved, now);
  return true;
}

void TerminalHost::TakeEntryKeys() {
  // The key strings of the entry win over the built-in readings of the same bytes.
  for (const KeyString& key : entry_.TakeKeys()) decoder_.AddKeyString(key.bytes, key.key);
  decoder_.SetKeyStringsPending(false);
}

uint64_t TerminalHost::AnswerWaitMs(int baud, std::size_t question_bytes, bool late) {
  uint64_t wait = late ? kLateAnswerWaitMs : kAnswerWaitMs;
  // 38400 is what every pseudo-terminal says; faster lines take the answer in no time.
  if (baud > 0 && baud < 38400) {
    const uint64_t bits = (question_bytes + kLongestAnswerBytes) * 10;  // start, 8 data, stop
    wait += (bits * 1000 + static_cast<uint64_t>(baud) - 1) / static_cast<uint64_t>(baud);
  }
  return wait;
}

void TerminalHost::AwaitAnswer() {
  const auto awaited = [this] { return answer_deadline_ != 0 && !identity_.Closed(); };
  bool guessed = false;
  while (awaited()) {
    // Replies are taken from what has been read; keys and clicks wait in the queue, in order.
    for (InputEvent event; Decode(looked_ms_, event);) events_.push_back(event);
    if (!awaited() || system_.NowMs() >= answer_deadline_ || events_.size() >= kKeysAhead) break;
    // The frame is made while the answer is on its way.
    if (!guessed && events_.empty() && placement_.Fits()) {
      guessed = true;
      GuessFirstFrame();
      continue;
    }
    const Readiness ready = Sleep(answer_deadline_);
    if (ready.interrupted) continue;
    if (!ready.tty) looked_ms_ = system_.NowMs();
    if (ready.tty || ready.wake) TakeInput(ready.tty, ready.wake);
  }
  answer_deadline_ = 0;
}

void TerminalHost::CursorShapeReported(const std::string& setting) {
  // "2 q": the parameter of DECSCUSR, a digit 0 to 6, and its final bytes.
  if (setting.size() != 3 || setting[0] < '0' || setting[0] > '6' || setting.substr(1) != " q") return;
  // Only the answer to the program's own question, asked before it set a shape.
  if (!shape_asked_ || !caps_.cursor_found.empty() || caps_.cursor_block.empty()) return;
  caps_.cursor_found = "\x1b[" + setting;
  session_.Change(ModesFor(caps_), "");
}

void TerminalHost::OnResize() {
  int columns = 0, rows = 0;
  if (session_.Size(columns, rows) && columns > 0 && rows > 0) {
    term_columns_ = columns;
    term_rows_ = rows;
  }
  placement_.SetTerminalSize(term_columns_, term_rows_);
  decoder_.SetArea(term_columns_, term_rows_);
  // The terminal may have kept, moved or lost any part of the old picture: clear it (the
  // margin around the program's screen stays blank) and send it all.
  writer_->Invalidate();
  guess_.reset();
  clear_first_ = true;
  message_shown_ = false;
  if (!placement_.Fits()) {
    ShowTooSmall();
    return;
  }
  pointer_stale_ = true;
  if (have_frame_) Show();
  Repoint();
}

void TerminalHost::Repoint() {
  if (!pointer_stale_) return;
  pointer_stale_ = false;
  // Only a drag follows the pointer; otherwise its next report says where it is.
  if (placement_.ScreenButtons() == 0) return;
  InputEvent event;
  event.kind = InputEvent::Kind::kMouse;
  if (placement_.MapMouse(last_report_, event.mouse)) events_.push_back(event);
}

void TerminalHost::Present(const Cell* cells, int columns, int rows, const CursorState& cursor) {
  if (given_back_) return;  // the shell has the terminal again
  columns_ = std::max(columns, 1);
  const int frame_rows = std::max(rows, 1);
  cells_.assign(cells, cells + static_cast<std::size_t>(columns_) * static_cast<std::size_t>(frame_rows));
  cursor_ = cursor;
  const bool first = !have_frame_;
  if (first) AwaitAnswer();
  have_frame_ = true;
  if (!first || !ShowGuess()) Show();
  // Read while the user looks at the first frame, before any key is typed.
  if (entry_.Loaded()) TakeEntryKeys();
}

void TerminalHost::Show() {
  if (given_back_) return;
  const uint64_t now = system_.NowMs();
  frame_held_ = line_baud_ > 0 && now < line_free_ms_;
  if (frame_held_) return;
  if (!placement_.Fits()) {
    if (!message_shown_) ShowTooSmall();
    return;
  }
  bool view_moved = false;
  std::string bytes = FrameBytes(*writer_, placement_, view_moved);
  Send(std::move(bytes), view_moved, now);
}

std::string TerminalHost::FrameBytes(OutputWriter& writer, ScreenPlacement& placement, bool& view_moved) {
  view_moved = placement.Follow(cursor_, move_);
  const int rows = static_cast<int>(cells_.size()) / columns_;
  const int first = std::min(placement.FirstRow(), rows);
  const int shown = std::min(placement.ShownRows(), rows - first + 1);
  CursorState cursor = cursor_;
  cursor.row -= first - 1;
  if (cursor.row < 1 || cursor.row > shown || cursor.column > columns_) cursor.start |= 0x20;
  // On a terminal larger than the screen, rows do not wrap on into each other.
  writer.SetTerminalSize(term_columns_, term_rows_);
  writer.SetOrigin(placement.Left(), placement.Top());
  std::string bytes =
      writer.Frame(&cells_[static_cast<std::size_t>((first - 1) * columns_)], columns_, shown, cursor);
  if (clear_first_ && !bytes.empty()) bytes.insert(0, caps_.sgr0 + caps_.clear);
  return bytes;
}

void TerminalHost::Send(std::string bytes, bool view_moved, uint64_t now) {
  if (!bytes.empty()) {
    clear_first_ = false;
    session_.WriteAll(bytes);
  }
  if (line_baud_ > 0) line_free_ms_ = now + (bytes.size() * 10 * 1000 + static_cast<uint64_t>(line_baud_) - 1) /
                                               static_cast<uint64_t>(line_baud_);
  if (view_moved) pointer_stale_ = true;
  Repoint();
}

void TerminalHost::ShowTooSmall() {
  if (given_back_) return;  // the shell has the terminal again
  const std::string way_out = starting_
                                  ? "Make it larger to go on, or press Esc to leave."
                                  : "Make it larger to go on; Ctrl-C ends the program without saving.";
  const int width = term_columns_ > 0 ? term_columns_ : ScreenPlacement::kColumns;
  std::vector<std::string> lines = Wrap(TooSmallMessage(term_columns_, term_rows_), width);
  for (std::string& line : Wrap(way_out, width)) lines.push_back(std::move(line));
  // The terminal's own colours, the cursor out of the way, one line of the message a row.
  std::string bytes = caps_.sgr0 + caps_.clear + caps_.civis;
  const int rows = term_rows_ > 0 ? term_rows_ : static_cast<int>(lines.size());
  for (int r = 0; r < rows && r < static_cast<int>(lines.size()); ++r)
    bytes += caps_.cup(r, 0) + lines[static_cast<std::size_t>(r)];
  session_.WriteAll(bytes);
  message_shown_ = true;
  // What the terminal shows of the screen is gone.
  writer_->Invalidate();
  guess_.reset();
  clear_first_ = true;
}

bool TerminalHost::LeaveKeyTyped() {
  for (;;) {
    InputEvent event;
    const InputDecoder::Result result = decoder_.Next(system_.NowMs(), event);
    if (result == InputDecoder::Result::kRejected) continue;
    if (result == InputDecoder::Result::kKeyStringsWanted) {
      TakeEntryKeys();
      continue;
    }
    if (result == InputDecoder::Result::kReply) {  // the terminal's answer, before or among keys
      OnReply(decoder_.Reply());
      continue;
    }
    if (result != InputDecoder::Result::kEvent) return false;
    if (event.kind == InputEvent::Kind::kKey && (event.key.ch == 27 || event.key.ch == 3))
      return true;
  }
}

bool TerminalHost::AwaitRoom() {
  // Ctrl-C is a key here, as Esc is: both leave with the message.
  session_.SetSignalKeys(false);
  starting_ = true;
  ShowTooSmall();
  bool grew = true;
  while (!placement_.Fits()) {
    if (LeaveKeyTyped()) {
      grew = false;
      break;
    }
    const Readiness ready = Sleep(decoder_.Deadline());
    if (ready.tty || ready.wake) TakeInput(ready.tty, ready.wake);
  }
  starting_ = false;
  session_.SetSignalKeys(true);
  return grew;
}

void TerminalHost::Tone(unsigned hz) {
  if (hz > 0 && !given_back_) session_.WriteAll(caps_.bell.empty() ? std::string("\a") : caps_.bell);
}

int TerminalHost::WriteConsole(std::string_view text) {
  // The console text goes to the shell's screen, after the program's modes are undone.
  session_.Restore();
  given_back_ = true;
  if (!session_.WriteAll(ConsoleBytes(text, utf8_))) return errno != 0 ? errno : EIO;
  return 0;
}

void TerminalHost::Exit(int status) {
  session_.Restore();
  system_.ExitProcess(status);
  std::abort();  // not reached
}

}  // namespace zentrel
