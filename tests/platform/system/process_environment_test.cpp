/*
 * Checks LocaleNameIsUtf8 against a table: either spelling of UTF-8 counts, with or without a
 * language before it or a modifier after it, while other character sets, names without one and the
 * empty name do not.
 */
#include "platform/system/process_environment.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

TEST(ProcessEnvironment, ALocaleIsUtf8WhenItsNameSaysSo) {
  const struct {
    const char* name;
    bool utf8;
  } cases[] = {
      {"C.UTF-8", true},  {"en_US.UTF-8", true}, {"en_US.utf8", true}, {"de_DE.UTF-8@euro", true},
      {"UTF-8", true},    {"C", false},          {"POSIX", false},     {"en_US", false},
      {"ru_RU.KOI8-R", false}, {"en_US.ISO-8859-1", false}, {"sr_RS@latin", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LocaleNameIsUtf8(c.name), c.utf8) << c.name;
}

}  // namespace
}  // namespace zentrel
