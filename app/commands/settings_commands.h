#pragma once
#include <string>

#include "app/commands/assignment_lines.h"
#include "app/commands/command_line.h"

namespace zentrel {

// Where a command runs: the program's name for its messages, and whether the locale's
// character set is UTF-8 (texts are code page 437 bytes otherwise).
struct CommandContext {
  std::string program = "zentrel-setup";
  bool utf8 = true;
  // ZENTREL.CFG as the messages name it: "n2/ZENTREL.CFG" after -C n2 (see ConfigFileName).
  std::string file = "ZENTREL.CFG";
  SetInput input;  // set --from's input, read by the caller
};

// What a command leaves: its exit status and the bytes for standard output and error.
struct CommandOutput {
  int status = 0;
  std::string out;
  std::string err;
};

// Runs everything but the interactive program: --help, --version, a usage error (status 2),
// and the settings commands over ZENTREL.CFG in the current directory:
//   show [--json]  every setting, "name = value" a line, or one JSON object
//   get NAME...    the named values, one a line; an unknown name: status 1, nothing printed
//   set N=V...     stores them all and saves, or refuses (status 1, a line per problem on
//                  standard error, nothing written); --from adds the lines of an input as
//                  show prints them, leaving out the sysop's and BBS's names with a note
//                  where they differ
//   check          a line for each thing out of the ordinary (status 1), or nothing (0);
//                  after -C each line starts with the file's name
// They load with LoadConfig and set saves with SaveConfig, as the interactive program
// does, so a fatal I/O error ends the process with its report. A corrupt file (shorter
// than a record) is refused with status 1 and left as it was. Needs Sys(), not the toolkit.
CommandOutput RunCommand(const CommandLine& line, const CommandContext& context);

}  // namespace zentrel
