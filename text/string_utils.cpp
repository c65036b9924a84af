/*
 * Trims, pads, converts and parses short strings of single-byte characters for the text shown on
 * screen. Functions that take a text first cut it to 255 characters and then work on that copy, so
 * the caller's string stays as it was. The only shared state is the pair of case procedures, which
 * ConvertCase reads at each call; replacing them changes its later results.
 */
#include "text/string_utils.h"

#include <algorithm>
#include <cstddef>

namespace zentrel {
namespace {

constexpr std::size_t kMaxShort = 255;

CaseProcedures g_case{AsciiUpper, AsciiLower};

std::string Short(const std::string& text) {
  return text.size() > kMaxShort ? text.substr(0, kMaxShort) : text;
}

bool IsAsciiLower(uint8_t c) { return c >= 'a' && c <= 'z'; }

}  // namespace

uint8_t AsciiUpper(uint8_t c) { return IsAsciiLower(c) ? static_cast<uint8_t>(c - 32) : c; }

uint8_t AsciiLower(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

void SetCaseProcedures(CaseProcedures procedures) {
  // Each null is replaced separately, so g_case never holds a null pointer and ConvertCase can
  // call through it unchecked.
  g_case.up = procedures.up ? procedures.up : AsciiUpper;
  g_case.low = procedures.low ? procedures.low : AsciiLower;
}

CaseProcedures CurrentCaseProcedures() { return g_case; }

std::string TrimChar(char mode, uint8_t c, const std::string& text) {
  std::string s = Short(text);
  const char ch = static_cast<char>(c);
  auto trim_left = [&] {
    std::size_t n = 0;
    while (n < s.size() && s[n] == ch) ++n;
    s.erase(0, n);
  };
  auto trim_right = [&] {
    while (!s.empty() && s.back() == ch) s.pop_back();
  };
  // The mode letter is raised with AsciiUpper rather than the installed procedure, so 'b' means
  // 'B' whatever case mapping is in force.
  switch (AsciiUpper(static_cast<uint8_t>(mode))) {
    case 'L':
      trim_left();
      break;
    case 'R':
      trim_right();
      break;
    case 'B':
      trim_left();
      trim_right();
      break;
    case 'A':
      s.erase(std::remove(s.begin(), s.end(), ch), s.end());
      break;
    default:
      break;
  }
  return s;
}

std::string FitText(Alignment mode, const std::string& text, int width, uint8_t fill) {
  // A negative width becomes 0 and gives an empty field; 300 becomes 255.
  const std::size_t w = static_cast<std::size_t>(std::clamp(width, 0, static_cast<int>(kMaxShort)));
  const std::string s = Short(text);
  std::string field(w, static_cast<char>(fill));
  if (mode > kAlignRight) return field;
  if (mode == kAlignLeft || s.size() >= w) {
    field.replace(0, std::min(s.size(), w), s, 0, w);
  } else {
    // The text is shorter than the field here, so the unsigned subtraction cannot wrap. Centring
    // "abc" in 6 gives (6 - 3) / 2 = 1: one fill before it, two after.
    const std::size_t at = mode == kAlignCentre ? (w - s.size()) / 2 : w - s.size();
    field.replace(at, s.size(), s);
  }
  return field;
}

std::string ConvertCase(LetterCase mode, const std::string& text) {
  std::string s = Short(text);
  auto map = [&s](uint8_t (*proc)(uint8_t)) {
    for (char& ch : s) ch = static_cast<char>(proc(static_cast<uint8_t>(ch)));
  };
  switch (mode) {
    case kCaseLower:
      map(g_case.low);
      break;
    case kCaseUpper:
      map(g_case.up);
      break;
    case kCaseWords: {
      // Lowering everything first lets the loop recognise a word's first letter by IsAsciiLower
      // alone. Digits leave word_start set, so in "12abc" the 'a' is still raised.
      map(g_case.low);
      bool word_start = true;
      for (char& ch : s) {
        const uint8_t c = static_cast<uint8_t>(ch);
        if (word_start && IsAsciiLower(c)) {
          ch = static_cast<char>(g_case.up(c));
          word_start = false;
        } else if (!word_start && c == ' ') {
          word_start = true;
        }
      }
      break;
    }
    default:
      break;
  }
  return s;
}

std::string MergePicture(const std::string& value, const std::string& picture, uint8_t fill) {
  const std::string v = Short(value);
  std::string result = Short(picture);
  std::size_t taken = 0;  // characters of the value placed so far
  for (char& ch : result) {
    if (ch == '!' || ch == '#' || ch == '*' || ch == '@') {
      // "12" through "##:##" with fill '_' gives "12:__"; value characters beyond the last mask
      // position are dropped.
      ch = taken < v.size() ? v[taken] : static_cast<char>(fill);
      ++taken;
    }
  }
  return result;
}

bool IsNumberText(const std::string& text) {
  const std::string s = Short(text);
  int64_t value = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + (ch - '0');
    // Checking after each digit stops long before the 64-bit value could overflow, even with 255
    // digits. 2147483647 passes, 2147483648 does not.
    if (value > INT32_MAX) return false;
  }
  return true;
}

std::string IntToText(int32_t n) { return std::to_string(n); }

int32_t TextToInt(const std::string& text) {
  const std::string s = Short(text);
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return 0;
  int64_t value = 0;
  // The negative range reaches one further, so "-2147483648" converts while "2147483648" gives 0.
  // Widening before the negation keeps it from overflowing.
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    value = value * 10 + (s[i] - '0');
    if (value > limit) return 0;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace zentrel
