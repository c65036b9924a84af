// set --from: the lines show prints, given back to set, from a file or standard input.
#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/command_fixture.h"
#include "app/commands/settings_commands.h"
#include "app/program_fixture.h"

namespace zentrel {
namespace {

using test::CommandTest;
using test::PutShort;
using Bytes = std::vector<uint8_t>;

using SetFromTest = CommandTest;

// Node 1: settings other than the defaults, bytes behind a length, its own sysop and BBS.
Bytes Node1() {
  Bytes b = test::DefaultFileBytes();
  // Offset 0 is the start of slot1 and 24 its end. Each time takes 6 bytes, a length byte and 5
  // characters.
  PutShort(b, 0, "22:00");
  PutShort(b, 24, "06:30");
  PutShort(b, 48, "J\x94rg M\x81ller");  // Jörg Müller
  // The literal is split because a hex escape takes every hex digit that follows: joined, \xAE
  // would swallow the C, a and f of "Caf".
  PutShort(b, 84, "\xAE" "Caf\x82" "\xAF BBS");  // «Café» BBS
  b[118] = 1, b[130] = 12, b[135] = 9;
  PutShort(b, 138, "D:\\RA\\\x8E" "RGER\\");  // ÄRGER
  PutShort(b, 261, "C:\\BT\\BT.EXE");
  b[261 + 12] = 'Z';  // behind the mailer's length
  b[280] = 96;
  return b;
}

// show's lines without the two names, which set never changes.
std::string WithoutNames(const std::string& shown) {
  std::istringstream lines(shown);
  std::string kept;
  // rfind with position 0 matches only at the start of the line, so a value containing "sysop = "
  // is kept. getline drops the newline, which is put back for each kept line.
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("sysop = ", 0) != 0 && line.rfind("bbs_name = ", 0) != 0) kept += line + "\n";
  return kept;
}

// The value of a line of show.
std::string ShownValue(const std::string& shown, const std::string& name) {
  // The leading newline ties the name to the start of a line, so the wanted line must exist and
  // cannot be the first one shown.
  const std::size_t at = shown.find("\n" + name + " = ");
  // The 4 covers the newline and " = ". For sysop the value starts 1 + 5 + 3 = 9 characters after
  // the match.
  const std::size_t from = at + name.size() + 4;
  return shown.substr(from, shown.find('\n', from) - from);
}

TEST_F(SetFromTest, OverTheFileItselfChangesNoByte) {
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "code page 437");
    // In a locale without them, the letters of 0x80-0x9F show as '?' and are read back so.
    Bytes file = Node1();
    // Character n of a string lies n bytes after its length byte: in "Jörg Müller" at 48, ö is
    // character 2 and ü character 7. The marks 0xAE and 0xAF lie outside the range and stay. With
    // '?' already in the file, the round trip can be compared byte for byte.
    if (!utf8)
      for (const std::size_t at : {48 + 2, 48 + 7, 84 + 5, 138 + 7}) file[at] = '?';
    PutFile(file);
    GiveInput(Run({"show"}, utf8).out);
    const CommandOutput set = Run({"set", "--from", "-"}, utf8);
    EXPECT_EQ(set.status, 0);
    // No note about sysop or bbs_name is expected here, because the lines carry the names the file
    // already has.
    EXPECT_EQ(set.err, "");
    EXPECT_EQ(File(), file);
  }
}

TEST_F(SetFromTest, CopiesANodeButItsSysopAndBbsName) {
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "code page 437");
    PutFile(Node1());
    // Must be taken before the next PutFile, as both nodes use the same ZENTREL.CFG in memory.
    const std::string node1 = Run({"show"}, utf8).out;
    const Bytes node2 = test::DefaultFileBytes();
    PutFile(node2);
    GiveInput(node1);
    const CommandOutput set = Run({"set", "--from", "-"}, utf8);
    EXPECT_EQ(set.status, 0);
    EXPECT_EQ(set.out, "");
    // Skipping a name is a note and not a failure: the status stays 0 and the other settings are
    // written.
    EXPECT_EQ(set.err,
              "zentrel-setup: set: note: standard input:32: sysop skipped, as the program never changes it: "
              "it stays \"NoName Sysop\" here (the line has \"" + ShownValue(node1, "sysop") + "\")\n"
              "zentrel-setup: set: note: standard input:33: bbs_name skipped, as the program never changes it: "
              "it stays \"Unknown BBS\" here (the line has \"" + ShownValue(node1, "bbs_name") + "\")\n");
    EXPECT_EQ(WithoutNames(Run({"show"}, utf8).out), WithoutNames(node1));
    // Sysop takes 48 to 83, a length byte and 35 characters, and bbs_name starts at 84.
    for (std::size_t at = 48; at < 115; ++at)
      EXPECT_EQ(File()[at], node2[at]) << "node 2 keeps its names, byte for byte: offset " << at;
  }
}

TEST_F(SetFromTest, TakesCommentsBlankLinesAndArgumentsBesideTheLines) {
  PutFile(test::DefaultFileBytes());
  GiveInput("# node 2\r\n\r\ntimeout = 7\r\n  # mailer = C:\\X.EXE\nshow_logo=yes\n", "node2.txt");
  // No file is opened here: the bytes come from GiveInput, and --from only selects that input. The
  // argument and the lines are applied together.
  const CommandOutput set = Run({"set", "fossil_port=3", "--from", "node2.txt"});
  EXPECT_EQ(set.status, 0) << set.err;
  // The mailer keeps its default because its line is an indented comment.
  EXPECT_EQ(Run({"get", "timeout", "show_logo", "fossil_port", "mailer"}).out, "7\nyes\n3\nC:\\FD\\FD.EXE\n");
}

struct BadLine {
  std::string line;     // line 4 of the input
  std::string message;  // after "zentrel-setup: set: node1.txt:4: "
};

// Cut to 40 characters so that the row with 5000 L's does not flood the test output.
std::ostream& operator<<(std::ostream& os, const BadLine& b) { return os << b.line.substr(0, 40); }

// CommandTest is already a ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class SetFromBadLineTest : public CommandTest, public ::testing::WithParamInterface<BadLine> {};

TEST_P(SetFromBadLineTest, WritesNothingAndNamesTheLine) {
  const BadLine& b = GetParam();
  PutFile(Node1());
  GiveInput("# node 1\n\ntimeout = 7\n" + b.line + "\nshow_logo = no\n", "node1.txt");
  const CommandOutput set = Run({"set", "--from", "node1.txt"});
  EXPECT_EQ(set.status, 1);
  EXPECT_EQ(set.out, "");
  EXPECT_EQ(set.err, "zentrel-setup: set: node1.txt:4: " + b.message + "\n");
  EXPECT_EQ(File(), Node1());
  EXPECT_FALSE(Created());
}

// The mailer row counts C:\BINKLEY\BT.EXE as 3 + 7 + 1 + 6 = 17 characters against a field of 12.
// Control bytes are expected as \x1B and \x07, so an input cannot drive the terminal through an
// error message.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, SetFromBadLineTest,
    ::testing::Values(
        BadLine{"mailr = C:\\BT.EXE", "mailr: unknown setting, in \"mailr = C:\\BT.EXE\""},
        BadLine{"mailer = C:\\BINKLEY\\BT.EXE",
                "mailer: at most 12 characters, got 17, in \"mailer = C:\\BINKLEY\\BT.EXE\""},
        BadLine{"timeout = 9", "timeout: given more than once, in \"timeout = 9\""},
        BadLine{"slot1.start = 9:30", "slot1.start: not a time HH:MM, got \"9:30\", in \"slot1.start = 9:30\""},
        BadLine{"voice_phone = true", "voice_phone: yes or no, got \"true\", in \"voice_phone = true\""},
        BadLine{"timeout 7", "\"timeout 7\" is not NAME = VALUE"},
        BadLine{"\x1B]0;title\x07", "\"\\x1B]0;title\\x07\" is not NAME = VALUE"},
        BadLine{"log_file = " + std::string(5000, 'L'), "a line longer than 4096 bytes"}));

TEST_F(SetFromTest, EveryProblemHasItsLineUpToTwenty) {
  PutFile(Node1());
  std::string input;
  for (int i = 0; i < 25; ++i) input += "colour = red\n";
  GiveInput(input);
  // The second timeout is problem 26 after the 25 lines, so 20 are printed and 6 are counted. The
  // repeated colour lines are each reported as unknown, not as duplicates.
  const CommandOutput set = Run({"set", "--from", "-", "timeout=1", "timeout=2"});
  EXPECT_EQ(set.status, 1);
  std::string wanted;
  for (int i = 1; i <= 20; ++i)
    wanted += "zentrel-setup: set: standard input:" + std::to_string(i) +
              ": colour: unknown setting, in \"colour = red\"\n";
  wanted += "zentrel-setup: set: and 6 more problems\n";
  EXPECT_EQ(set.err, wanted);
  EXPECT_EQ(File(), Node1());
}

TEST_F(SetFromTest, AnInputThatCannotBeUsedWritesNothing) {
  struct Case {
    int error;
    bool too_long;
    std::string message;
  };
  // The input holds a valid line in each case, so only error or too_long can make set refuse it.
  // The machine is shared by the three rounds, so one access to a file would also show in the
  // later ones.
  for (const Case& c : {Case{ENOENT, false, "cannot read node1.txt: No such file or directory"},
                        Case{EISDIR, false, "cannot read node1.txt: Is a directory"},
                        Case{0, true, "node1.txt: more than 1048576 bytes, far more than any list of settings"}}) {
    SCOPED_TRACE(c.message);
    GiveInput("timeout = 5\n", "node1.txt");
    context.input.error = c.error;
    context.input.too_long = c.too_long;
    const CommandOutput set = Run({"set", "--from", "node1.txt"});
    EXPECT_EQ(set.status, 1);
    EXPECT_EQ(set.err, "zentrel-setup: set: " + c.message + "; nothing written\n");
    EXPECT_FALSE(HasFile());
    EXPECT_TRUE(m.files.Log().empty()) << "ZENTREL.CFG is not even looked at";
  }
}

}  // namespace
}  // namespace zentrel
