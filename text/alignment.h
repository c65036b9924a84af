#pragma once
#include <cstdint>

namespace zentrel {

// How a text sits in a field wider than it (FitText); the code reads the names
// unqualified: kAlignLeft.
enum class Alignment : uint8_t {
  kAlignLeft = 0,
  kAlignCentre = 1,  // the odd fill character on the right
  kAlignRight = 2,   // any value past the named ones shows only the fill
};
using enum Alignment;

}  // namespace zentrel
