// A movable window over a patterned background, through the real terminal backend. Every
// code goes to the window's HandleEvent, so the user can drag it by its top frame or move it
// with Ctrl-F5, the arrows and Enter. Row 25 reads "#N code C" after each code the window
// hands back (601 after a drag). "q" removes the window and shows "Removed"; the next key
// ends the probe with "Window probe done" on the console. The cursor stands at interior
// cell (5, 7).
#include <string>

#include "input/key_input.h"
#include "screen/screen_writer.h"
#include "probe_start.h"
#include "windows/movable_window.h"
#include "windows/window_module.h"

namespace {

using namespace zentrel;

// Black on cyan shading with a letter here and there, so that a misplaced cell shows.
// The end-to-end test builds the same pattern.
void DrawBackground() {
  Screen().ClearScreen(0x30, 177);
  for (int row = 1; row <= 24; ++row)
    for (int column = 1; column <= 80; ++column)
      if ((column + row) % 7 == 0)
        Screen().WriteAt(column, row, 0x30,
                         std::string(1, static_cast<char>('A' + (column * 3 + row) % 26)));
}

// Row 25, outside the window, whatever its clip window is.
void Status(const std::string& text) {
  const bool clipped = Screen().SuspendClip();
  Screen().FillRect(1, 25, 80, 25, 0x70, ' ');
  Screen().WriteAt(1, 25, 0x70, text);
  if (clipped) Screen().ResumeClip();
}

}  // namespace

int main() {
  return RunProbe([](Platform& platform) {
    StartWindows();

    DrawBackground();
    Status("#0 ready");
    MovableWindow window;
    window.SetBounds(20, 6, 50, 14, kFrameSingle);
    window.SetTitle(" Probe ");
    window.Draw();
    Screen().WriteAt(2, 2, 0x1E, "Drag me by the top");
    Screen().WriteAt(2, 4, 0x1F, "Zentrel window probe");
    Screen().WriteAt(2, 6, 0x1B, "or Ctrl-F5 and arrows");
    Screen().GotoXY(5, 7);  // the cursor inside the window, which it moves with
    Screen().CursorUnderline();

    int count = 0;
    for (;;) {
      Keys().WaitForInput();
      KeyCode code = Keys().LastCode();
      int column = Keys().LastMouseColumn();
      int row = Keys().LastMouseRow();
      window.HandleEvent(code, column, row);
      Status("#" + std::to_string(++count) + " code " + std::to_string(code));
      if (code == 'q') break;
    }
    window.Remove();
    Status("Removed");
    Keys().WaitForInput();
    platform.ConsoleWrite("Window probe done\n");
    platform.Exit(0);
  });
}
