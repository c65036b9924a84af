/*
 * Turns raw input bytes into test names of readable parts joined by '_'. NameOfBytes walks the
 * bytes from left to right and tries escape prefixes first, then separators, runs of letters and
 * digits, the word table and finally a numeric form, so the order of its branches decides which
 * name a byte gets.
 */
#include "support/param_names.h"

#include <cstdio>

namespace zentrel::test {
namespace {

const char* NameOfPunctuation(char c) {
  switch (c) {
    case ' ': return "Space";
    case '!': return "Bang";
    case '"': return "Quote";
    case '#': return "Hash";
    case '$': return "Dollar";
    case '%': return "Percent";
    case '&': return "Amp";
    case '\'': return "Apostrophe";
    case '(': return "LParen";
    case ')': return "RParen";
    case '*': return "Star";
    case '+': return "Plus";
    case ',': return "Comma";
    case '-': return "Minus";
    case '.': return "Dot";
    case '/': return "Slash";
    case ':': return "Colon";
    case '<': return "Lt";
    case '=': return "Equals";
    case '>': return "Gt";
    case '?': return "Question";
    case '@': return "At";
    case '[': return "LBracket";
    case '\\': return "Backslash";
    case ']': return "RBracket";
    case '^': return "Caret";
    case '_': return "Underscore";
    case '`': return "Backtick";
    case '{': return "LBrace";
    case '|': return "Bar";
    case '}': return "RBrace";
    case '~': return "Tilde";
    case '\a': return "BEL";
    case '\b': return "BS";
    case '\t': return "Tab";
    case '\n': return "LF";
    case '\r': return "CR";
    case '\x7f': return "DEL";
    // Tells NameOfBytes to build a name from the byte's value instead.
    default: return nullptr;
  }
}

// Plain ASCII ranges, independent of the locale, so the bytes of a UTF-8 letter do not count as
// letters.
bool IsAlphanumeric(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string NameOfBytes(std::string_view bytes) {
  std::string name;
  auto part = [&name](std::string_view p) {
    if (!name.empty()) name += '_';
    name += p;
  };
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The length check comes before the look at the next byte, so an escape at the very end
    // becomes "Esc".
    if (c == 0x1B && i + 1 < bytes.size() && (bytes[i + 1] == '[' || bytes[i + 1] == 'O')) {
      part(bytes[i + 1] == '[' ? "CSI" : "SS3");
      i += 2;
    } else if (c == 0x1B) {
      part("Esc");
      ++i;
    } else if (c == ';') {
      ++i;  // a separator of parameters: the '_' between them says enough
    } else if (IsAlphanumeric(c)) {
      // Takes the whole run as one part, so "15" stays "15" and does not become "1_5".
      std::size_t end = i;
      while (end < bytes.size() && IsAlphanumeric(static_cast<unsigned char>(bytes[end]))) ++end;
      part(bytes.substr(i, end - i));
      i = end;
    } else if (const char* word = NameOfPunctuation(static_cast<char>(c))) {
      part(word);
      ++i;
    } else {
      char text[8];
      if (c < 0x20) {
        // Adding '@' (64) turns 0x01 into 'A', which gives "CtrlA".
        std::snprintf(text, sizeof text, "Ctrl%c", c + '@');
      } else {
        std::snprintf(text, sizeof text, "x%02X", c);
      }
      part(text);
      ++i;
    }
  }
  // Input made only of ';' adds no part, so it ends up as "Empty" just like no input.
  return name.empty() ? "Empty" : name;
}

}  // namespace zentrel::test
