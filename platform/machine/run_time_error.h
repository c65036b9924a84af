#pragma once
#include <string>
#include <string_view>

namespace zentrel {

// The fatal I/O report: writes "Runtime error N at OPERATION." and a line end to the
// console, then a second line with the system's text for N and, for the errors a sysop
// meets most, what to check; and ends the program with N as its exit status. The operation
// names what failed, e.g. "writing ZENTREL.CFG".
[[noreturn]] void RunTimeError(int error_number, std::string_view operation);

// The second line of the report, without its line end:
// "Permission denied. Check that you may write the file and the directory it is in."
std::string RunTimeErrorExplanation(int error_number);

}  // namespace zentrel
