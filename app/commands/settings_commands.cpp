#include "app/commands/settings_commands.h"

#include <set>
#include <vector>

#include "app/config_record.h"
#include "app/commands/locale_text.h"
#include "app/commands/setting_table.h"
#include "app/commands/setting_value.h"
#include "app/commands/settings_check.h"
#include "app/commands/usage_text.h"
#include "platform/machine/platform.h"

namespace zentrel {

namespace {

using Action = CommandLine::Action;

// "290", for the messages.
std::string RecordSize() { return std::to_string(ConfigRecord::kSize); }

// The commands' one road to the file: LoadConfig, as the program loads it. False for a
// corrupt file, with the refusal in output.
bool Load(ConfigRecord& record, const std::string& prefix, CommandOutput& output) {
  if (LoadConfig(record) != LoadResult::kUnreadable) return true;
  output.status = 1;
  output.err += prefix + "ZENTREL.CFG is corrupt: shorter than one record of " + RecordSize() +
                " bytes; it is left as it was\n";
  return false;
}

// The file as it lies on disk, for check: the record's bytes with the time fields as
// saved, and whether more bytes follow. Falls back on the loaded record when the file
// cannot be read a second time.
ConfigRecord::Bytes BytesOnDisk(const ConfigRecord& loaded, bool& longer) {
  longer = false;
  ConfigRecord::Bytes bytes;
  FileSystem& files = Sys().Files();
  FileSystem::Handle handle = -1;
  if (files.OpenExisting("ZENTREL.CFG", handle) == 0) {
    const bool read = files.Read(handle, bytes.data(), bytes.size()) == 0;
    uint8_t more = 0;
    longer = read && files.Read(handle, &more, 1) == 0;
    files.Close(handle);
    if (read) return bytes;
  }
  ConfigRecord saved = loaded;
  saved.InsertTimeColons();
  return saved.Data();
}

void Show(const CommandLine& line, const CommandContext& context, CommandOutput& output) {
  ConfigRecord record;
  if (!Load(record, context.program + ": show: ", output)) return;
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
  if (!Load(record, prefix, output)) return;
  for (const std::string& name : line.operands)
    output.out += ValueText(ShownValue(record, *FindSetting(name)), context.utf8) + "\n";
}

void Set(const CommandLine& line, const CommandContext& context, CommandOutput& output) {
  const std::string prefix = context.program + ": set: ";
  ConfigRecord record;
  if (!Load(record, prefix, output)) return;
  std::vector<std::string> problems;
  std::set<std::string> seen;
  for (const std::string& assignment : line.operands) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
      problems.push_back('\'' + Printable(assignment) + "' is not NAME=VALUE");
      continue;
    }
    const std::string name = assignment.substr(0, equals);
    const Setting* setting = FindSetting(name);
    if (setting == nullptr) {
      problems.push_back(Printable(name) + ": unknown setting");
    } else if (!seen.insert(name).second) {
      problems.push_back(name + ": given more than once");
    } else if (std::string problem = StoreSetting(record, *setting, std::string_view(assignment).substr(equals + 1),
                                                  context.utf8);
               !problem.empty()) {
      problems.push_back(name + ": " + problem);
    }
  }
  if (!problems.empty()) {
    for (const std::string& problem : problems) output.err += prefix + problem + "\n";
    output.status = 1;
    return;
  }
  SaveConfig(record);
}

void Check(const CommandContext& context, CommandOutput& output) {
  ConfigRecord record;
  std::vector<std::string> lines;
  switch (LoadConfig(record)) {
    case LoadResult::kDefaults:
      lines.push_back("ZENTREL.CFG: none here that opens for reading and writing; the program starts "
                      "from the defaults of a new record");
      break;
    case LoadResult::kUnreadable:
      lines.push_back("ZENTREL.CFG: shorter than one record of " + RecordSize() +
                      " bytes; the program refuses it as corrupt");
      break;
    case LoadResult::kLoaded: {
      bool longer = false;
      const ConfigRecord::Bytes bytes = BytesOnDisk(record, longer);
      lines = CheckConfigBytes(bytes, longer, context.utf8);
      break;
    }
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
