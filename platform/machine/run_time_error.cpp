/*
 * Builds the two lines of the fatal report as one string, writes it in a single ConsoleWrite and
 * only then exits. RunTimeErrorExplanation makes the second line from the system's text plus the
 * advice chosen by number.
 */
#include "platform/machine/run_time_error.h"

#include <string>

#include "platform/machine/platform.h"
#include "platform/system/error_text.h"

namespace zentrel {
namespace {

// What to check, for the errors a sysop meets most (Linux's numbers).
const char* WhatToCheck(int error_number) {
  switch (error_number) {
    case 13:  // EACCES
      return "Check that you may write the file and the directory it is in (their owner and "
             "permission bits).";
    case 21:  // EISDIR
      return "Check that the file's name is not taken by a directory.";
    case 28:  // ENOSPC
      return "Check the free space on the disk that holds the file (df shows it).";
    case 30:  // EROFS
      return "Check that the file system that holds the file is mounted for writing.";
    default:
      // Null means there is no advice: the explanation then ends after the system's text.
      return nullptr;
  }
}

}  // namespace

std::string RunTimeErrorExplanation(int error_number) {
  std::string line = ErrorText(error_number);
  // back() needs a non-empty string, hence the order of the tests. 28 gives "No space left on
  // device." before the advice.
  if (!line.empty() && line.back() != '.') line += '.';
  if (const char* check = WhatToCheck(error_number)) {
    line += ' ';
    line += check;
  }
  return line;
}

void RunTimeError(int error_number, std::string_view operation) {
  std::string report = "Runtime error " + std::to_string(error_number) + " at ";
  report.append(operation);
  report += ".\n";
  report += RunTimeErrorExplanation(error_number) + "\n";
  Sys().ConsoleWrite(report);
  Sys().Exit(error_number);
}

}  // namespace zentrel
