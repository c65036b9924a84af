// Shows a known screen through the real terminal backend, waits for one key and ends the
// way the program does, leaving "Probe done" and the key's code on the console. The
// end-to-end tests read the screen back from tmux and compare.
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/scripted/memory_file_system.h"
#include "platform/machine/platform.h"
#include "platform/terminal/terminal_host.h"

namespace {

using zentrel::Cell;

void Put(int column, int row, std::string_view text, uint8_t attr) {
  Cell* cells = zentrel::Sys().TextBuffer();
  for (char c : text) cells[(row - 1) * 80 + column++ - 1] = Cell{static_cast<uint8_t>(c), attr};
}

void Fill(int x1, int y1, int x2, int y2, uint8_t ch, uint8_t attr) {
  for (int row = y1; row <= y2; ++row)
    for (int column = x1; column <= x2; ++column) Put(column, row, std::string(1, static_cast<char>(ch)), attr);
}

// A box with a double frame (code page 437: 201 205 187 186 200 188) or a single one.
void Frame(int x1, int y1, int x2, int y2, bool double_line, uint8_t attr) {
  const uint8_t* c = double_line ? reinterpret_cast<const uint8_t*>("\xC9\xCD\xBB\xBA\xC8\xBC")
                                 : reinterpret_cast<const uint8_t*>("\xDA\xC4\xBF\xB3\xC0\xD9");
  Fill(x1, y1, x2, y2, ' ', attr);
  Fill(x1 + 1, y1, x2 - 1, y1, c[1], attr);
  Fill(x1 + 1, y2, x2 - 1, y2, c[1], attr);
  Fill(x1, y1 + 1, x1, y2 - 1, c[3], attr);
  Fill(x2, y1 + 1, x2, y2 - 1, c[3], attr);
  Fill(x1, y1, x1, y1, c[0], attr);
  Fill(x2, y1, x2, y1, c[2], attr);
  Fill(x1, y2, x1, y2, c[4], attr);
  Fill(x2, y2, x2, y2, c[5], attr);
}

}  // namespace

int main() {
  std::string error;
  int status = 0;
  auto host = zentrel::TerminalHost::Open(error, status);
  if (!host) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return status;
  }
  zentrel::MemoryFileSystem files;
  zentrel::Platform platform(*host, files);
  zentrel::InstallPlatform(&platform);

  Fill(1, 1, 80, platform.Rows(), 0xB1, 0x17);            // light grey shading on blue
  Frame(5, 3, 60, 12, true, 0x1F);                         // white on blue, double frame
  Put(8, 5, "Zentrel frame probe", 0x1E);                  // yellow on blue
  Put(8, 7, "Red on grey", 0x74);
  Put(8, 8, "Bright green on black", 0x0A);
  Put(8, 9, "Black on cyan", 0x30);
  Frame(10, 15, 30, 18, false, 0x4F);                      // white on red, single frame
  Put(12, 16, "Single", 0x4E);                             // yellow on red
  Put(1, platform.Rows(), "Press a key", 0x70);            // black on light grey
  platform.SetCursorPosition(12, 17);

  const uint8_t key = platform.ReadKey();
  const uint8_t scan = key == 0 ? platform.ReadKey() : 0;
  platform.ConsoleWrite("Probe done " + std::to_string(key) + " " + std::to_string(scan) + "\n");
  platform.Exit(0);
}
