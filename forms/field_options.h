#pragma once
#include <cstdint>

namespace zentrel {

// The option bits of an edit field, combined with |: kOptionTypeOver | kOptionMoveOnFull.
// Only these names make one; the code reads them unqualified.
enum class FieldOptions : uint8_t {
  kOptionNone = 0,
  kOptionEmptyAccepted = 1,   // an empty integer field skips its range check
  kOptionZeroShowsEmpty = 2,  // SetIntValue(0) leaves the field empty
  kOptionTypeOver = 8,        // the first key after Enter replaces the value
  kOptionMoveOnFull = 16,     // filling the field moves to the next item
};
using enum FieldOptions;

constexpr FieldOptions operator|(FieldOptions a, FieldOptions b) {
  return static_cast<FieldOptions>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
// Whether every bit of `bits` is set in `options`.
constexpr bool HasAll(FieldOptions options, FieldOptions bits) {
  return (static_cast<uint8_t>(options) & static_cast<uint8_t>(bits)) == static_cast<uint8_t>(bits);
}

}  // namespace zentrel
