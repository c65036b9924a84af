#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zentrel {

// The bounds of set --from's input: more than a list of settings ever needs (show prints
// about 1 KB), little enough that an endless or huge input cannot take the memory.
inline constexpr std::size_t kMaxInputBytes = 1 << 20;
inline constexpr std::size_t kMaxLineBytes = 4096;

// The input of set --from, read before any -C directory is entered (a relative FILE is
// where the sysop typed it). Stays empty without --from.
struct SetInput {
  std::string name;   // for the messages: the file as given, or "standard input" for -
  std::string bytes;  // at most kMaxInputBytes
  int error = 0;      // why it could not be opened or read (an errno value)
  bool too_long = false;
};

// One NAME=VALUE for set: an argument, or a line of --from's input.
struct Assignment {
  std::string name;
  std::string value;
  std::size_t line = 0;  // its line in the input, from 1; 0 for an argument
  std::string text;      // the line as it stood
  std::string problem;   // a line that is no NAME = VALUE: what is wrong with it
};

// The lines that show prints, "name = value", as assignments: the name is what stands
// before the first '=' without the blanks around it, the value what follows it without
// the one space show writes there (any further blanks are the value's). Blank lines and
// lines whose first character other than a blank is '#' are comments. A line may end in
// "\r\n"; a UTF-8 byte-order mark at the start is dropped. A line that is no such
// assignment, or is longer than kMaxLineBytes, comes back with its problem.
std::vector<Assignment> ReadAssignmentLines(std::string_view input);

// The argument "NAME=VALUE" as an assignment, or with its problem.
Assignment ArgumentAssignment(const std::string& argument);

}  // namespace zentrel
