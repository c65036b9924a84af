#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scripted/memory_file_system.h"
#include "platform/machine/platform.h"
#include "platform/scripted/scripted_host.h"

namespace zentrel::test {

// A scripted PC for tests: the scripted backend, files in memory and the platform over
// them, installed as the program's platform for the machine's lifetime. Input is queued
// on a script clock that moves on by `gap_ms` for each key. A program that waits for more
// input than the script holds fails the running test at its file and line, with the
// screen; ScriptExhausted then ends the program.
class ScriptedMachine {
 public:
  explicit ScriptedMachine(int rows = 25, DisplayProfile profile = DisplayProfile::VgaColour(),
                           bool mouse = true);
  ~ScriptedMachine();
  ScriptedMachine(const ScriptedMachine&) = delete;
  ScriptedMachine& operator=(const ScriptedMachine&) = delete;

  ScriptedHost host;
  MemoryFileSystem files;
  Platform platform;

  // --- Script (each step at the script clock, which then moves on) ---
  uint64_t at_ms = 1000;  // when the next step happens
  unsigned gap_ms = 50;   // time between steps
  // A key by its key code: 1-255 a character, 256 + scan an extended key; the
  // Alt, Shift and Ctrl forms of the cursor block (407-459) come with their shift state.
  void Key(uint16_t code, uint8_t shift = 0);
  void Type(std::string_view text);
  void Stroke(KeyStroke key);
  // A left click on a cell: press, then release hold_ms later.
  void Click(int column, int row, unsigned hold_ms = 30, uint8_t button = kLeftButton);
  void Mouse(uint8_t buttons, int column, int row);  // one mouse report
  void Wait(unsigned ms) { at_ms += ms; }

  // --- What is on the screen ---
  Cell At(int column, int row) const;
  uint8_t CharAt(int column, int row) const { return At(column, row).ch; }
  uint8_t AttrAt(int column, int row) const { return At(column, row).attr; }
  // The characters of a row from column `from` to `to`, as bytes.
  std::string Text(int row, int from = 1, int to = 80) const;
  // The whole screen, one line per row, as UTF-8 glyphs ("╔══╗"), for failure messages.
  std::string Dump() const;
};

}  // namespace zentrel::test
