#pragma once
#include <cstdint>
#include <vector>

#include "platform/machine/input_event.h"
#include "platform/terminal/terminal_family.h"

namespace zentrel {

// The PC keys that terminals spell as escape sequences and that take Shift, Ctrl and Alt.
enum class PcKey : uint8_t {
  kNone,
  kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
  kHome, kUp, kPgUp, kLeft, kBegin, kRight, kEnd, kDown, kPgDn, kIns, kDel,
  kBackTab,
};

// A key as a spelling names it, with the shift bits the spelling itself implies
// (rxvt's ESC [ a is Up with Shift).
struct SpelledKey {
  PcKey key = PcKey::kNone;
  uint8_t shift = 0;
};

// The keystroke of a PC key with the shift bits held: the Alt scan code when Alt is held
// and the key has one, else the Ctrl scan code, else the Shift one, else the plain one.
// All the bits are kept. Ctrl-F5 gives {0, 98, kCtrl}; Shift-Up gives {0, 72, kLeftShift}.
KeyStroke PcKeyStroke(PcKey key, uint8_t shift);
KeyStroke PcKeyStroke(SpelledKey key, uint8_t shift);

// The shift bits of an xterm modifier parameter: one more than Shift 1 + Alt 2 + Ctrl 4
// (+ Meta 8, taken as Alt). ESC [ 1;5A has 5: Ctrl. Values below 2 give no bits.
uint8_t XtermModifierBits(int parameter);

// ESC [ <final>: A Up, H Home, P F1, Z Shift-Tab, rxvt's a..d Shift arrows.
SpelledKey CsiFinalKey(uint8_t final_byte);
// ESC O <final>: A Up, P F1, rxvt's a..d Ctrl arrows.
SpelledKey Ss3FinalKey(uint8_t final_byte);
// ESC [ <number> ~ (also rxvt's $ ^ @ finals): 1 Home, 2 Ins, 11 F1, 24 F12, 25 Shift-F3.
SpelledKey CsiNumberKey(int number);
// The Linux console's ESC [ [ A .. ESC [ [ E: F1 .. F5.
SpelledKey LinuxConsoleKey(uint8_t final_byte);
// The keypad in application mode, ESC O p .. ESC O y and friends: the character it types
// ('0'..'9', '*', '+', '-', '.', '/', '=', Enter 13, Tab 9), or 0 when the final is not a
// keypad key.
uint8_t Ss3KeypadChar(uint8_t final_byte);
// The same finals as the cursor keys printed on the keypad (w Home, x Up, y PgUp, t Left,
// u the centre key, v Right, q End, r Down, s PgDn, p Ins, n Del), as rxvt sends them in
// application mode with NumLock off; kNone for the other finals.
SpelledKey Ss3KeypadCursorKey(uint8_t final_byte);

// The keystroke of one byte typed on its own: 0..31 and 127 (Backspace 8 whether the
// terminal sends 8 or 127, Enter 13, Tab 9, Esc 27, Ctrl+letter 1..26) and printable ASCII.
KeyStroke PlainByteStroke(uint8_t byte);
// The keystroke of Alt with one byte (ESC then the byte), as a PC keyboard gives it:
// Alt-D {0, 32, kAlt}, Alt-1 {0, 120, kAlt}, Alt-Backspace {0, 14, kAlt}. Answers false for
// the bytes Alt has no keystroke with (control bytes other than Backspace, Tab and Enter,
// and bytes from 128 up).
bool AltByteStroke(uint8_t byte, KeyStroke& key);

// A terminfo key capability that the capabilities read from the entry, with its keystroke.
// The function keys past F12 follow the entry's numbering: xterm's kf13 is Shift-F1, the
// vt220's is Shift-F3 (its kf21 and up are left out: no two terminals of that numbering
// agree on them, and the built-in tables read what rxvt sends). Where an entry names the
// same bytes twice, the later capability of the list wins: the cursor and editing keys come
// after the function keys (cons25's ESC [ Z is kcbt and kf14: Shift-Tab).
struct TerminfoKey {
  const char* capname;
  KeyStroke key;
};
const std::vector<TerminfoKey>& TerminfoKeys(
    TerminalFamily::FunctionKeys numbering = TerminalFamily::FunctionKeys::kXterm);
// The F keys of that numbering's table, kf1 to kf<n>: 60 in xterm's (F1 to F12 alone and
// with Shift, Ctrl, Ctrl+Shift and Alt), 20 in the vt220's.
int TerminfoFunctionKeys(TerminalFamily::FunctionKeys numbering);

}  // namespace zentrel
