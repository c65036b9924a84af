#pragma once
#include <cstdint>
#include <string>

namespace zentrel {

// How numbers are formatted. Of all this, the picture fields read only the decimal
// character, which they accept in '#' positions; the rest keeps its defaults.
class NumberFormat {
 public:
  NumberFormat();

  const std::string& Prefix() const { return prefix_; }
  const std::string& Suffix() const { return suffix_; }
  uint8_t SignStyle() const { return sign_style_; }
  uint8_t FillChar() const { return fill_; }
  uint8_t ThousandsSeparator() const { return thousands_; }
  uint8_t DecimalChar() const { return decimal_; }
  uint8_t Justification() const { return justification_; }

 private:
  void SetPrefix(const std::string& text) { prefix_ = text.substr(0, 5); }
  void SetSuffix(const std::string& text) { suffix_ = text.substr(0, 5); }

  std::string prefix_;
  std::string suffix_;
  uint8_t sign_style_ = 1;
  uint8_t fill_ = ' ';
  uint8_t thousands_ = ',';
  uint8_t decimal_ = '.';
  uint8_t justification_ = 0;
};

// The one number format of the program, made (afresh) by StartNumberFormat.
NumberFormat& Numbers();
void StartNumberFormat();

}  // namespace zentrel
