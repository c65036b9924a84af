/*
 * Splits text at its first '=' into a name and a value, for one input line or one command-line
 * argument. A malformed entry is still returned, with its problem set and its name and value
 * empty, so the caller can report it. Lines get their blanks and comments handled; an argument is
 * taken exactly as it stands.
 */
#include "app/commands/assignment_lines.h"

#include "app/commands/locale_text.h"

namespace zentrel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The line for a message: on one line, and cut when long.
std::string Shown(std::string_view line) {
  constexpr std::size_t kShown = 60;
  if (line.size() <= kShown) return Printable(line);
  return Printable(line.substr(0, kShown)) + "...";
}

Assignment LineAssignment(std::string_view line, std::size_t number) {
  Assignment a;
  a.line = number;
  a.text = Shown(line);
  // Tested before the split, so an overlong line never yields a value; exactly 4096 bytes still
  // pass.
  if (line.size() > kMaxLineBytes) {
    a.problem = "a line longer than " + std::to_string(kMaxLineBytes) + " bytes";
    return a;
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    a.problem = "\"" + a.text + "\" is not NAME = VALUE";
    return a;
  }
  a.name = std::string(Trimmed(line.substr(0, equals)));
  std::string_view value = line.substr(equals + 1);
  // One space at most goes: "a =  b" gives the value " b".
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  a.value = std::string(value);
  return a;
}

}  // namespace

std::vector<Assignment> ReadAssignmentLines(std::string_view input) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (input.substr(0, kByteOrderMark.size()) == kByteOrderMark) input.remove_prefix(kByteOrderMark.size());
  std::vector<Assignment> assignments;
  std::size_t number = 0;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    // Without a last newline end is npos: substr takes the rest, and the next statement empties
    // input, which ends the loop.
    std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    // Counted before blank lines and comments are skipped, so the number matches the line in the
    // input.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view content = Trimmed(line);
    if (content.empty() || content.front() == '#') continue;
    // The untrimmed line goes on, because trailing blanks belong to the value.
    assignments.push_back(LineAssignment(line, number));
  }
  return assignments;
}

Assignment ArgumentAssignment(const std::string& argument) {
  Assignment a;
  a.text = Printable(argument);
  const std::size_t equals = argument.find('=');
  if (equals == std::string::npos) {
    a.problem = '\'' + a.text + "' is not NAME=VALUE";
    return a;
  }
  a.name = argument.substr(0, equals);
  a.value = argument.substr(equals + 1);
  return a;
}

}  // namespace zentrel
