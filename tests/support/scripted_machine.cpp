/*
 * Turns short script calls into timed key and mouse events on the scripted host, and reads the
 * text buffer back for checks. Keys and mouse reports are queued at at_ms, which then advances, so
 * the order of calls is the order of events; nothing is consumed until the program under test
 * waits for input. The constructor installs the platform globally and the destructor clears it.
 */
#include "support/scripted_machine.h"

#include <gtest/gtest.h>

#include "platform/machine/cp437.h"

namespace zentrel::test {

// The comma expression sets the mouse on the host before the platform is built over it. It relies
// on host being declared ahead of platform, as members are built in declaration order.
ScriptedMachine::ScriptedMachine(int rows, DisplayProfile profile, bool mouse)
    : host(rows, profile), platform((host.SetMouse(mouse), host), files) {
  InstallPlatform(&platform);
  host.OnScriptExhausted([this](const std::string& reason) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr) return;  // a probe, not a test
    ADD_FAILURE_AT(test->file(), test->line()) << reason << "; the screen:\n" << Dump();
  });
}

// The body runs before the members are destroyed, so the global pointer is cleared while the
// platform still exists.
ScriptedMachine::~ScriptedMachine() { InstallPlatform(nullptr); }

void ScriptedMachine::Stroke(KeyStroke key) {
  host.KeyAt(at_ms, key);
  at_ms += gap_ms;
}

void ScriptedMachine::Key(uint16_t code, uint8_t shift) {
  // The shifted ranges fold back to a scan code plus a shift bit: 427 gives scan 71 with left
  // Shift, 447 gives scan 71 with Ctrl, and 407 gives scan 151 with Alt. The bit is added to the
  // shift passed in.
  KeyStroke k;
  k.shift = shift;
  if (code < 256) {
    k.ch = static_cast<uint8_t>(code);
  } else if (code >= 427 && code <= 439) {
    k.scan = static_cast<uint8_t>(code - 100 - 256);
    k.shift |= kLeftShift;
  } else if (code >= 447 && code <= 459) {
    k.scan = static_cast<uint8_t>(code - 120 - 256);
    k.shift |= kCtrl;
  } else if (code >= 407 && code <= 419) {
    k.scan = static_cast<uint8_t>(code - 256);
    k.shift |= kAlt;
  } else {
    k.scan = static_cast<uint8_t>(code - 256);
  }
  Stroke(k);
}

void ScriptedMachine::Type(std::string_view text) {
  for (char c : text) Key(static_cast<uint8_t>(c));
}

void ScriptedMachine::Mouse(uint8_t buttons, int column, int row) {
  host.MouseAt(at_ms, buttons, column, row);
  at_ms += gap_ms;
}

void ScriptedMachine::Click(int column, int row, unsigned hold_ms, uint8_t button) {
  host.MouseAt(at_ms, button, column, row);
  // The release is queued ahead of the clock; with the defaults the next step comes 30 + 50 + 400
  // = 480 ms after the press.
  host.MouseAt(at_ms + hold_ms, 0, column, row);
  at_ms += hold_ms + gap_ms + 400;  // past the double-click window
}

Cell ScriptedMachine::At(int column, int row) const {
  // Columns and rows count from 1 in a buffer 80 cells wide: column 3, row 2 is index 82. There is
  // no range check.
  return const_cast<Platform&>(platform).TextBuffer()[(row - 1) * 80 + (column - 1)];
}

std::string ScriptedMachine::Text(int row, int from, int to) const {
  std::string s;
  for (int c = from; c <= to; ++c) s.push_back(static_cast<char>(CharAt(c, row)));
  return s;
}

std::string ScriptedMachine::Dump() const {
  std::string s;
  for (int r = 1; r <= const_cast<Platform&>(platform).Rows(); ++r) {
    for (char c : Text(r)) s += Cp437ToUtf8(static_cast<uint8_t>(c));
    s += "\n";
  }
  return s;
}

}  // namespace zentrel::test
