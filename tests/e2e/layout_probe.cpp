// The screens of the program as it draws them into its own cells, for the end-to-end tests
// to compare with what real terminals show: the program runs on the scripted backend with
// the keys of the tests' pass (Enter, E, Esc, Z, Esc, D, Esc, B, Esc, Q, then E to leave
// without saving), and for each moment it waits for one of them this prints
//   "screen NAME", then 25 rows of its characters (UTF-8), then 25 rows of 80 attributes
//   (two hex digits each).
// Usage: layout_probe [--no-mouse]   (the screens of a terminal without mouse reporting)
#include <cstdio>
#include <cstring>
#include <string>

#include "app/config_record.h"
#include "app/setup_program.h"
#include "app/startup.h"
#include "platform/machine/cp437.h"
#include "support/scripted_machine.h"

int main(int argc, char** argv) {
  using namespace zentrel;
  const bool mouse = !(argc > 1 && std::strcmp(argv[1], "--no-mouse") == 0);
  test::ScriptedMachine m(25, DisplayProfile::VgaColour(), mouse);
  m.host.KeepFrames(true);
  m.gap_ms = 1000;
  StartToolkit();
  struct Step {
    const char* screen;  // what is shown while the program waits for the key
    uint16_t key;
  } steps[] = {{"credit", 13},     {"menu", 'e'},         {"errorlevels", 27},
               {"menu-after-errorlevels", 'z'}, {"time-slots", 27}, {"menu-after-time-slots", 'd'},
               {"directories", 27}, {"menu-after-directories", 'b'}, {"bbs", 27},
               {"menu-after-bbs", 'q'}, {"exit-prompt", 'e'}};
  std::vector<uint64_t> times;
  for (const Step& step : steps) {
    times.push_back(m.at_ms);
    m.Key(step.key);
  }
  ConfigRecord record;
  try {
    RunSetupProgram(record);
  } catch (const ScriptedExit&) {
  }
  const auto& frames = m.host.KeptFrames();
  for (std::size_t i = 0; i < times.size(); ++i) {
    const ScriptedHost::Frame* shown = nullptr;
    for (const auto& f : frames)
      if (f.at_ms < times[i]) shown = &f;
    if (shown == nullptr) return 1;
    std::printf("screen %s\n", steps[i].screen);
    for (int row = 0; row < 25; ++row) {
      std::string line;
      for (int c = 0; c < 80; ++c) line += Cp437ToUtf8(shown->cells[static_cast<std::size_t>(row * 80 + c)].ch);
      std::printf("%s\n", line.c_str());
    }
    for (int row = 0; row < 25; ++row) {
      for (int c = 0; c < 80; ++c) std::printf("%02x", shown->cells[static_cast<std::size_t>(row * 80 + c)].attr);
      std::printf("\n");
    }
  }
  return 0;
}
