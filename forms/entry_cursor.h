#pragma once
#include <cstdint>

namespace zentrel {

// Where an edit field puts the cursor when it becomes current; the code reads the names
// unqualified: kCursorKept.
enum class EntryCursor : uint8_t {
  kCursorToStart = 0,  // on the first character
  kCursorToEnd = 1,    // after the last character
  kCursorKept = 2,     // where it was, kept within the value
};
using enum EntryCursor;

}  // namespace zentrel
