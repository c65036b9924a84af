/*
 * Pins how the program's arguments become a CommandLine, and how two helpers name the
 * configuration file and the program for output. The parser is driven by a table in which each row
 * gives the arguments and the complete expected result, including the exact error text. The
 * helpers have plain tests, as each maps one input to one string.
 */
#include "app/commands/command_line.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zentrel {
namespace {

using Action = CommandLine::Action;
using Args = std::vector<std::string>;

// Lets a failing test print the action as a word instead of a number.
const char* NameOf(Action a) {
  switch (a) {
    case Action::kInteractive: return "interactive";
    case Action::kHelp: return "help";
    case Action::kVersion: return "version";
    case Action::kShow: return "show";
    case Action::kGet: return "get";
    case Action::kSet: return "set";
    case Action::kCheck: return "check";
    case Action::kUsageError: return "usage error";
  }
  // Reached only by a value outside the cases above. Two such values would both read "?" and
  // compare equal in ReadsTheArguments, so a new action needs its own case here.
  return "?";
}

// The rows below fill this by position, so the order of the fields matters and a row needs {} for
// each field it skips. The fields after action have defaults, so a row can stop at the last one
// that differs.
struct ParseCase {
  Args args;
  Action action;
  Args directories = {};
  Args operands = {};
  bool json = false;
  std::string error = {};
  // No value means that --from was not given, which differs from "-", the name for standard input.
  std::optional<std::string> from = {};
};

// GoogleTest prints the parameter of a failing case through this operator. The quotes around each
// argument keep empty ones and those with blanks visible.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
  os << "zentrel-setup";
  for (const auto& a : c.args) os << " '" << a << "'";
  return os << " -> " << NameOf(c.action);
}

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

// Every field is compared even when a usage error is expected, so the parser must leave nothing
// half filled. For example, get mailer --from a must give the error with no operands and no value
// in from.
TEST_P(ParseTest, ReadsTheArguments) {
  const ParseCase& c = GetParam();
  const CommandLine line = ParseCommandLine(c.args);
  EXPECT_STREQ(NameOf(line.action), NameOf(c.action));
  EXPECT_EQ(line.directories, c.directories);
  EXPECT_EQ(line.operands, c.operands);
  EXPECT_EQ(line.json, c.json);
  EXPECT_EQ(line.error, c.error);
  EXPECT_EQ(line.from, c.from);
}

// Several rows differ only in order, and that is their point. The row -x -V gives the version
// although -x alone is an error, while --help behind "--" is an operand of set. In -C -- show the
// "--" is the directory that -C takes, so it does not end the options.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, ParseTest,
    ::testing::Values(
        ParseCase{{}, Action::kInteractive},
        ParseCase{{"-C", "door"}, Action::kInteractive, {"door"}},
        ParseCase{{"-Cdoor"}, Action::kInteractive, {"door"}},
        ParseCase{{"--directory=/bbs/door"}, Action::kInteractive, {"/bbs/door"}},
        ParseCase{{"--directory", "a", "-C", "b"}, Action::kInteractive, {"a", "b"}},
        ParseCase{{"--help"}, Action::kHelp},
        ParseCase{{"-h"}, Action::kHelp},
        ParseCase{{"--version"}, Action::kVersion},
        ParseCase{{"-V"}, Action::kVersion},
        // Help wins wherever it stands; "--" ends the options.
        ParseCase{{"set", "mailer=X", "--help"}, Action::kHelp},
        ParseCase{{"-x", "-V"}, Action::kVersion},
        ParseCase{{"--", "show"}, Action::kShow},
        ParseCase{{"-C", "d", "show"}, Action::kShow, {"d"}},
        ParseCase{{"show", "--json"}, Action::kShow, {}, {}, true},
        ParseCase{{"get", "mailer", "timeout"}, Action::kGet, {}, {"mailer", "timeout"}},
        ParseCase{{"set", "mailer=-x", "sysop="}, Action::kSet, {}, {"mailer=-x", "sysop="}},
        ParseCase{{"check"}, Action::kCheck},
        ParseCase{{"-x"}, Action::kUsageError, {}, {}, false, "unknown option '-x'"},
        ParseCase{{"--directory"}, Action::kUsageError, {}, {}, false, "option '--directory' needs a directory"},
        ParseCase{{"-C"}, Action::kUsageError, {}, {}, false, "option '-C' needs a directory"},
        ParseCase{{"edit"}, Action::kUsageError, {}, {}, false, "unknown command 'edit'"},
        ParseCase{{"ed\nit"}, Action::kUsageError, {}, {}, false, "unknown command 'ed\\x0Ait'"},
        ParseCase{{"show", "mailer"}, Action::kUsageError, {}, {}, false, "show takes only --json, not 'mailer'"},
        ParseCase{{"show", "-j"}, Action::kUsageError, {}, {}, false, "unknown option '-j'"},
        ParseCase{{"check", "now"}, Action::kUsageError, {}, {}, false, "check takes no arguments, not 'now'"},
        ParseCase{{"get"}, Action::kUsageError, {}, {}, false, "get needs the names of settings"},
        ParseCase{{"set"}, Action::kUsageError, {}, {}, false, "set needs NAME=VALUE or --from FILE"},
        ParseCase{{"set", "--json"}, Action::kUsageError, {}, {}, false, "unknown option '--json' for set"},
        ParseCase{{"--json"}, Action::kUsageError, {}, {}, false, "option '--json' needs the command show"},
        ParseCase{{"--json", "show"}, Action::kShow, {}, {}, true},
        // Options after the command and among its operands; "--" ends them anywhere.
        ParseCase{{"show", "-C", "d"}, Action::kShow, {"d"}},
        ParseCase{{"get", "mailer", "-C", "n1", "timeout"}, Action::kGet, {"n1"}, {"mailer", "timeout"}},
        ParseCase{{"-C", "a", "get", "mailer", "--directory=b"}, Action::kGet, {"a", "b"}, {"mailer"}},
        ParseCase{{"get", "--", "mailer"}, Action::kGet, {}, {"mailer"}},
        ParseCase{{"get", "--", "-x", "-C", "d", "--"}, Action::kGet, {}, {"-x", "-C", "d", "--"}},
        ParseCase{{"set", "--", "mailer=X", "--help"}, Action::kSet, {}, {"mailer=X", "--help"}},
        ParseCase{{"-C", "--", "show"}, Action::kShow, {"--"}},
        ParseCase{{"show", "--", "--json"}, Action::kUsageError, {}, {}, false, "show takes only --json, not '--json'"},
        // set --from FILE, or - for standard input.
        ParseCase{{"set", "--from", "-"}, Action::kSet, {}, {}, false, "", "-"},
        ParseCase{{"--from", "n1.txt", "set", "timeout=5"}, Action::kSet, {}, {"timeout=5"}, false, "", "n1.txt"},
        ParseCase{{"set", "--from=-x"}, Action::kSet, {}, {}, false, "", "-x"},
        ParseCase{{"set", "--from"}, Action::kUsageError, {}, {}, false,
                  "option '--from' needs a file name, or - for standard input"},
        ParseCase{{"set", "--from="}, Action::kUsageError, {}, {}, false,
                  "option '--from' needs a file name, or - for standard input"},
        ParseCase{{"set", "--from", "a", "--from", "a"}, Action::kUsageError, {}, {}, false,
                  "option '--from' given more than once"},
        ParseCase{{"get", "mailer", "--from", "a"}, Action::kUsageError, {}, {}, false,
                  "unknown option '--from' for get"},
        ParseCase{{"--from", "a"}, Action::kUsageError, {}, {}, false, "option '--from' needs the command set"},
        ParseCase{{"set", "--fromage"}, Action::kUsageError, {}, {}, false, "unknown option '--fromage'"}),
    [](const auto& info) {
      // The case's number and its arguments in letters and digits: "3_directory_bbs_door".
      std::string name = std::to_string(info.index);
      // GoogleTest accepts only letters, digits and underscores in these names and wants them
      // unique. The index in front ensures that: "set --from" and "set --from=" both reduce to
      // set_from.
      for (const std::string& arg : info.param.args) {
        name += '_';
        for (const char c : arg)
          if (std::isalnum(static_cast<unsigned char>(c))) name += c;
      }
      return name;
    });

// Directories apply one after another, as if each were entered from the one before. An absolute
// one drops what precedes it, so a, /bbs/n2, door gives /bbs/n2/door. The result stays as it was
// typed: "." and ".." are not resolved, and a slash is added only where none ends the directory. A
// newline is written as \x0A, so the name fits on one line of output.
TEST(ConfigFileNameTest, IsTheFileAsTheDirectoriesNameIt) {
  EXPECT_EQ(ConfigFileName({}), "ZENTREL.CFG");
  EXPECT_EQ(ConfigFileName({"n2"}), "n2/ZENTREL.CFG");
  EXPECT_EQ(ConfigFileName({"n2/"}), "n2/ZENTREL.CFG");
  EXPECT_EQ(ConfigFileName({"."}), "./ZENTREL.CFG");
  EXPECT_EQ(ConfigFileName({"bbs", "../n2"}), "bbs/../n2/ZENTREL.CFG");
  EXPECT_EQ(ConfigFileName({"a", "/bbs/n2", "door"}), "/bbs/n2/door/ZENTREL.CFG");
  EXPECT_EQ(ConfigFileName({"/"}), "/ZENTREL.CFG");
  EXPECT_EQ(ConfigFileName({"n\n2"}), "n\\x0A2/ZENTREL.CFG");
}

// A trailing slash is ignored, so "./bin/" gives "bin". A null or empty argument falls back to the
// program's usual name, since a process can be started without a usable argv[0] and messages still
// need a prefix.
TEST(ProgramNameTest, IsTheBaseName) {
  EXPECT_EQ(ProgramName("/usr/local/bin/zentrel-setup"), "zentrel-setup");
  EXPECT_EQ(ProgramName("build/debug/zentrel-setup"), "zentrel-setup");
  EXPECT_EQ(ProgramName("zs"), "zs");
  EXPECT_EQ(ProgramName("./bin/"), "bin");
  EXPECT_EQ(ProgramName(""), "zentrel-setup");
  EXPECT_EQ(ProgramName(nullptr), "zentrel-setup");
}

}  // namespace
}  // namespace zentrel
