// Shows every code that the program's key input delivers, through the real terminal
// backend: row 3 reads "#N code C" for the N-th code, with " at COLUMN,ROW" for a left click
// (513) or a left double click (523); row 5 lists the codes so far. Two "q" in a row end
// it, leaving "Key probe done" on the console. The end-to-end tests type real keys and
// clicks into tmux and read the codes back from the pane; where the screen cannot be read
// (a real X terminal), ZENTREL_KEY_LOG names a file that gets one line per code,
// "N code C" and the milliseconds on the monotonic clock when it came.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "input/key_input.h"
#include "screen/screen_writer.h"
#include "probe_start.h"

int main() {
  using namespace zentrel;
  return RunProbe([](Platform& platform) {
    const char* log_name = std::getenv("ZENTREL_KEY_LOG");
    std::FILE* log = log_name != nullptr ? std::fopen(log_name, "a") : nullptr;
    Screen().ClearScreen(0x07, ' ');
    Screen().WriteAt(1, 1, 0x70, "Key probe: press q twice to end");
    Screen().WriteAt(1, 3, 0x07, "#0 waiting");
    std::string history;
    int count = 0;
    KeyCode previous = 0;
    for (;;) {
      Keys().WaitForInput();
      const KeyCode code = Keys().LastCode();
      std::string line = "#" + std::to_string(++count) + " code " + std::to_string(code);
      if (code == kLeftClick || code == 523)
        line += " at " + std::to_string(Keys().LastMouseColumn()) + "," +
                std::to_string(Keys().LastMouseRow());
      if (log != nullptr) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(log, "%d code %u at %lld\n", count, code,
                     static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
        std::fflush(log);
      }
      history += std::to_string(code) + " ";
      if (history.size() > 80 * 3) history.erase(0, history.size() - 80 * 3);
      Screen().FillRect(1, 3, 80, 8, 0x07, ' ');
      Screen().WriteAt(1, 3, 0x07, line);
      for (std::size_t at = 0, row = 5; at < history.size(); at += 80, ++row)
        Screen().WriteAt(1, static_cast<int>(row), 0x07, history.substr(at, 80));
      if (code == 'q' && previous == 'q') break;
      previous = code;
    }
    if (log != nullptr) std::fclose(log);
    platform.ConsoleWrite("Key probe done\n");
    platform.Exit(0);
  });
}
