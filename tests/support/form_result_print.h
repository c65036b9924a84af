#pragma once
#include <ostream>

#include "forms/form_result.h"

namespace zentrel {

// A FormResult in a failure message by its name: "kFormFinish", "FormOutcome(2)".
inline void PrintTo(FormResult result, std::ostream* os) {
  static const char* const kNames[] = {"kFormNothing", "kFormNext",   "kFormPrevious",
                                       "kFormFinish",  "kFormEscape", "kFormRedraw",
                                       "kFormMessage", "kFormConfirmed", "kFormHelp"};
  if (result < kFormOutcomeFirst) {
    *os << kNames[static_cast<int>(result)];
  } else {
    *os << "FormOutcome(" << static_cast<int>(result) - static_cast<int>(kFormOutcomeFirst) + 1 << ")";
  }
}

}  // namespace zentrel
