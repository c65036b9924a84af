#include "platform/machine/platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace zentrel {

namespace {
Platform* g_platform = nullptr;
// The keyboard buffer: room for a line of typing pasted at once. A held key's repeats take
// at most the PC keyboard's 15 places, so a key that beeps does not go on beeping for long
// after it is let go.
constexpr std::size_t kKeyBufferSize = 64;
constexpr std::size_t kRepeatsKept = 15;
// What one look at the input takes at most: about one read of the terminal. More that
// keeps coming waits for the next look, so a stream that does not stop cannot hold up
// the program.
constexpr int kLookEvents = 4096;
// The report's bit of each button, in the order of the counters.
constexpr uint8_t kBit[3] = {kLeftButton, kRightButton, kMiddleButton};
}  // namespace

Platform& Sys() { return *g_platform; }
void InstallPlatform(Platform* platform) { g_platform = platform; }

MemoryBlock& MemoryBlock::operator=(MemoryBlock&& other) noexcept {
  if (this != &other) {
    Free();
    owner_ = other.owner_;
    data_ = std::move(other.data_);
    size_ = other.size_;
    other.owner_ = nullptr;
    other.size_ = 0;
  }
  return *this;
}

void MemoryBlock::Free() {
  if (data_ && owner_) owner_->free_memory_ += size_;
  data_.reset();
  size_ = 0;
  owner_ = nullptr;
}

Platform::Platform(Host& host, FileSystem& files)
    : host_(host),
      files_(files),
      profile_(host.Profile()),
      rows_(std::clamp(host.Rows(), 1, 255)),
      cells_(static_cast<std::size_t>(kColumns * rows_)),
      mouse_installed_(host.MousePresent()),
      mouse_button_count_(host.MouseButtons()) {
  const bool mono = profile_.video_mode == 7;
  const uint16_t h = mono ? 14 : profile_.character_height;
  cursor_start_ = static_cast<uint8_t>(h - 3);
  cursor_end_ = static_cast<uint8_t>(h - 2);
  window_x2_ = Columns();
  window_y2_ = rows_;
  mouse_x_ = Columns() * 8 / 2;
  mouse_y_ = (rows_ * 8) / 2;
}

bool Platform::ReadDisplayCombination(uint8_t& active_code) const {
  if (!profile_.has_display_combination) return false;
  active_code = profile_.display_code;
  return true;
}

bool Platform::ReadEgaInformation(uint8_t& bh) const {
  if (!profile_.has_ega_information) return false;
  bh = profile_.ega_bh;
  return true;
}

void Platform::SetCursorPosition(int column, int row) {
  cursor_column_ = std::clamp(column, 1, Columns());
  cursor_row_ = std::clamp(row, 1, rows_);
}

void Platform::GetCursor(int& column, int& row, uint8_t& start, uint8_t& end) const {
  column = cursor_column_;
  row = cursor_row_;
  start = cursor_start_;
  end = cursor_end_;
}

void Platform::SetCursorType(uint8_t start, uint8_t end) {
  cursor_start_ = start;
  cursor_end_ = end;
}

void Platform::SetTextWindow(int x1, int y1, int x2, int y2) {
  window_x1_ = std::clamp(x1, 1, Columns());
  window_y1_ = std::clamp(y1, 1, rows_);
  window_x2_ = std::clamp(x2, window_x1_, Columns());
  window_y2_ = std::clamp(y2, window_y1_, rows_);
  SetCursorPosition(window_x1_, window_y1_);
}

void Platform::GetTextWindow(int& x1, int& y1, int& x2, int& y2) const {
  x1 = window_x1_;
  y1 = window_y1_;
  x2 = window_x2_;
  y2 = window_y2_;
}

void Platform::ConsoleClear() {
  const Cell blank{' ', console_attr_};
  const int width = window_x2_ - window_x1_ + 1;
  for (int r = window_y1_; r <= window_y2_ && width > 0; ++r)
    std::fill_n(&cells_[static_cast<std::size_t>((r - 1) * Columns() + window_x1_ - 1)], width, blank);
  SetCursorPosition(window_x1_, window_y1_);
  console_text_.clear();
}

void Platform::ConsoleNewLine() {
  cursor_column_ = window_x1_;
  if (cursor_row_ < window_y2_) {
    ++cursor_row_;
    return;
  }
  // Scroll the text window up one line.
  for (int r = window_y1_; r < window_y2_; ++r)
    std::memmove(&cells_[static_cast<std::size_t>((r - 1) * Columns() + window_x1_ - 1)],
                 &cells_[static_cast<std::size_t>(r * Columns() + window_x1_ - 1)],
                 static_cast<std::size_t>(window_x2_ - window_x1_ + 1) * sizeof(Cell));
  for (int c = window_x1_; c <= window_x2_; ++c)
    cells_[static_cast<std::size_t>((window_y2_ - 1) * Columns() + c - 1)] = Cell{' ', console_attr_};
}

void Platform::ConsolePut(uint8_t ch) {
  cells_[static_cast<std::size_t>((cursor_row_ - 1) * Columns() + cursor_column_ - 1)] = Cell{ch, console_attr_};
  if (cursor_column_ < window_x2_)
    ++cursor_column_;
  else
    ConsoleNewLine();
}

int Platform::ConsoleWrite(std::string_view text) {
  for (char c : text) {
    if (c == '\n')
      ConsoleNewLine();
    else if (c != '\r')
      ConsolePut(static_cast<uint8_t>(c));
  }
  console_text_.append(text);
  return host_.WriteConsole(text);
}

void Platform::Apply(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::kKey) {
    if (ButtonHeld()) key_while_held_ = true;
    const bool repeat = !keys_.empty() && keys_.back() == event.key;
    const std::size_t run = repeat ? std::min(repeat_run_, keys_.size()) + 1 : 1;
    if (keys_.size() >= kKeyBufferSize || run > kRepeatsKept) {
      ++dropped_keys_;  // as a keyboard whose buffer is full
      return;
    }
    keys_.push_back(event.key);
    repeat_run_ = run;
    return;
  }
  const MouseReport& m = event.mouse;
  mouse_x_ = std::clamp(m.column, 1, Columns()) * 8 - 8;
  mouse_y_ = std::clamp(m.row, 1, rows_) * 8 - 8;
  for (int b = 0; b < 3; ++b) {
    const bool was = (mouse_buttons_ & kBit[b]) != 0;
    const bool now = (m.buttons & kBit[b]) != 0;
    ButtonCounter& c = counters_[static_cast<std::size_t>(b)];
    if (now && !was) {
      press_ms_ = host_.NowMs();
      ++c.presses;
      c.press_x = mouse_x_;
      c.press_y = mouse_y_;
    } else if (was && !now) {
      ++c.releases;
      c.release_x = mouse_x_;
      c.release_y = mouse_y_;
    }
  }
  mouse_buttons_ = m.buttons & 0x07;
  if (!ButtonHeld()) key_while_held_ = false;
}

void Platform::LetGoOfALostPress() {
  if (!ButtonHeld() || !key_while_held_ || host_.NowMs() < LostPressDeadline()) return;
  for (int b = 0; b < 3; ++b) {
    if ((mouse_buttons_ & kBit[b]) == 0) continue;
    ButtonCounter& c = counters_[static_cast<std::size_t>(b)];
    ++c.releases;
    c.release_x = mouse_x_;
    c.release_y = mouse_y_;
  }
  mouse_buttons_ = 0;
  key_while_held_ = false;
}

void Platform::Pump(uint64_t deadline_ms, bool stop_after_press) {
  for (int taken = 0; taken < kLookEvents; ++taken) {
    InputEvent event;
    if (!host_.WaitInput(deadline_ms, event)) return;
    const uint8_t before = mouse_buttons_;
    Apply(event);
    // (Without a mouse driver nobody looks at the buttons, and nothing is held back.)
    if (stop_after_press && mouse_installed_ && event.kind == InputEvent::Kind::kMouse &&
        (mouse_buttons_ & ~before) != 0) {
      // What came after the press stays with the host for the next look.
      press_unseen_ = true;
      return;
    }
    deadline_ms = 0;  // after the first event, take only what is already there
  }
}

bool Platform::KeyPressed() {
  if (!keys_.empty()) return true;
  // A press not yet seen by the mouse services keeps what came after it back.
  if (!press_unseen_) Pump(0, true);
  return !keys_.empty();
}

void Platform::Idle() {
  if (!keys_.empty() || press_unseen_) return;
  if (mouse_installed_ && ButtonHeld()) return;
  Present();
  Pump(std::numeric_limits<uint64_t>::max(), true);
  yielded_ = true;
}

uint8_t Platform::ReadKey() {
  if (scan_pending_) {
    scan_pending_ = false;
    return pending_scan_;
  }
  while (keys_.empty()) {
    Present();
    Pump(std::numeric_limits<uint64_t>::max(), true);
  }
  const KeyStroke k = keys_.front();
  keys_.pop_front();
  shift_state_ = k.shift;
  if (k.ch == 0) {
    scan_pending_ = true;
    pending_scan_ = k.scan;
  }
  return k.ch;
}

uint32_t Platform::Ticks() {
  // 1193182 / 65536 ticks per second, counted from midnight.
  const uint64_t ms = host_.MsSinceMidnight();
  return static_cast<uint32_t>(ms * 1193182ull / 65536000ull);
}

void Platform::Delay(unsigned ms) {
  Present();
  const uint64_t deadline = host_.NowMs() + ms;
  while (host_.NowMs() < deadline) Pump(deadline, false);
  yielded_ = true;
}

void Platform::Sound(unsigned hz) { host_.Tone(hz); }
void Platform::NoSound() { host_.Tone(0); }

bool Platform::MouseReset(int& buttons) {
  if (!mouse_installed_) {
    buttons = 0;
    return false;
  }
  buttons = mouse_button_count_;
  mouse_show_count_ = -1;
  counters_ = {};
  return true;
}

void Platform::MouseShow() {
  if (mouse_installed_ && mouse_show_count_ < 0) ++mouse_show_count_;
}

void Platform::MouseHide() {
  if (mouse_installed_) --mouse_show_count_;
}

void Platform::MouseGetState(uint8_t& buttons, int& x, int& y) {
  if (press_unseen_) {
    // A press arrived: let it be seen before anything that came after it.
  } else if (mouse_installed_ && ButtonHeld() && !yielded_) {
    // Asked again with a button held and no wait in between: a loop that follows the
    // pointer. Sleep until the mouse or a key says something new, or until a key that came
    // meanwhile ends the hold.
    Present();
    Pump(key_while_held_ ? LostPressDeadline() : std::numeric_limits<uint64_t>::max(), true);
  } else {
    Pump(0, true);
  }
  LetGoOfALostPress();
  yielded_ = false;
  press_unseen_ = false;
  buttons = mouse_buttons_;
  x = mouse_x_;
  y = mouse_y_;
}

void Platform::MouseSetPosition(int x, int y) {
  mouse_x_ = std::clamp(x, 0, 639);
  mouse_y_ = std::clamp(y, 0, rows_ * 8 - 1);
}

int Platform::MousePressInfo(int button, int& x, int& y) {
  ButtonCounter& c = counters_[static_cast<std::size_t>(std::clamp(button, 0, 2))];
  const int n = c.presses;
  x = c.press_x;
  y = c.press_y;
  c.presses = 0;
  return n;
}

int Platform::MouseReleaseInfo(int button, int& x, int& y) {
  ButtonCounter& c = counters_[static_cast<std::size_t>(std::clamp(button, 0, 2))];
  const int n = c.releases;
  x = c.release_x;
  y = c.release_y;
  c.releases = 0;
  return n;
}

void Platform::WindowMoving(int x1, int y1, int x2, int y2) {
  const WindowMove move{true, x1, y1, x2, y2};
  if (move == window_move_) return;
  window_move_ = move;
  host_.MoveWindow(window_move_);
}

void Platform::WindowMoveEnded() {
  if (!window_move_.moving) return;
  window_move_ = WindowMove{};
  host_.MoveWindow(window_move_);
}

MemoryBlock Platform::Allocate(std::size_t size) {
  MemoryBlock block;
  if (size > free_memory_) return block;
  block.data_ = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
  block.size_ = size;
  block.owner_ = this;
  free_memory_ -= size;
  return block;
}

void Platform::Present() {
  CursorState cursor;
  cursor.column = cursor_column_;
  cursor.row = cursor_row_;
  cursor.start = cursor_start_;
  cursor.end = cursor_end_;
  cursor.cell_height = profile_.video_mode == 7 ? 14 : profile_.character_height;
  host_.Present(cells_.data(), Columns(), rows_, cursor);
}

void Platform::Exit(int status) {
  Present();
  host_.Exit(status);
  std::abort();
}

}  // namespace zentrel
