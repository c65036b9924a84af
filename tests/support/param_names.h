#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zentrel::test {

// Names of parameterised tests, which GoogleTest allows letters, digits and '_' in. The
// names are the CTest names too, so a failing case reads as what it tests.

// Bytes as a name: letters and digits as they are, the rest by name, parts joined by '_':
// "\x1b[15;5~" is "CSI_15_5_Tilde", "\x1bOP" is "SS3_P", "\r" is "CR", "é" in UTF-8 "xC3_xA9".
std::string NameOfBytes(std::string_view bytes);

// For a table of cases that carry their own name in a `name` member.
struct ByCaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

// For a table of cases that carry their bytes in a `bytes` member.
struct ByCaseBytes {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return NameOfBytes(info.param.bytes);
  }
};

}  // namespace zentrel::test
