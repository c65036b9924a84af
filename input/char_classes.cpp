/*
 * Sets up the default ASCII alphabet: the constructor fills the three sets and points the
 * replaceable case fields at two file-local functions.
 */
#include "input/char_classes.h"

namespace zentrel {

namespace {

// 'a' (97) becomes 'A' (65); bytes outside a..z come back unchanged.
uint8_t UpCaseAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }
uint8_t LowCaseAscii(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

}  // namespace

CharClasses::CharClasses() : UpCase(UpCaseAscii), LowCase(LowCaseAscii) {
  for (int c = 'A'; c <= 'Z'; ++c) UpperLetters.set(static_cast<std::size_t>(c));
  for (int c = 'a'; c <= 'z'; ++c) LowerLetters.set(static_cast<std::size_t>(c));
  for (unsigned char c : {' ', ',', '.', ':', ';'}) Delimiters.set(c);
}

}  // namespace zentrel
