#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zentrel {

// What the program was asked to do on its command line:
//   zentrel-setup [-C DIR] [show [--json] | get NAME... | set [--from FILE] [NAME=VALUE...] | check]
//   zentrel-setup --help | -h | --version | -V
// As getopt_long reads a command line, options may stand anywhere, before or after the
// command and among its operands, and "--" ends them: what follows it is an operand, even
// when it starts with '-'. -C DIR (also -CDIR, --directory=DIR, --directory DIR) may be
// given more than once, each relative to the one before, as make and git take it. An
// option's value is the next argument, whatever it is.
struct CommandLine {
  enum class Action : uint8_t {
    kInteractive,  // no command: the full-screen program
    kHelp,
    kVersion,
    kShow,
    kGet,
    kSet,
    kCheck,
    kUsageError,
  };

  Action action = Action::kInteractive;
  std::vector<std::string> directories;  // to change to, in order, before anything else
  bool json = false;                     // show --json
  std::optional<std::string> from;       // set --from FILE; "-" is standard input
  std::vector<std::string> operands;     // get's names, set's NAME=VALUE
  std::string error;                     // kUsageError: what is wrong, e.g. "unknown option '-x'"
};

// Reads the arguments (without the program's name). -h/--help and -V/--version win
// wherever they stand before "--", so "zentrel-setup set --help" explains rather than sets.
// --json belongs to show and --from to set: with another command they are unknown.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// ZENTREL.CFG as the directories name it, each taken from the one before as -C takes them:
// "ZENTREL.CFG" without one, "n2/ZENTREL.CFG" for -C n2, "/bbs/ZENTREL.CFG" for -C a -C /bbs.
std::string ConfigFileName(const std::vector<std::string>& directories);

// The base name of the program as it was started ("/usr/bin/zentrel-setup" gives
// "zentrel-setup"); "zentrel-setup" when it has none.
std::string ProgramName(const char* argv0);

}  // namespace zentrel
