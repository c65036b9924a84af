#include "platform/terminal/terminal_quirks.h"

namespace zentrel {

namespace {

using Shapes = TerminalQuirks::CursorShapes;
using Erase = TerminalQuirks::Erase;
using Keys = TerminalQuirks::FunctionKeys;

// One row a kind, in the order of TerminalKind.
//   keypad  shapes  mouse  holds  erase  repeats (from version)  meta  modes  ask  F keys
//   line drawing in UTF-8  repeats without rep
constexpr TerminalQuirks kRows[] = {
    // Anything else (vt100, vt220, cons25, mosh's and VTE's own entries ...): the entry's word.
    {false, Shapes::kNone, false, false, Erase::kAsEntry, Repeats::kNone, 0, false, false, true, Keys::kXterm,
     false, false},
    // xterm: repeats any character once XTerm has answered; its line drawing in UTF-8;
    // saves and restores its modes and reports its cursor shape.
    {false, Shapes::kDecscusr, true, false, Erase::kAsEntry, Repeats::kAny, 0, true, true, true, Keys::kXterm,
     true, false},
    // rxvt: the keypad's cursor keys in application mode, the vt220's F keys; DECSCUSR 0
    // makes its cursor blink, where its own is steady; rxvt-unicode 9.30 draws the
    // line-drawing set right in UTF-8 (it has no repeat).
    {true, Shapes::kDecscusrZeroBlinks, true, false, Erase::kAsEntry, Repeats::kNone, 0, false, false, true,
     Keys::kVt220, true, false},
    // The Linux console: its own cursor sizes; a question it does not know it takes for
    // others ("ESC [ > 0 q" would set the keyboard lights), so it is not asked.
    {false, Shapes::kLinuxConsole, true, false, Erase::kAsEntry, Repeats::kNone, 0, false, false, false,
     Keys::kVt220, false, false},
    // tmux: erases in the current background under any TERM, repeats one-byte characters
    // with its own repeat (3.3a draws "ESC ( 0 q ESC [ 9 b" as ten lines), line drawing in UTF-8.
    {false, Shapes::kDecscusr, true, false, Erase::kInColour, Repeats::kOneByte, 0, false, false, true,
     Keys::kXterm, true, true},
    // GNU screen: erases in the default colour whatever the entry says (its bce is off
    // unless set), holds a lone Esc while the mouse reports, repeats nothing.
    {false, Shapes::kDecscusr, true, true, Erase::kInDefault, Repeats::kNone, 0, false, false, true,
     Keys::kXterm, false, false},
    // Konsole, kitty, foot, VTE and alacritty, known by their answer: TERM's kind holds for
    // all but their line drawing in UTF-8 and their repeats of any character (the entry's
    // rep), both seen right in Konsole 22.12.3, kitty 0.26.5, foot 1.13.1, VTE 0.70.6 and
    // alacritty 0.11 (whose answer gives the version of its terminal library, 0.17.0); they
    // repeat from those versions on.
    {false, Shapes::kNone, false, false, Erase::kAsEntry, Repeats::kAny, 221203, false, false, true,
     Keys::kXterm, true, false},
    {false, Shapes::kNone, false, false, Erase::kAsEntry, Repeats::kAny, 2605, false, false, true,
     Keys::kXterm, true, false},
    {false, Shapes::kNone, false, false, Erase::kAsEntry, Repeats::kAny, 11301, false, false, true,
     Keys::kXterm, true, false},
    {false, Shapes::kNone, false, false, Erase::kAsEntry, Repeats::kAny, 7006, false, false, true,
     Keys::kXterm, true, false},
    {false, Shapes::kNone, false, false, Erase::kAsEntry, Repeats::kAny, 1700, false, false, true,
     Keys::kXterm, true, false},
};
static_assert(sizeof kRows / sizeof kRows[0] == static_cast<int>(TerminalKind::kAlacritty) + 1);

}  // namespace

const TerminalQuirks& TerminalQuirks::Of(TerminalKind kind) {
  return kRows[static_cast<int>(kind)];
}

TerminalQuirks::ShapeStrings TerminalQuirks::StringsOf(CursorShapes shapes) {
  switch (shapes) {
    case CursorShapes::kDecscusr:  // 2 steady block, 4 steady underline, 0 the default
      return {"\x1b[2 q", "\x1b[4 q", "\x1b[0 q"};
    case CursorShapes::kDecscusrZeroBlinks:
      return {"\x1b[2 q", "\x1b[4 q", "\x1b[2 q"};
    case CursorShapes::kLinuxConsole:  // 6 full block, 2 underline, 0 the default
      return {"\x1b[?6c", "\x1b[?2c", "\x1b[?0c"};
    case CursorShapes::kNone:
      break;
  }
  return {"", "", ""};
}

}  // namespace zentrel
