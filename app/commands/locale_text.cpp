/*
 * Converts between code page 437 codes and the locale's characters, and escapes texts for JSON and
 * for messages. Each conversion walks its input once; where there is a utf8 flag, it chooses
 * between translating glyphs and working on single bytes. Only TextFromLocale can refuse its
 * input, and it then gives the reason in problem.
 */
#include "app/commands/locale_text.h"

#include <cstdint>
#include <cstdio>

#include "app/field_rules.h"
#include "platform/machine/cp437.h"

namespace zentrel {

namespace {

// Bytes 0x80 to 0x9F: code page 437 letters, but the C1 controls of the 8-bit character
// sets (0x9B is CSI there), so in such a locale the terminal would act on them.
bool IsEightBitControl(uint8_t code) { return code >= 0x80 && code <= 0x9F; }

std::string CodePoint(char32_t ch) {
  char text[16];
  // Four digits are the minimum, not the limit: 0x7 prints as U+0007, 0x1F600 as U+1F600.
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
  return text;
}

}  // namespace

std::string TextForLocale(const std::string& cp437, bool utf8) {
  std::string out;
  for (const char c : cp437) {
    const auto code = static_cast<uint8_t>(c);
    if (utf8)
      out += Cp437ToUtf8(code);
    else if (code == 0)
      out += ' ';
    else
      out += !IsTextCharacter(code) || IsEightBitControl(code) ? '?' : c;
  }
  return out;
}

// The output grows as the input is read, so after a failure cp437 holds the characters before the
// bad one. Use it only when the answer is true.
bool TextFromLocale(std::string_view typed, bool utf8, std::string& cp437, std::string& problem) {
  cp437.clear();
  problem.clear();
  std::size_t pos = 0;
  while (pos < typed.size()) {
    if (!utf8) {
      const auto code = static_cast<uint8_t>(typed[pos++]);
      if (!IsTextCharacter(code)) {
        char text[48];
        std::snprintf(text, sizeof text, "control character 0x%02X is not allowed", code);
        problem = text;
        return false;
      }
      cp437.push_back(static_cast<char>(code));
      continue;
    }
    // NextUtf8Char moves pos, so start is kept to quote the whole character in the message.
    const std::size_t start = pos;
    char32_t ch = 0;
    if (!NextUtf8Char(typed, pos, ch)) {
      problem = "not valid UTF-8";
      return false;
    }
    const int code = UnicodeToCp437(ch);
    // Zero is refused along with negative answers, so this branch never stores a zero byte.
    if (code <= 0) {
      // A control character shows nothing between the quotes: name its code alone.
      const bool printable = ch >= 0x20 && !(ch >= 0x7F && ch <= 0x9F);
      if (printable) {
        problem = '"';
        problem.append(typed.substr(start, pos - start));
        problem += "\" (" + CodePoint(ch) + ") is not in code page 437";
      } else {
        problem = "control character " + CodePoint(ch) + " is not allowed";
      }
      return false;
    }
    cp437.push_back(static_cast<char>(code));
  }
  return true;
}

std::string JsonString(const std::string& cp437, bool utf8) {
  std::string out = "\"";
  for (const char c : cp437) {
    const auto code = static_cast<uint8_t>(c);
    const char32_t glyph = Cp437ToUnicode(code);
    if (glyph == '"' || glyph == '\\') {
      out += '\\';
      out += static_cast<char>(glyph);
    } else if (glyph < 0x80) {
      out += static_cast<char>(glyph);
    } else if (utf8) {
      out += Cp437ToUtf8(code);
    } else {
      char text[16];
      // Four digits are enough, as the glyphs of code page 437 lie below U+10000 and need no
      // surrogate pairs.
      std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(glyph));
      out += text;
    }
  }
  return out + "\"";
}

std::string Printable(std::string_view typed) {
  std::string out;
  for (const char c : typed) {
    const auto code = static_cast<uint8_t>(c);
    if (!IsTextCharacter(code)) {
      char text[8];
      // A newline becomes the four characters \x0A. A backslash in the input is not doubled, so
      // this is for reading, not for decoding.
      std::snprintf(text, sizeof text, "\\x%02X", code);
      out += text;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace zentrel
