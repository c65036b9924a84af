#pragma once
#include <string_view>

namespace zentrel {

// The fatal I/O report: writes "Runtime error N at OPERATION." and a line end to the
// console and ends the program with N as its exit status. The operation names what
// failed, e.g. "writing ZENTREL.CFG".
[[noreturn]] void RunTimeError(int error_number, std::string_view operation);

}  // namespace zentrel
