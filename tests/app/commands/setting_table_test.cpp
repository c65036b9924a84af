/*
 * Ties each setting's name to its exact bytes in ZENTREL.CFG, in both directions. One list of
 * names, values, offsets and bytes drives the tests: set must turn the value into those bytes and
 * leave the rest alone, and get must turn the bytes back into the value. The same list fixes the
 * order of the setting table. A new setting therefore needs a row here, at its place in that
 * order.
 */
#include "app/commands/setting_table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/commands/command_fixture.h"
#include "app/program_fixture.h"

namespace zentrel {
namespace {

using test::CommandTest;
using Bytes = std::vector<uint8_t>;

// Short("23:15") is six bytes, a 5 and then the five characters, which is why the times in the
// list lie 6 bytes apart.
Bytes Short(const std::string& s) {
  Bytes b(s.size() + 1);
  test::PutShort(b, 0, s);
  return b;
}

// A name, a value as set takes it and get prints it, and where and how it lies in the file.
struct NameCase {
  std::string name;
  std::string value;
  std::size_t offset;
  Bytes bytes;
  // False for the two texts that set refuses to change; their rows can only confirm the stored
  // value.
  bool settable = true;
};

std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.name << "=" << c.value; }

// Each settable value differs from the new record's, so a set that did nothing would fail its row.
// Numbers of two bytes have the low byte first: 0xE7, 0x03 is 0x03E7, or 999.
const std::vector<NameCase>& Names() {
  static const std::vector<NameCase> names = {
      {"slot1.start", "23:15", 0, Short("23:15")},
      {"slot1.end", "07:05", 24, Short("07:05")},
      {"slot1.group", "255", 130, {255}},
      {"slot2.start", "00:01", 6, Short("00:01")},
      {"slot2.end", "23:59", 30, Short("23:59")},
      {"slot2.group", "7", 131, {7}},
      {"slot3.start", "12:00", 12, Short("12:00")},
      {"slot3.end", "13:30", 36, Short("13:30")},
      {"slot3.group", "100", 132, {100}},
      {"slot4.start", "19:45", 18, Short("19:45")},
      {"slot4.end", "20:10", 42, Short("20:10")},
      {"slot4.group", "1", 133, {1}},
      {"users_path", "D:\\RA\\USERS\\", 138, Short("D:\\RA\\USERS\\")},
      {"text_path", "D:\\RA\\TXT\\", 220, Short("D:\\RA\\TXT\\")},
      {"log_file", "E:\\LOGS\\RA.LOG", 179, Short("E:\\LOGS\\RA.LOG")},
      {"mailer", "C:\\BT\\BT.EXE", 261, Short("C:\\BT\\BT.EXE")},
      {"errorlevel.38400", "38", 274, {38, 0}},
      {"errorlevel.19200", "19", 276, {19, 0}},
      {"errorlevel.14400", "14", 278, {14, 0}},
      {"errorlevel.9600", "96", 280, {96, 0}},
      {"errorlevel.4800", "48", 282, {48, 0}},
      {"errorlevel.2400", "24", 284, {24, 0}},
      {"errorlevel.1200", "12", 286, {12, 0}},
      {"errorlevel.300", "255", 288, {255, 0}},
      {"voice_phone", "yes", 115, {1}},
      {"birth_date", "yes", 116, {1}},
      {"show_logo", "yes", 118, {1}},
      {"frontdoor_log", "no", 117, {0}},
      {"fossil_port", "99", 134, {99}},
      {"timeout", "0", 135, {0}},
      {"local_errorlevel", "999", 136, {0xE7, 0x03}},
      {"sysop", "Jan de Vries", 48, Short("Jan de Vries"), false},
      {"bbs_name", "The Night Owl", 84, Short("The Night Owl"), false},
  };
  return names;
}

// Comparing whole lists catches a missing, added, doubled or moved name at once.
TEST(SettingTableTest, HoldsEveryNameOnceInTheOrderShowPrints) {
  std::vector<std::string> table, wanted;
  for (const Setting& s : AllSettings()) table.emplace_back(s.name);
  for (const NameCase& c : Names()) wanted.push_back(c.name);
  EXPECT_EQ(table, wanted);
  for (const std::string& name : wanted) EXPECT_EQ(FindSetting(name)->name, name);
  EXPECT_EQ(FindSetting("slot5.start"), nullptr);
  // Lookup is case-sensitive.
  EXPECT_EQ(FindSetting("Mailer"), nullptr);
  EXPECT_EQ(FindSetting(""), nullptr);
}

class NameTest : public CommandTest, public ::testing::WithParamInterface<NameCase> {};

// Settable rows run with no file present, so this also covers set creating one from the defaults.
TEST_P(NameTest, SetWritesItsBytesAndNothingElse) {
  const NameCase& c = GetParam();
  Bytes wanted = test::DefaultFileBytes();
  // Just the row's bytes are laid over the defaults. The new users_path has 12 characters and the
  // default 14, so the last two old characters are expected to remain behind the new length.
  std::copy(c.bytes.begin(), c.bytes.end(), wanted.begin() + static_cast<std::ptrdiff_t>(c.offset));
  // A text no dialog edits takes only the value it has (other values: see the refusals).
  if (!c.settable) PutFile(wanted);
  const CommandOutput out = Run({"set", c.name + "=" + c.value});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(File(), wanted);
}

TEST_P(NameTest, GetReadsItsBytes) {
  const NameCase& c = GetParam();
  Bytes file = test::DefaultFileBytes();
  std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(c.offset));
  PutFile(file);
  const CommandOutput out = Run({"get", c.name});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, c.value + "\n");
  EXPECT_EQ(File(), file) << "get writes nothing";
  EXPECT_FALSE(Created());
}

INSTANTIATE_TEST_SUITE_P(EveryName, NameTest, ::testing::ValuesIn(Names()),
                         [](const auto& info) {
                           // Test names may not contain dots, so slot1.start becomes slot1_start.
                           std::string name = info.param.name;
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace zentrel
