#pragma once

namespace zentrel {

// Codes of the fatal screen errors.
inline constexpr int kScreenNoMemory = 1;
inline constexpr int kScreenInactive = 2;
inline constexpr int kScreenNoMemoryForCopy = 3;

// Writes "derEVID error: " and the message of the code as one console line, then ends
// the program with exit status 0.
[[noreturn]] void ScreenError(int code);

}  // namespace zentrel
