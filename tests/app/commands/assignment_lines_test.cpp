/*
 * Checks how assignment text is split into a name, a value and a problem message, both for whole
 * inputs of many lines and for a single command-line argument. One suite feeds single lines
 * through the line reader, and plain tests cover line numbers across an input and the argument
 * form, which treats blanks differently. A malformed line is expected back as an entry carrying
 * its problem, not as a missing entry or an exception.
 */
#include "app/commands/assignment_lines.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zentrel {
namespace {

struct LineCase {
  std::string line;
  std::string name;
  std::string value;
  // Empty for a line that reads well. Otherwise it is the whole message, and the rows that set it
  // expect an empty name and value.
  std::string problem = {};
};

std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << '"' << c.line << '"'; }

class AssignmentLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(AssignmentLineTest, ReadsNameAndValue) {
  const LineCase& c = GetParam();
  // The newline is added here, so the row ending in \r stands for a CRLF line, and the \r must not
  // end up in the value.
  const std::vector<Assignment> read = ReadAssignmentLines(c.line + "\n");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].name, c.name);
  EXPECT_EQ(read[0].value, c.value);
  EXPECT_EQ(read[0].problem, c.problem);
  EXPECT_EQ(read[0].line, 1u);
}

// Long text is cut inside the message: 70 x's come back as 60 and "...". The last row is "mailer =
// " (9 bytes) plus kMaxLineBytes, so it passes the limit by 9 and its message does not quote the
// line.
INSTANTIATE_TEST_SUITE_P(
    ShowsLines, AssignmentLineTest,
    ::testing::Values(
        LineCase{"timeout = 5", "timeout", "5"},
        LineCase{"timeout=5", "timeout", "5"},
        // One space after '=' is show's; the rest belongs to the value, up to the line end.
        LineCase{" \ttimeout\t =  5 ", "timeout", " 5 "},
        LineCase{"log_file = C:\\RA\\ ", "log_file", "C:\\RA\\ "},
        LineCase{"mailer = A=B # not a comment", "mailer", "A=B # not a comment"},
        LineCase{"bbs_name = ", "bbs_name", ""},
        LineCase{"bbs_name =", "bbs_name", ""},
        LineCase{"timeout = 5\r", "timeout", "5"},
        LineCase{"= 5", "", "5"},
        LineCase{"timeout 5", "", "", "\"timeout 5\" is not NAME = VALUE"},
        LineCase{"\x1B[2J", "", "", "\"\\x1B[2J\" is not NAME = VALUE"},
        LineCase{std::string(70, 'x'), "", "", "\"" + std::string(60, 'x') + "...\" is not NAME = VALUE"},
        LineCase{"mailer = " + std::string(kMaxLineBytes, 'x'), "", "", "a line longer than 4096 bytes"}));

TEST(AssignmentLinesTest, SkipBlankLinesAndCommentsAndCountEveryLine) {
  // The lines are 1 the comment behind a UTF-8 byte order mark, 2 empty, 3 blanks, 4 timeout, 5 an
  // indented comment, 6 mailer without a final newline. Skipped lines still count, which gives 4
  // and 6 below.
  const std::vector<Assignment> read =
      ReadAssignmentLines("\xEF\xBB\xBF# node 1\r\n\n \t\ntimeout = 5\n  # mailer = X\nmailer=C:\\BT.EXE");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].line, 4u);
  EXPECT_EQ(read[0].name, "timeout");
  EXPECT_EQ(read[1].line, 6u);
  EXPECT_EQ(read[1].value, "C:\\BT.EXE");
  EXPECT_EQ(read[1].text, "mailer=C:\\BT.EXE");
  EXPECT_TRUE(ReadAssignmentLines("").empty());
  EXPECT_TRUE(ReadAssignmentLines("\n\n# only comments\n").empty());
}

TEST(AssignmentLinesTest, AnArgumentIsNameEqualsValue) {
  const Assignment a = ArgumentAssignment("mailer= C:\\BT.EXE");
  EXPECT_EQ(a.name, "mailer");
  // Unlike a line of input, an argument keeps the blank right after '='.
  EXPECT_EQ(a.value, " C:\\BT.EXE");
  EXPECT_EQ(a.line, 0u);
  EXPECT_EQ(ArgumentAssignment("timeout").problem, "'timeout' is not NAME=VALUE");
}

}  // namespace
}  // namespace zentrel
