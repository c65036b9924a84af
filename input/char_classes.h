#pragma once
#include <bitset>
#include <cstdint>

#include "input/key_code.h"

namespace zentrel {

// Which codes are letters, lower-case letters and word delimiters, and the mapping of
// single characters to upper and lower case. Only the ASCII letters count; the accented
// letters of code page 437 are neither classified nor mapped. The sets and procedures are
// plain fields so that a program could put in another alphabet.
class CharClasses {
 public:
  using CharSet = std::bitset<256>;
  using CaseProcedure = uint8_t (*)(uint8_t);

  // 'A'..'Z', 'a'..'z', the delimiters space , . : ; and the ASCII case procedures.
  CharClasses();
  virtual ~CharClasses() = default;

  // All three are false for codes of 256 and above (extended keys, mouse codes).
  bool IsLower(KeyCode code) const { return code < 256 && LowerLetters[code]; }
  bool IsLetter(KeyCode code) const {
    return code < 256 && (UpperLetters[code] || LowerLetters[code]);
  }
  bool IsDelimiter(KeyCode code) const { return code < 256 && Delimiters[code]; }
  uint8_t ToUpper(uint8_t c) const { return UpCase(c); }
  uint8_t ToLower(uint8_t c) const { return LowCase(c); }

  CharSet UpperLetters;
  CharSet LowerLetters;
  CharSet Delimiters;
  CaseProcedure UpCase;
  CaseProcedure LowCase;
};

// The program's character classes, made by StartKeyboard().
CharClasses& Chars();

}  // namespace zentrel
