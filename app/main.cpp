// zentrel-setup: edits ZENTREL.CFG in the current directory (or the one -C names): full
// screen without a command, or show, get, set and check without a terminal.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/assignment_lines.h"
#include "app/commands/command_line.h"
#include "app/commands/locale_text.h"
#include "app/commands/settings_commands.h"
#include "app/config_record.h"
#include "app/setup_program.h"
#include "app/startup.h"
#include "platform/machine/platform.h"
#include "platform/machine/run_time_error.h"
#include "platform/system/bounded_input.h"
#include "platform/system/error_text.h"
#include "platform/system/posix_file_system.h"
#include "platform/system/process_environment.h"
#include "platform/terminal/stream_host.h"
#include "platform/terminal/terminal_host.h"

namespace {

using namespace zentrel;

[[noreturn]] void RunInteractive() {
  std::string error;
  int status = 0;
  std::unique_ptr<TerminalHost> host = TerminalHost::Open(error, status);
  if (!host) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(status);
  }
  static PosixFileSystem files;
  static Platform platform(*host, files);
  InstallPlatform(&platform);
  StartToolkit();
  static ConfigRecord record;
  RunSetupProgram(record);
}

// Help, version, usage errors and the settings commands: plain standard output and error,
// no terminal and no toolkit.
[[noreturn]] void RunWithoutTerminal(const CommandLine& line, CommandContext& context) {
  context.utf8 = LocaleIsUtf8();
  static StreamHost host(context.utf8);
  static PosixFileSystem files;
  static Platform platform(host, files);
  InstallPlatform(&platform);
  const CommandOutput output = RunCommand(line, context);
  if (const int error = host.WriteOutput(output.out)) RunTimeError(error, "writing to standard output");
  host.WriteError(output.err);
  Sys().Exit(output.status);
}

}  // namespace

int main(int argc, char** argv) {
  // Without arguments: the full-screen program, as it always was; none of the command
  // line's code runs.
  if (argc <= 1) RunInteractive();
  const std::string program = ProgramName(argv[0]);
  const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  CommandContext context;
  context.program = program;
  context.file = ConfigFileName(line.directories);
  // set --from's input, before -C: a relative file name is where the sysop typed it.
  if (line.action == CommandLine::Action::kSet && line.from) {
    BoundedInput input = ReadBoundedInput(*line.from, kMaxInputBytes);
    context.input.name = *line.from == "-" ? "standard input" : Printable(*line.from);
    context.input.bytes = std::move(input.bytes);
    context.input.error = input.error;
    context.input.too_long = input.too_long;
  }
  if (line.action != CommandLine::Action::kHelp && line.action != CommandLine::Action::kVersion &&
      line.action != CommandLine::Action::kUsageError) {
    for (const std::string& directory : line.directories) {
      if (const int error = ChangeDirectory(directory)) {
        std::fprintf(stderr, "%s: cannot change to directory '%s': %s\n", program.c_str(),
                     Printable(directory).c_str(), ErrorText(error).c_str());
        return 2;
      }
    }
  }
  if (line.action == CommandLine::Action::kInteractive) RunInteractive();
  RunWithoutTerminal(line, context);
}
