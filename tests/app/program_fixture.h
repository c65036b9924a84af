#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config_record.h"
#include "app/setup_program.h"
#include "app/startup.h"
#include "input/key_code.h"
#include "platform/scripted/scripted_host.h"
#include "support/scripted_machine.h"

namespace zentrel::test {

// The whole program on the scripted machine: queue keys and clicks, run it to its end,
// then look at its exit status, the screens it showed and ZENTREL.CFG.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() { Prepare(m); }

  // A machine driven as a user drives the program: a wait for a box to go (100 ms) before
  // the next key, every screen kept; the toolkit started on it.
  static void Prepare(test::ScriptedMachine& machine) {
    machine.gap_ms = 200;
    machine.host.KeepFrames(true);
    StartToolkit();
  }

  // Runs the program on the machine until it ends; answers its exit status (-1 when the
  // script runs out, which the machine has reported as a failure with the screen).
  static int RunOn(test::ScriptedMachine& /*installed machine*/, ConfigRecord& record) {
    try {
      RunSetupProgram(record);
    } catch (const ScriptedExit& e) {
      return e.status;
    } catch (const ScriptExhausted&) {
    }
    return -1;
  }
  int Run() { return RunOn(m, record); }

  // The first kept screen whose row holds the text (from column `from`), or null.
  const ScriptedHost::Frame* FrameWith(int row, const std::string& text, int from = 1) const {
    for (const auto& f : m.host.KeptFrames())
      if (RowOf(f, row).compare(static_cast<std::size_t>(from - 1), text.size(), text) == 0) return &f;
    return nullptr;
  }
  static std::string RowOf(const ScriptedHost::Frame& f, int row) {
    std::string s;
    for (int c = 0; c < 80; ++c) s.push_back(static_cast<char>(f.cells[static_cast<std::size_t>((row - 1) * 80 + c)].ch));
    return s;
  }
  std::vector<uint8_t> FileBytes() const {
    auto it = m.files.files.find("ZENTREL.CFG");
    return it == m.files.files.end() ? std::vector<uint8_t>{} : it->second;
  }
  void PutFile(const std::vector<uint8_t>& bytes) { m.files.files["ZENTREL.CFG"] = bytes; }

  ScriptedMachine m;
  ConfigRecord record;
};

// The bytes of a new record as saved: every field its default, zero behind the lengths.
inline std::vector<uint8_t> DefaultFileBytes() {
  std::vector<uint8_t> b(290, 0);
  auto put = [&](std::size_t offset, const std::string& s) {
    b[offset] = static_cast<uint8_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) b[offset + 1 + i] = static_cast<uint8_t>(s[i]);
  };
  for (int i = 0; i < 8; ++i) put(static_cast<std::size_t>(i * 6), "00:00");
  put(48, "NoName Sysop");
  put(84, "Unknown BBS");
  b[117] = 1;
  b[135] = 2;
  put(138, "C:\\RA\\MSGBASE\\");
  put(179, "C:\\RA\\RA.LOG");
  put(220, "C:\\RA\\TEXTFILES\\");
  put(261, "C:\\FD\\FD.EXE");
  return b;
}

}  // namespace zentrel::test
