// Start-up shared by the key and window probes: opens the real terminal, installs a platform
// over it with an in-memory file system and starts the display, the keyboard and the screen.
#pragma once

#include <cstdio>
#include <string>

#include "input/keyboard_module.h"
#include "platform/scripted/memory_file_system.h"
#include "platform/machine/platform.h"
#include "platform/terminal/terminal_host.h"
#include "screen/display_module.h"
#include "screen/screen_module.h"

namespace zentrel {

// Runs body(platform) once everything is started. Where the terminal does not open, prints
// the reason on stderr and returns the exit status that TerminalHost::Open gives.
template <typename Body>
int RunProbe(Body&& body) {
  std::string error;
  int status = 0;
  auto host = TerminalHost::Open(error, status);
  if (!host) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return status;
  }
  MemoryFileSystem files;
  Platform platform(*host, files);
  InstallPlatform(&platform);
  StartDisplay();
  StartKeyboard();
  StartScreen();
  body(platform);
  return 0;
}

}  // namespace zentrel
