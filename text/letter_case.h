#pragma once
#include <cstdint>

namespace zentrel {

// The case a string field converts its value to (ConvertCase); the code reads the names
// unqualified: kCaseUpper.
enum class LetterCase : uint8_t {
  kCaseLower = 0,
  kCaseUpper = 1,
  kCaseWords = 2,    // the first letter of every word in upper case
  kCaseAsTyped = 3,  // unchanged, as is any value past the named ones
};
using enum LetterCase;

}  // namespace zentrel
