#include "app/commands/usage_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/commands/setting_table.h"

namespace zentrel {
namespace {

std::string SourceFile(const std::string& name) {
  // Run by hand, without ctest's ZENTREL_SOURCE_DIR: the tree this file is in.
  const char* dir = std::getenv("ZENTREL_SOURCE_DIR");
  std::string root = dir != nullptr ? dir : __FILE__;
  if (dir == nullptr) root.erase(root.rfind("/tests/"));
  std::ifstream in(root + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(UsageTextTest, HelpFitsEightyColumns) {
  std::istringstream lines(HelpText());
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(HelpText().back(), '\n');
}

// --help, the README and the manual page each name every command, option and setting.
TEST(UsageTextTest, HelpReadmeAndManualPageDocumentTheCommandsAndNames) {
  const std::string readme = SourceFile("README.md");
  // The manual page writes a hyphen-minus as a backslash and a hyphen.
  std::string manual = SourceFile("man/zentrel-setup.1");
  for (std::size_t at; (at = manual.find("\\-")) != std::string::npos;) manual.erase(at, 1);
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(manual.empty());
  for (const auto& [where, text] : {std::pair{"--help", HelpText()}, {"README.md", readme}, {"manual page", manual}}) {
    for (const Setting& s : AllSettings())
      EXPECT_NE(text.find(std::string(s.name)), std::string::npos) << where << " lacks " << s.name;
    for (const char* word : {"show", "--json", "get", "set", "--from", "check", "--help", "--version", "--directory", "-C"})
      EXPECT_NE(text.find(word), std::string::npos) << where << " lacks " << word;
  }
}

TEST(UsageTextTest, VersionAndUsageError) {
  EXPECT_EQ(VersionText(),
            "zentrel-setup 3.04\n"
            "Copyright (C) 2027 The Zentrel setup developers\n"
            "License MIT <https://opensource.org/license/mit>: you may use, change and pass it on.\n"
            "There is NO WARRANTY.\n");
  EXPECT_EQ(UsageErrorLine("zentrel-setup", "unknown option '-x'"),
            "zentrel-setup: unknown option '-x'; try 'zentrel-setup --help'\n");
}

}  // namespace
}  // namespace zentrel
