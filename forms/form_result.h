#pragma once
#include <cstdint>

namespace zentrel {

// The byte with which a form, a button or a prompt ends, and which items answer from
// Enter and HandleKey to tell the form what to do next.
using FormResult = uint8_t;

inline constexpr FormResult kFormNothing = 0;    // keep waiting for input
inline constexpr FormResult kFormNext = 1;       // focus to the next selectable item
inline constexpr FormResult kFormPrevious = 2;   // focus to the previous selectable item
inline constexpr FormResult kFormFinish = 3;     // end; the current item is left
inline constexpr FormResult kFormEscape = 4;     // end; the current item is not left
inline constexpr FormResult kFormRedraw = 5;     // draw every item again
inline constexpr FormResult kFormMessage = 6;    // run the item-to-item message exchange
inline constexpr FormResult kFormConfirmed = 7;  // a field confirmed by Enter; nothing more
inline constexpr FormResult kFormHelp = 8;       // call the help hook, enter the item again
// 9 to 17 end a run with that code, like kFormFinish.
inline constexpr FormResult kFormOutcomeFirst = 9;
inline constexpr FormResult kFormOutcomeLast = 17;

// The results that end a run: 3, 4 and 9 to 17.
constexpr bool EndsRun(FormResult r) {
  return r == kFormFinish || r == kFormEscape || (r >= kFormOutcomeFirst && r <= kFormOutcomeLast);
}

// How an item is drawn.
using DisplayMode = uint8_t;

inline constexpr DisplayMode kFocused = 0;        // the current item
inline constexpr DisplayMode kNormal = 1;         // any other selectable item
inline constexpr DisplayMode kNotSelectable = 2;  // an item the focus never reaches

}  // namespace zentrel
