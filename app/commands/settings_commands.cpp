#include "app/commands/settings_commands.h"

#include <cstring>
#include <set>
#include <vector>

#include "app/commands/assignment_lines.h"
#include "app/commands/locale_text.h"
#include "app/commands/setting_table.h"
#include "app/commands/setting_value.h"
#include "app/commands/settings_check.h"
#include "app/commands/usage_text.h"
#include "app/config_file_notices.h"
#include "app/config_record.h"
#include "platform/machine/platform.h"
#include "platform/machine/run_time_error.h"

namespace zentrel {

namespace {

using Action = CommandLine::Action;

// "290", for the messages.
std::string RecordSize() { return std::to_string(ConfigRecord::kSize); }

// Why ZENTREL.CFG could not be read: "Permission denied", "not a regular file".
std::string ReadProblem(const LoadedFile& loaded) {
  const FileSystem::Kind kind = loaded.facts.kind;
  if (kind == FileSystem::Kind::kDirectory || kind == FileSystem::Kind::kOther) return "not a regular file";
  if (kind == FileSystem::Kind::kForeignLink)
    return Printable(loaded.facts.link) + " is a symbolic link of " + Printable(loaded.facts.link_owner) + " to '" +
           Printable(loaded.facts.link_target) +
           "', which is not followed (only links of your own or of the directory's owner are)";
  return std::strerror(loaded.read_error);
}

// The commands' one road to the file: LoadConfig, as the program loads it. False, with
// the refusal in output, for a file that is corrupt or cannot be read: the defaults the
// program would start from are not what the file holds.
bool Load(ConfigRecord& record, LoadedFile& loaded, const std::string& prefix, const CommandContext& context,
          CommandOutput& output) {
  switch (LoadConfig(record, &loaded)) {
    case LoadResult::kLoaded:
    case LoadResult::kDefaults:
      return true;
    case LoadResult::kUnreadable:
      output.err += prefix + context.file + " is corrupt: shorter than one record of " + RecordSize() +
                    " bytes; it is left as it was\n";
      break;
    case LoadResult::kCannotRead:
      output.err += prefix + context.file + " cannot be read: " + ReadProblem(loaded) + "\n";
      break;
  }
  output.status = 1;
  return false;
}

void Show(const CommandLine& line, const CommandContext& context, CommandOutput& output) {
  ConfigRecord record;
  LoadedFile loaded;
  if (!Load(record, loaded, context.program + ": show: ", context, output)) return;
  const auto settings = AllSettings();
  if (line.json) output.out += "{\n";
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const Setting& s = settings[i];
    const SettingValue value = ShownValue(record, s);
    if (line.json)
      output.out += "  \"" + std::string(s.name) + "\": " + ValueJson(value, context.utf8) +
                    (i + 1 < settings.size() ? ",\n" : "\n");
    else
      output.out += std::string(s.name) + " = " + ValueText(value, context.utf8) + "\n";
  }
  if (line.json) output.out += "}\n";
}

void Get(const CommandLine& line, const CommandContext& context, CommandOutput& output) {
  const std::string prefix = context.program + ": get: ";
  for (const std::string& name : line.operands)
    if (FindSetting(name) == nullptr) output.err += prefix + Printable(name) + ": unknown setting\n";
  if (!output.err.empty()) {
    output.status = 1;
    return;
  }
  ConfigRecord record;
  LoadedFile loaded;
  if (!Load(record, loaded, prefix, context, output)) return;
  for (const std::string& name : line.operands)
    output.out += ValueText(ShownValue(record, *FindSetting(name)), context.utf8) + "\n";
}

// Where an assignment came from, for its message: "" for an argument, "n1.txt:3: " for
// a line of --from's input.
std::string Where(const Assignment& a, const SetInput& input) {
  return a.line == 0 ? std::string() : input.name + ":" + std::to_string(a.line) + ": ";
}

// Stores the assignments into the loaded record, in their order. What is wrong goes to
// problems, a line each; a line of --from's input that would change the sysop's or the
// BBS's name, which the program never changes, is left out with a note instead, so that
// what show printed for one node can be given to another.
void StoreAssignments(ConfigRecord& record, const std::vector<Assignment>& assignments,
                      const CommandContext& context, std::vector<std::string>& problems,
                      std::vector<std::string>& notes) {
  std::set<std::string> seen;
  for (const Assignment& a : assignments) {
    const std::string where = Where(a, context.input);
    const std::string in_line = a.line == 0 ? std::string() : ", in \"" + a.text + "\"";
    if (!a.problem.empty()) {
      problems.push_back(where + a.problem);
      continue;
    }
    const Setting* setting = FindSetting(a.name);
    if (setting == nullptr) {
      problems.push_back(where + Printable(a.name) + ": unknown setting" + in_line);
      continue;
    }
    if (!seen.insert(a.name).second) {
      problems.push_back(where + a.name + ": given more than once" + in_line);
      continue;
    }
    if (a.line != 0 && setting->kind == SettingKind::kFixedText) {
      // Compared as show prints it: in a locale that shows some of its codes as '?', the
      // line of this very file reads back the same.
      const std::string kept = TextForLocale(ShownValue(record, *setting).text, context.utf8);
      if (a.value != kept)
        notes.push_back("note: " + where + a.name + " skipped, as the program never changes it: it stays \"" +
                        kept + "\" here (the line has \"" + Printable(a.value) + "\")");
      continue;
    }
    if (std::string problem = StoreSetting(record, *setting, a.value, context.utf8); !problem.empty())
      problems.push_back(where + a.name + ": " + problem + in_line);
  }
}

// Why --from's input cannot be used, or the empty string.
std::string InputProblem(const SetInput& input) {
  if (input.error != 0) return "cannot read " + input.name + ": " + std::strerror(input.error);
  if (input.too_long)
    return input.name + ": more than " + std::to_string(kMaxInputBytes) +
           " bytes, far more than any list of settings";
  return {};
}

void Set(const CommandLine& line, const CommandContext& context, CommandOutput& output) {
  const std::string prefix = context.program + ": set: ";
  if (line.from) {
    if (const std::string problem = InputProblem(context.input); !problem.empty()) {
      output.err += prefix + problem + "; nothing written\n";
      output.status = 1;
      return;
    }
  }
  // As the program does: the lock before the file is read, so that no other copy saves
  // between the reading and the saving.
  if (LockConfig() == FileSystem::LockState::kHeldElsewhere) {
    output.err += prefix + context.file + " is being edited elsewhere; nothing written\n";
    output.status = 1;
    return;
  }
  ConfigRecord record;
  LoadedFile loaded;
  if (!Load(record, loaded, prefix, context, output)) return;
  std::vector<Assignment> assignments;
  if (line.from) assignments = ReadAssignmentLines(context.input.bytes);
  for (const std::string& argument : line.operands) assignments.push_back(ArgumentAssignment(argument));
  std::vector<std::string> problems, notes;
  StoreAssignments(record, assignments, context, problems, notes);
  if (!problems.empty()) {
    // A line each, but not a flood for an input that is no list of settings at all.
    constexpr std::size_t kShownProblems = 20;
    for (std::size_t i = 0; i < problems.size() && i < kShownProblems; ++i)
      output.err += prefix + problems[i] + "\n";
    if (problems.size() > kShownProblems)
      output.err += prefix + "and " + std::to_string(problems.size() - kShownProblems) + " more problems\n";
    output.status = 1;
    return;
  }
  // A program that does not lock the file may have written it meanwhile.
  if (ChangedOnDisk(loaded)) {
    output.err += prefix + context.file + " changed on disk while it was being set; nothing written\n";
    output.status = 1;
    return;
  }
  if (SaveFailure failed = SaveConfig(record)) RunTimeError(failed.error, failed.operation);
  for (const std::string& note : notes) output.err += prefix + note + "\n";
}

void Check(const CommandContext& context, CommandOutput& output) {
  ConfigRecord record;
  LoadedFile loaded;
  std::vector<std::string> lines;
  switch (LoadConfig(record, &loaded)) {
    case LoadResult::kDefaults:
      lines.push_back("ZENTREL.CFG: there is none; the program starts from the defaults of a new record");
      break;
    case LoadResult::kCannotRead:
      break;  // the warning below says it
    case LoadResult::kUnreadable:
      lines.push_back("ZENTREL.CFG: shorter than one record of " + RecordSize() +
                      " bytes; the program refuses it as corrupt");
      break;
    case LoadResult::kLoaded:
      lines = CheckConfigBytes(loaded.bytes, loaded.facts.size > ConfigRecord::kSize, context.utf8);
      break;
  }
  // What the program warns of at its start: a file it cannot read, a save bound to fail.
  std::string warning;
  for (const std::string& box_line : LoadWarningLines(loaded)) {
    const std::size_t first = box_line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    warning += (warning.empty() ? "" : " ") + box_line.substr(first, box_line.find_last_not_of(' ') + 1 - first);
  }
  if (!warning.empty()) lines.insert(lines.begin(), "ZENTREL.CFG: " + warning);
  // After -C every line names the file as it was given, so that the lines of a loop over
  // the nodes' directories tell which node they are about.
  const std::string own = "ZENTREL.CFG: ";
  const bool named = context.file + ": " != own;
  for (std::string& line : lines) {
    if (line.rfind(own, 0) == 0)
      line.replace(0, own.size(), context.file + ": ");
    else if (named)
      line.insert(0, context.file + ": ");
  }
  for (const std::string& line : lines) output.out += line + "\n";
  output.status = lines.empty() ? 0 : 1;
}

}  // namespace

CommandOutput RunCommand(const CommandLine& line, const CommandContext& context) {
  CommandOutput output;
  switch (line.action) {
    case Action::kHelp:
      output.out = HelpText();
      break;
    case Action::kVersion:
      output.out = VersionText();
      break;
    case Action::kUsageError:
      output.err = UsageErrorLine(context.program, line.error);
      output.status = 2;
      break;
    // No command is normally handled before this call; if it does arrive here, it is answered as a
    // usage error.
    case Action::kInteractive:  // the caller's: the full-screen program
      output.err = UsageErrorLine(context.program, "no command given");
      output.status = 2;
      break;
    case Action::kShow:
      Show(line, context, output);
      break;
    case Action::kGet:
      Get(line, context, output);
      break;
    case Action::kSet:
      Set(line, context, output);
      break;
    case Action::kCheck:
      Check(context, output);
      break;
  }
  return output;
}

}  // namespace zentrel
