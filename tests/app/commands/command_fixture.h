#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/commands/command_line.h"
#include "app/commands/settings_commands.h"
#include "support/scripted_machine.h"

namespace zentrel::test {

// The settings commands on the scripted machine, files in memory: run a command line,
// then look at its status, its output and ZENTREL.CFG. The toolkit is not started.
class CommandTest : public ::testing::Test {
 protected:
  using Bytes = std::vector<uint8_t>;

  // Runs "zentrel-setup ARGS..." (as a UTF-8 locale unless utf8 is false) in context.
  CommandOutput Run(std::vector<std::string> args, bool utf8 = true) {
    CommandContext run = context;
    run.utf8 = utf8;
    return RunCommand(ParseCommandLine(args), run);
  }
  // What set --from reads: the input of that name holds these bytes.
  void GiveInput(const std::string& bytes, const std::string& name = "standard input") {
    context.input = SetInput{};
    context.input.name = name;
    context.input.bytes = bytes;
  }
  // As Run, for a command that ends the process: answers its exit status.
  int RunToExit(std::vector<std::string> args) {
    try {
      Run(std::move(args));
    } catch (const ScriptedExit& e) {
      return e.status;
    }
    ADD_FAILURE() << "the command did not end the process";
    return -1;
  }

  bool HasFile() const { return m.files.Exists("ZENTREL.CFG"); }
  Bytes File() const {
    auto it = m.files.files.find("ZENTREL.CFG");
    return it == m.files.files.end() ? Bytes{} : it->second;
  }
  void PutFile(const Bytes& bytes) { m.files.files["ZENTREL.CFG"] = bytes; }
  bool Created() const {
    for (const std::string& op : m.files.Log())
      if (op.rfind("create", 0) == 0) return true;
    return false;
  }

  ScriptedMachine m;
  CommandContext context;  // the file's name and set --from's input, as the caller gives them
};

// Sets a short string in raw file bytes: its length byte and its characters.
inline void PutShort(std::vector<uint8_t>& b, std::size_t offset, const std::string& s) {
  b[offset] = static_cast<uint8_t>(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) b[offset + 1 + i] = static_cast<uint8_t>(s[i]);
}

}  // namespace zentrel::test
