/*
 * Checks the report of a fatal error. Each case calls RunTimeError inside a scripted machine,
 * where the exit arrives as a ScriptedExit exception, and then compares the exit status and the
 * complete console text with the table.
 */
#include "platform/machine/run_time_error.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system/file_system.h"
#include "support/scripted_machine.h"

namespace zentrel {
namespace {

using test::ScriptedMachine;

// The report through the platform: two lines on the console, the error number as the exit
// status.
int StatusOfReport(int error_number, const char* operation) {
  try {
    RunTimeError(error_number, operation);
  } catch (const ScriptedExit& exit) {
    return exit.status;
  }
  // Reached only if RunTimeError returned. No case has the error -1, so the comparison with the
  // status fails then.
  return -1;
}

TEST(RunTimeError, ReportsTheNumberThenTheSystemsTextAndWhatToCheck) {
  struct Case {
    int error;
    const char* operation;
    std::string report;
  };
  // The first four errors add advice to the system's text. kShortRead is the program's own number,
  // printed as 100, and 4711 stands for a number the system has no text for.
  const Case cases[] = {
      {13, "creating ZENTREL.CFG",
       "Runtime error 13 at creating ZENTREL.CFG.\n"
       "Permission denied. Check that you may write the file and the directory it is in "
       "(their owner and permission bits).\n"},
      {21, "creating ZENTREL.CFG",
       "Runtime error 21 at creating ZENTREL.CFG.\n"
       "Is a directory. Check that the file's name is not taken by a directory.\n"},
      {28, "writing ZENTREL.CFG",
       "Runtime error 28 at writing ZENTREL.CFG.\n"
       "No space left on device. Check the free space on the disk that holds the file "
       "(df shows it).\n"},
      {30, "creating ZENTREL.CFG",
       "Runtime error 30 at creating ZENTREL.CFG.\n"
       "Read-only file system. Check that the file system that holds the file is mounted for "
       "writing.\n"},
      // The others: the system's text alone.
      {5, "closing ZENTREL.CFG", "Runtime error 5 at closing ZENTREL.CFG.\nInput/output error.\n"},
      {27, "writing ZENTREL.CFG", "Runtime error 27 at writing ZENTREL.CFG.\nFile too large.\n"},
      {FileSystem::kShortRead, "reading ZENTREL.CFG",
       "Runtime error 100 at reading ZENTREL.CFG.\nThe file ended early.\n"},
      {4711, "writing to the console",
       "Runtime error 4711 at writing to the console.\nUnknown error 4711.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // RunTimeError is not handed the machine, yet its report lands on this console, so the machine
    // must exist before the call. A new one for each case keeps the earlier reports out of the
    // text.
    ScriptedMachine m;
    EXPECT_EQ(StatusOfReport(c.error, c.operation), c.error);
    EXPECT_EQ(m.platform.ConsoleText(), c.report);
  }
}

}  // namespace
}  // namespace zentrel
