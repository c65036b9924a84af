// zentrel-setup: edits ZENTREL.CFG in the current directory. No arguments.
#include <cstdio>
#include <memory>
#include <string>

#include "app/config_record.h"
#include "app/setup_program.h"
#include "app/startup.h"
#include "platform/machine/platform.h"
#include "platform/system/posix_file_system.h"
#include "platform/terminal/terminal_host.h"

int main(int argc, char** argv) {
  using namespace zentrel;
  if (argc > 1) {
    std::fprintf(stderr, "%s takes no arguments; it edits ZENTREL.CFG in the current directory.\n",
                 argv[0]);
    return 2;
  }
  std::string error;
  int status = 0;
  std::unique_ptr<TerminalHost> host = TerminalHost::Open(error, status);
  if (!host) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return status;
  }
  static PosixFileSystem files;
  static Platform platform(*host, files);
  InstallPlatform(&platform);
  StartToolkit();
  static ConfigRecord record;
  RunSetupProgram(record);
}
