#pragma once

namespace zentrel {

// Error codes of the windows module. Only kNotEnoughMemoryForWindow is raised (by Draw).
inline constexpr int kNotEnoughMemoryForWindow = 1;
inline constexpr int kInvalidWindowDimensions = 2;
inline constexpr int kNotEnoughMemoryForZozidUre = 3;

// The message of a windows error code; "Unknown Error" for any other code.
const char* WindowErrorMessage(int code);

// Writes "DerIZI error: " and the message of the code as one line to the console text
// and ends the program with exit status 0. Nothing on the screen is put back first.
[[noreturn]] void WindowError(int code);

}  // namespace zentrel
