#pragma once
#include <cstdint>

namespace zentrel {

// The byte with which a form, a button or a prompt ends, and which items answer from
// Enter and HandleKey to tell the form what to do next. Only these names make one (no
// number does), and the code reads them unqualified: kFormFinish.
enum class FormResult : uint8_t {
  kFormNothing = 0,    // keep waiting for input
  kFormNext = 1,       // focus to the next selectable item
  kFormPrevious = 2,   // focus to the previous selectable item
  kFormFinish = 3,     // end; the current item is left
  kFormEscape = 4,     // end; the current item is not left
  kFormRedraw = 5,     // draw every item again
  kFormMessage = 6,    // run the item-to-item message exchange
  kFormConfirmed = 7,  // a field confirmed by Enter; nothing more
  kFormHelp = 8,       // call the help hook, enter the item again
  // 9 to 17 end a run with that code, like kFormFinish: a prompt's own answers.
  kFormOutcomeFirst = 9,
  kFormOutcomeLast = 17,
};
using enum FormResult;

// A prompt's own answer n, 1 to 9: kFormOutcomeFirst to kFormOutcomeLast.
constexpr FormResult FormOutcome(int n) {
  return static_cast<FormResult>(static_cast<int>(kFormOutcomeFirst) + n - 1);
}

// The results that end a run: kFormFinish, kFormEscape and the outcomes 9 to 17.
constexpr bool EndsRun(FormResult r) {
  return r == kFormFinish || r == kFormEscape || (r >= kFormOutcomeFirst && r <= kFormOutcomeLast);
}

// How an item is drawn; the code reads the names unqualified: kFocused.
enum class DisplayMode : uint8_t {
  kFocused = 0,        // the current item
  kNormal = 1,         // any other selectable item
  kNotSelectable = 2,  // an item the focus never reaches
};
using enum DisplayMode;

}  // namespace zentrel
