// Shows every code that the program's key input delivers, through the real terminal
// backend: row 3 reads "#N code C" for the N-th code, with " at COLUMN,ROW" for a left click
// (513) or a left double click (523); row 5 lists the codes so far. Two "q" in a row end
// it, leaving "Key probe done" on the console. The end-to-end tests type real keys and
// clicks into tmux and read the codes back from the pane.
#include <string>

#include "input/key_input.h"
#include "screen/screen_writer.h"
#include "probe_start.h"

int main() {
  using namespace zentrel;
  return RunProbe([](Platform& platform) {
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
      history += std::to_string(code) + " ";
      if (history.size() > 80 * 3) history.erase(0, history.size() - 80 * 3);
      Screen().FillRect(1, 3, 80, 8, 0x07, ' ');
      Screen().WriteAt(1, 3, 0x07, line);
      for (std::size_t at = 0, row = 5; at < history.size(); at += 80, ++row)
        Screen().WriteAt(1, static_cast<int>(row), 0x07, history.substr(at, 80));
      if (code == 'q' && previous == 'q') break;
      previous = code;
    }
    platform.ConsoleWrite("Key probe done\n");
    platform.Exit(0);
  });
}
