/*
 * Turns the argument list into one CommandLine value, and builds the file and program names from
 * paths. ParseCommandLine first scans for help and version, then walks the arguments once to
 * collect options and operands. CheckCommand tests the combination last, because an option may
 * stand before the command it belongs to. Errors are not printed here but returned as a
 * kUsageError line.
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

// Starts from a fresh line, so directories and operands gathered before the error are dropped.
CommandLine UsageError(std::string error) {
  CommandLine line = Only(Action::kUsageError);
  line.error = std::move(error);
  return line;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The command of that name, or kUsageError.
Action CommandNamed(const std::string& name) {
  if (name == "show") return Action::kShow;
  if (name == "get") return Action::kGet;
  if (name == "set") return Action::kSet;
  if (name == "check") return Action::kCheck;
  return Action::kUsageError;
}

// The command's operands and options against what it takes: the line stays as it is or
// turns into a usage error.
void CheckCommand(CommandLine& line, const std::string& command, bool json) {
  const bool show = line.action == Action::kShow;
  if (json && !show) {
    // The command is empty when only options were given, so the message asks for a command instead
    // of naming one.
    line = UsageError(command.empty() ? "option '--json' needs the command show"
                                      : "unknown option '--json' for " + command);
    return;
  }
  if (line.from && line.action != Action::kSet) {
    line = UsageError(command.empty() ? "option '--from' needs the command set"
                                      : "unknown option '--from' for " + command);
    return;
  }
  line.json = json;
  if ((show || line.action == Action::kCheck) && !line.operands.empty()) {
    line = UsageError(command + (show ? " takes only --json" : " takes no arguments") + ", not '" +
                      Printable(line.operands.front()) + "'");
    return;
  }
  // UsageError replaces the action too, so the test for set below cannot match once this one has.
  if (line.operands.empty() && line.action == Action::kGet) line = UsageError("get needs the names of settings");
  if (line.operands.empty() && !line.from && line.action == Action::kSet)
    line = UsageError("set needs NAME=VALUE or --from FILE");
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  // Help and version first: they answer whatever else is there.
  for (const std::string& arg : arguments) {
    // This pass does not track option values, so "--from -h" gives help as well.
    if (arg == "--") break;
    if (arg == "-h" || arg == "--help") return Only(Action::kHelp);
    if (arg == "-V" || arg == "--version") return Only(Action::kVersion);
  }
  CommandLine line;
  std::string command;
  bool json = false, ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // The size test keeps a lone "-" from being an option; after "--" nothing is one.
    const bool option = !ended && StartsWith(arg, "-") && arg.size() > 1;
    if (!option) {
      if (command.empty()) {
        command = arg;
        line.action = CommandNamed(arg);
        if (line.action == Action::kUsageError) return UsageError("unknown command '" + Printable(arg) + "'");
      } else {
        line.operands.push_back(arg);
      }
      continue;
    }
    // The value of an option that takes one: "--opt=VALUE", "-CVALUE" or the next argument.
    std::string value;
    // An argument longer than the option's name carries its value, which begins at index attached:
    // 2 in "-CDIR", 12 in "--directory=DIR". Otherwise the next argument is the value, and
    // advancing the loop's i keeps it from being parsed again. False means that no argument is
    // left.
    auto take_value = [&](std::string_view name, std::size_t attached) {
      if (arg.size() > name.size()) {
        value = arg.substr(attached);
        return true;
      }
      if (i + 1 >= arguments.size()) return false;
      value = arguments[++i];
      return true;
    };
    if (arg == "--") {
      ended = true;
    } else if (arg == "--json") {
      json = true;
    } else if (StartsWith(arg, "-C") || arg == "--directory" || StartsWith(arg, "--directory=")) {
      const std::string_view name = StartsWith(arg, "-C") ? "-C" : "--directory";
      if (!take_value(name, name == "-C" ? 2 : name.size() + 1))
        return UsageError("option '" + arg + "' needs a directory");
      line.directories.push_back(value);
    } else if (arg == "--from" || StartsWith(arg, "--from=")) {
      // The test for an empty value refuses "--from=" and an empty next argument, which take_value
      // accepts.
      if (!take_value("--from", std::string_view("--from=").size()) || value.empty())
        return UsageError("option '--from' needs a file name, or - for standard input");
      if (line.from) return UsageError("option '--from' given more than once");
      line.from = value;
    } else {
      return UsageError("unknown option '" + Printable(arg) + "'");
    }
  }
  CheckCommand(line, command, json);
  return line;
}

std::string ConfigFileName(const std::vector<std::string>& directories) {
  std::string path;
  auto append = [&path](std::string_view name) {
    // A slash goes only between parts that lack one: "a" and "b" give "a/b", while "/" and "b"
    // give "/b".
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
  };
  for (const std::string& directory : directories) {
    // An absolute directory does not depend on the ones before it, so they are discarded.
    if (StartsWith(directory, "/")) path.clear();
    append(directory);
  }
  append("ZENTREL.CFG");
  return Printable(path);
}

std::string ProgramName(const char* argv0) {
  std::string_view path = argv0 != nullptr ? argv0 : "";
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  // Trailing slashes are gone by now: "bin/tool/" gives "tool", and "/" has become empty and takes
  // the default name.
  const std::size_t slash = path.rfind('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  return path.empty() ? "zentrel-setup" : std::string(path);
}

}  // namespace zentrel
