#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/cell.h"
#include "platform/machine/display_profile.h"
#include "platform/system/file_system.h"
#include "platform/machine/host.h"
#include "platform/machine/input_event.h"

namespace zentrel {

class Platform;

// A block of memory counted against the platform's free memory; freed when it goes away.
class MemoryBlock {
 public:
  MemoryBlock() = default;
  MemoryBlock(MemoryBlock&& other) noexcept { *this = std::move(other); }
  MemoryBlock& operator=(MemoryBlock&& other) noexcept;
  ~MemoryBlock() { Free(); }
  MemoryBlock(const MemoryBlock&) = delete;
  MemoryBlock& operator=(const MemoryBlock&) = delete;

  uint8_t* Data() const { return data_.get(); }
  Cell* Cells() const { return reinterpret_cast<Cell*>(data_.get()); }
  std::size_t Size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }
  void Free();

 private:
  friend class Platform;
  Platform* owner_ = nullptr;
  std::unique_ptr<uint8_t[]> data_;
  std::size_t size_ = 0;
};

// The run-time services that the toolkit calls: the text display, cursor, console,
// keyboard, timer, speaker, mouse driver, memory, files and the process end.
// Time, waiting, showing the cells and the end are the host's (a real terminal or a
// scripted backend); the rest is kept here, the same for both.
class Platform {
 public:
  // The text display is 80 columns wide in every mode the program uses.
  static constexpr int kColumns = 80;

  Platform(Host& host, FileSystem& files);

  // --- Text display -----------------------------------------------------------------
  int Columns() const { return kColumns; }
  int Rows() const { return rows_; }  // rows at start-up
  // The display's buffer: Columns() x Rows() cells, row after row.
  Cell* TextBuffer() { return cells_.data(); }
  uint8_t VideoMode() const { return profile_.video_mode; }
  // Video function 1Ah/00h: true when it answers, with the active display code.
  bool ReadDisplayCombination(uint8_t& active_code) const;
  // Video function 12h with BL = 10h: true when an EGA answers, with BH.
  bool ReadEgaInformation(uint8_t& bh) const;
  uint16_t EquipmentWord() const { return profile_.equipment_word; }
  uint16_t CharacterHeight() const { return profile_.character_height; }

  // Hardware cursor: absolute cell (1-based) and shape (start with bit 5 set: hidden).
  void SetCursorPosition(int column, int row);
  void GetCursor(int& column, int& row, uint8_t& start, uint8_t& end) const;
  void SetCursorType(uint8_t start, uint8_t end);

  // --- Console ----------------------------------------------------------------------
  // The console's text window: the origin of its cursor and the area it writes in.
  void SetTextWindow(int x1, int y1, int x2, int y2);
  void GetTextWindow(int& x1, int& y1, int& x2, int& y2) const;
  // Blanks in the console attribute over the text window, cursor to its top-left cell.
  void ConsoleClear();
  // Text at the console cursor; "\n" ends a line. The program writes it only on its way
  // out: it reaches the user's screen at once (the display is given back first). Answers
  // 0 or the error number of a failed write.
  int ConsoleWrite(std::string_view text);
  // What the console wrote since it was last cleared, left visible at the end.
  const std::string& ConsoleText() const { return console_text_; }

  // --- Keyboard ---------------------------------------------------------------------
  // Whether a keystroke is waiting; answers at once with what has arrived.
  bool KeyPressed();
  // The idle call of a polling loop that found nothing (a multitasker's release of the
  // time slice): the display is brought up to date and the process sleeps until input
  // arrives. Returns at once when a keystroke or a press not yet seen is there, or while a
  // mouse button is held (a loop that follows the pointer reads on).
  void Idle();
  // Reads one keystroke: the character byte, then the scan code when that byte was 0.
  uint8_t ReadKey();
  // Shift state of the keystroke read last.
  uint8_t ShiftState() const { return shift_state_; }
  // Keystrokes that found the keyboard buffer full and were dropped, whole, as a PC
  // keyboard drops them: never part of a key, so never a wrong key.
  uint64_t DroppedKeys() const { return dropped_keys_; }

  // --- Timer and speaker -----------------------------------------------------------
  // Ticks since local midnight at 18.2 per second; the count starts again at midnight.
  uint32_t Ticks();
  void Delay(unsigned ms);
  void Sound(unsigned hz);
  void NoSound();

  // --- Mouse driver (positions in pixels, 8 per cell) ------------------------------
  bool MouseDriverInstalled() const { return mouse_installed_; }
  // Service 0: answers whether a mouse is there, with its button count.
  bool MouseReset(int& buttons);
  void MouseShow();  // service 1
  void MouseHide();  // service 2
  // Service 3: buttons (bit 0 left, 1 right, 2 middle) and the pointer in pixels.
  void MouseGetState(uint8_t& buttons, int& x, int& y);
  // Where the pointer is, as last reported; takes no new input and never waits (for the
  // pointer care around screen writes).
  void MousePosition(int& x, int& y) const {
    x = mouse_x_;
    y = mouse_y_;
  }
  void MouseSetPosition(int x, int y);  // service 4
  // Services 5 and 6: presses or releases of a button since the last call, and where.
  int MousePressInfo(int button, int& x, int& y);
  int MouseReleaseInfo(int button, int& x, int& y);
  // A terminal may drop a release (one made outside its window, a report lost on the way),
  // and a button held keeps every key back. So a key typed while a button is held ends the
  // hold once the double-click window after the press has passed: the buttons are let go
  // where the pointer is, as a release there would, and the key is read next.
  static constexpr unsigned kLostReleaseMs = 100;
  bool MousePointerShown() const { return mouse_show_count_ >= 0; }

  // --- Window moves ----------------------------------------------------------------
  // A window the user moves: its outer rectangle at the start of the move and after each
  // step, then the end of the move. The host hears of each change before the next frame.
  void WindowMoving(int x1, int y1, int x2, int y2);
  void WindowMoveEnded();

  // --- Memory -----------------------------------------------------------------------
  std::size_t MaxAvail() const { return free_memory_; }
  void SetFreeMemory(std::size_t bytes) { free_memory_ = bytes; }
  // A block of size bytes, or an empty block when not that much memory is free.
  MemoryBlock Allocate(std::size_t size);

  // --- Files and the process -------------------------------------------------------
  FileSystem& Files() { return files_; }
  // Ends the program; the console text stays visible.
  [[noreturn]] void Exit(int status);

  // Brings the display up to date now.
  void Present();

 private:
  friend class MemoryBlock;
  struct ButtonCounter {
    int presses = 0;
    int press_x = 0, press_y = 0;
    int releases = 0;
    int release_x = 0, release_y = 0;
  };

  void Apply(const InputEvent& event);
  // Takes what has arrived until deadline_ms, at most one look's worth; with
  // stop_after_press, the events behind a button press wait, so that a press and its
  // release never fall into one look.
  void Pump(uint64_t deadline_ms, bool stop_after_press);
  bool ButtonHeld() const { return mouse_buttons_ != 0; }
  uint64_t LostPressDeadline() const { return press_ms_ + kLostReleaseMs; }
  // Lets go of the buttons held when a key came meanwhile and the window has passed.
  void LetGoOfALostPress();
  void ConsolePut(uint8_t ch);
  void ConsoleNewLine();

  Host& host_;
  FileSystem& files_;
  DisplayProfile profile_;
  int rows_;
  std::vector<Cell> cells_;
  int cursor_column_ = 1, cursor_row_ = 1;
  uint8_t cursor_start_, cursor_end_;
  int window_x1_ = 1, window_y1_ = 1, window_x2_, window_y2_;
  uint8_t console_attr_ = 7;
  std::string console_text_;

  std::deque<KeyStroke> keys_;
  std::size_t repeat_run_ = 0;  // how many of the same keystroke end the buffer
  uint64_t dropped_keys_ = 0;
  bool scan_pending_ = false;
  uint8_t pending_scan_ = 0;
  uint8_t shift_state_ = 0;
  bool yielded_ = true;
  bool press_unseen_ = false;

  bool mouse_installed_;
  int mouse_button_count_;
  int mouse_show_count_ = -1;
  uint8_t mouse_buttons_ = 0;
  uint64_t press_ms_ = 0;         // when a button was last pressed (the host's clock)
  bool key_while_held_ = false;   // a key came while a button was held
  int mouse_x_ = 0, mouse_y_ = 0;
  std::array<ButtonCounter, 3> counters_{};

  WindowMove window_move_;

  std::size_t free_memory_ = 64u << 20;
};

// The one platform of the program.
Platform& Sys();
void InstallPlatform(Platform* platform);

}  // namespace zentrel
