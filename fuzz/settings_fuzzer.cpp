// Any bytes as ZENTREL.CFG, and any text as an argument of set: the input is a length byte
// N, N bytes of the argument, then the file (N = 0: set is not run).
// - check, show, show --json and get never change the file; check answers 0 with no
//   lines or 1 with some;
// - a file in which check finds nothing comes back byte for byte from set of every line
//   show printed;
// - set either refuses (status 1, a line on standard error, the file as it was) or saves
//   one record in which check finds nothing more to say of that setting (flags and the
//   fixed texts aside, which keep what they had);
// - set of one setting to a value it takes (the setting and the value spelt by the
//   argument's bytes) saves a record in which every byte outside that setting's field is
//   the byte the file had, whatever the file holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/command_line.h"
#include "app/commands/setting_table.h"
#include "app/commands/settings_commands.h"
#include "fuzz_check.h"
#include "setting_field.h"
#include "platform/machine/platform.h"
#include "platform/scripted/memory_file_system.h"
#include "platform/scripted/scripted_host.h"

namespace {

using namespace zentrel;
using Bytes = std::vector<uint8_t>;

constexpr char kFile[] = "ZENTREL.CFG";

CommandOutput Run(const std::vector<std::string>& args, bool utf8 = true) {
  CommandContext context;
  context.utf8 = utf8;
  return RunCommand(ParseCommandLine(args), context);
}

int Lines(const std::string& text) {
  int n = 0;
  for (const char c : text) n += c == '\n';
  FUZZ_CHECK(text.empty() || text.back() == '\n');
  return n;
}

// A value the setting takes, spelt by the bytes: a time of day, a path of characters a
// path may hold, yes or no, a number within the range.
std::string ValueFor(const Setting& setting, const std::string& bytes) {
  auto byte = [&](std::size_t i) { return i < bytes.size() ? static_cast<uint8_t>(bytes[i]) : uint8_t{0}; };
  switch (setting.kind) {
    case SettingKind::kTime: {
      char text[8];
      std::snprintf(text, sizeof text, "%02d:%02d", byte(0) % 24, byte(1) % 60);
      return text;
    }
    case SettingKind::kPath: {
      static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcxyz0123456789:\\._- ";
      std::string path;
      for (std::size_t i = 1; i <= byte(0) % (setting.capacity + 1); ++i)
        path.push_back(kChars[byte(i) % (sizeof kChars - 1)]);
      return path;
    }
    case SettingKind::kFlag:
      return byte(0) % 2 ? "yes" : "no";
    default: {
      const uint32_t span = static_cast<uint32_t>(setting.maximum - setting.minimum) + 1;
      return std::to_string(setting.minimum + static_cast<int32_t>((byte(0) << 8 | byte(1)) % span));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ScriptedHost host;
  MemoryFileSystem files;
  Platform platform(host, files);
  InstallPlatform(&platform);

  if (size == 0) return 0;
  const std::size_t n = std::min<std::size_t>(data[0], size - 1);
  const std::string argument(data + 1, data + 1 + n);
  const Bytes file(data + 1 + n, data + size);
  const bool run_set = n > 0;
  files.files[kFile] = file;

  const CommandOutput check = Run({"check"});
  FUZZ_CHECK(check.status == (Lines(check.out) == 0 ? 0 : 1));
  for (const bool utf8 : {true, false}) {
    Run({"show"}, utf8);
    Run({"show", "--json"}, utf8);
  }
  FUZZ_CHECK(files.files[kFile] == file);

  if (check.status == 0) {
    const CommandOutput shown = Run({"show"});
    std::vector<std::string> args = {"set"};
    std::istringstream lines(shown.out);
    for (std::string line; std::getline(lines, line);) {
      const std::size_t eq = line.find(" = ");
      FUZZ_CHECK(eq != std::string::npos);
      args.push_back(line.substr(0, eq) + "=" + line.substr(eq + 3));
    }
    const CommandOutput set = Run(args);
    FUZZ_CHECK(set.status == 0);
    FUZZ_CHECK(files.files[kFile] == file);
  }

  // The argument as one NAME=VALUE; "--from=FILE" is set's option (its input, which the
  // caller reads, is empty here) and not a setting.
  const CommandLine one_set = ParseCommandLine({"set", argument});
  if (run_set && file.size() >= 290 && one_set.action == CommandLine::Action::kSet && !one_set.from) {
    files.files[kFile] = file;
    const CommandOutput set = Run({"set", argument});
    const std::string name = argument.substr(0, argument.find('='));
    if (set.status != 0) {
      FUZZ_CHECK(set.status == 1 && Lines(set.err) == 1);
      FUZZ_CHECK(files.files[kFile] == file);
    } else {
      FUZZ_CHECK(files.files[kFile].size() == 290);
      const Setting* setting = FindSetting(name);
      FUZZ_CHECK(setting != nullptr);
      if (setting->kind != SettingKind::kFlag && setting->kind != SettingKind::kFixedText) {
        const std::string after = Run({"check"}).out;
        FUZZ_CHECK(after.find("\n" + name + ":") == std::string::npos && after.rfind(name + ":", 0) != 0);
      }
    }
  }
  if (run_set && file.size() >= 290) {
    std::vector<const Setting*> editable;
    for (const Setting& s : AllSettings())
      if (s.kind != SettingKind::kFixedText) editable.push_back(&s);
    const Setting& setting = *editable[static_cast<uint8_t>(argument[0]) % editable.size()];
    files.files[kFile] = file;
    const CommandOutput set = Run({"set", std::string(setting.name) + "=" + ValueFor(setting, argument.substr(1))});
    FUZZ_CHECK(set.status == 0);
    const Bytes& now = files.files[kFile];
    FUZZ_CHECK(now.size() == 290);
    const auto [first, end] = FieldBytes(setting);
    for (std::size_t i = 0; i < now.size(); ++i)
      if (i < first || i >= end) FUZZ_CHECK(now[i] == file[i]);
  }
  InstallPlatform(nullptr);
  return 0;
}
