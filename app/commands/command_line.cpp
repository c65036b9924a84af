/*
 * Turns the argument list into one CommandLine in three steps: a scan for help and version, a loop
 * that takes the options in front of the command, and a check of what follows the command. A
 * mistake becomes an action of its own that carries its message, so nothing is printed here and
 * the caller has a single value to act on. Directories are gathered in the order given but not
 * entered.
 */
#include "app/commands/command_line.h"

#include <string_view>

#include "app/commands/locale_text.h"

namespace zentrel {

namespace {

using Action = CommandLine::Action;

CommandLine Only(Action action) {
  CommandLine line;
  line.action = action;
  return line;
}

CommandLine UsageError(std::string error) {
  CommandLine line = Only(Action::kUsageError);
  line.error = std::move(error);
  return line;
}

// A text shorter than the prefix is no error: substr stops at its end and the comparison fails.
bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The command's arguments against what it takes; the action stays or turns into a usage error.
void CheckOperands(CommandLine& line, const std::string& command) {
  for (const std::string& arg : line.operands) {
    if (line.action == Action::kShow && arg == "--json") continue;
    if (StartsWith(arg, "-") && arg.size() > 1) {
      // The message is complete before the assignment replaces the operands, which arg still
      // refers to, so the function has to return right after it.
      line = UsageError("unknown option '" + Printable(arg) + "' for " + command);
      return;
    }
    if (line.action == Action::kShow || line.action == Action::kCheck) {
      line = UsageError(command + (line.action == Action::kShow ? " takes only --json" : " takes no arguments") +
                        ", not '" + Printable(arg) + "'");
      return;
    }
  }
  if (line.action == Action::kShow) {
    // Past the loop, show's operands can be nothing but --json, so one or more of them means JSON;
    // "show --json --json" is accepted too.
    line.json = !line.operands.empty();
    line.operands.clear();
  }
  if (line.operands.empty() && line.action == Action::kGet) line = UsageError("get needs the names of settings");
  if (line.operands.empty() && line.action == Action::kSet) line = UsageError("set needs NAME=VALUE");
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  // Help and version first: they answer whatever else is there.
  for (const std::string& arg : arguments) {
    if (arg == "--") break;
    // This scan knows nothing of option values: "-C --help" asks for help, not for a directory of
    // that name.
    if (arg == "-h" || arg == "--help") return Only(Action::kHelp);
    if (arg == "-V" || arg == "--version") return Only(Action::kVersion);
  }
  CommandLine line;
  std::size_t i = 0;
  for (; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "-C" || arg == "--directory") {
      if (i + 1 >= arguments.size()) return UsageError("option '" + arg + "' needs a directory");
      line.directories.push_back(arguments[++i]);
    } else if (StartsWith(arg, "--directory=")) {
      line.directories.push_back(arg.substr(std::string_view("--directory=").size()));
    } else if (StartsWith(arg, "-C")) {
      // The exact "-C" was taken above, so at least one character follows: "-Cetc" gives "etc".
      line.directories.push_back(arg.substr(2));
    } else if (StartsWith(arg, "-") && arg.size() > 1) {
      return UsageError("unknown option '" + Printable(arg) + "'");
    } else {
      break;
    }
  }
  // Without a command the action keeps its default, kInteractive, and the directories go along
  // with it.
  if (i == arguments.size()) return line;

  const std::string& command = arguments[i];
  if (command == "show")
    line.action = Action::kShow;
  else if (command == "get")
    line.action = Action::kGet;
  else if (command == "set")
    line.action = Action::kSet;
  else if (command == "check")
    line.action = Action::kCheck;
  else
    return UsageError("unknown command '" + Printable(command) + "'");
  line.operands.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i + 1), arguments.end());
  CheckOperands(line, command);
  return line;
}

std::string ProgramName(const char* argv0) {
  // A null argv0 counts as an empty path. Trailing slashes go first, so "/usr/bin/" gives "bin",
  // while "/" leaves nothing and gives the fallback name.
  std::string_view path = argv0 != nullptr ? argv0 : "";
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return path.empty() ? "zentrel-setup" : std::string(path);
}

}  // namespace zentrel
