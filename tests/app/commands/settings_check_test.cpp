/*
 * Pins what the check command reports about a configuration file: exact lines on standard output,
 * with status 0 when there is nothing to say and 1 otherwise. Most tests put raw bytes into the
 * in-memory ZENTREL.CFG, run the command and compare the whole output, so an extra line fails as
 * surely as a missing one. A table of single changes to the default record covers the fields, and
 * the last test calls the checking function directly to compare character sets.
 */
#include "app/commands/settings_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/commands/command_fixture.h"
#include "app/program_fixture.h"

namespace zentrel {
namespace {

using test::CommandTest;
using test::PutShort;
using Bytes = std::vector<uint8_t>;

using CheckTest = CommandTest;

// The anomaly table rests on this: the unchanged default record gives no lines, so whatever is
// reported there comes from the change made to it.
TEST_F(CheckTest, ASavedNewRecordHasNothingToSay) {
  PutFile(test::DefaultFileBytes());
  const CommandOutput out = Run({"check"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(File(), test::DefaultFileBytes());
  EXPECT_FALSE(Created());
}

TEST_F(CheckTest, NoFileStartsFromTheDefaults) {
  const CommandOutput out = Run({"check"});
  // A missing file counts as a finding, so a script sees status 1 although nothing is damaged.
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out,
            "ZENTREL.CFG: there is none; the program starts from the defaults of a new record\n");
  EXPECT_FALSE(HasFile());
}

TEST_F(CheckTest, SaysWhatTheProgramWarnsOfAtItsStart) {
  PutFile(test::DefaultFileBytes());
  // The unreadable file is reported alone, with no lines about its fields.
  m.files.unreadable.insert("ZENTREL.CFG");
  CommandOutput out = Run({"check"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "ZENTREL.CFG: You may not read ZENTREL.CFG. Setup starts from the defaults.\n");

  // Cleared first, as a file that cannot be read would hide the findings about its contents. A
  // read-only file is still checked field by field, so two lines follow.
  m.files.unreadable.clear();
  m.files.read_only.insert("ZENTREL.CFG");
  // The dialog's text is characters 1 and 2, a colon, then the characters from the fourth on.
  // "7:30" gives "7:" and "0", hence "7::0". In the same way "1230" gives "12:0" in the table
  // below.
  PutShort(m.files.files["ZENTREL.CFG"], 0, "7:30");
  out = Run({"check"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out,
            "ZENTREL.CFG: You may not write ZENTREL.CFG. Changes cannot be saved.\n"
            "slot1.start: \"7:30\" is not a time HH:MM; the dialog shows \"7::0\"\n");
}

TEST_F(CheckTest, AShortFileIsCorrupt) {
  // 289 is one byte less than a record, the largest size that is refused. The single line expected
  // shows that no field of a short file is looked at.
  for (const std::size_t size : {0u, 1u, 289u}) {
    PutFile(Bytes(size, 5));
    const CommandOutput out = Run({"check"});
    EXPECT_EQ(out.status, 1) << size;
    EXPECT_EQ(out.out, "ZENTREL.CFG: shorter than one record of 290 bytes; the program refuses it as corrupt\n");
    EXPECT_EQ(File(), Bytes(size, 5));
  }
}

// After -C every line names the file as the directories gave it, so that a loop over the
// nodes tells them apart; without -C the lines stay as they are.
TEST_F(CheckTest, AfterADirectoryEveryLineNamesTheFile) {
  // This name is only for the output: the file in memory is still ZENTREL.CFG, and the sentence
  // about write access keeps the bare name.
  context.file = "n2/ZENTREL.CFG";
  CommandOutput out = Run({"check"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "n2/ZENTREL.CFG: there is none; the program starts from the defaults of a new record\n");

  Bytes file = test::DefaultFileBytes();
  // Three findings at once show their order, which is access, then length, then fields, and that
  // the prefix also goes before a line that starts with a setting's name.
  file[118] = 2;
  file.resize(300, 'x');
  PutFile(file);
  m.files.read_only.insert("ZENTREL.CFG");
  out = Run({"check"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out,
            "n2/ZENTREL.CFG: You may not write ZENTREL.CFG. Changes cannot be saved.\n"
            "n2/ZENTREL.CFG: longer than one record of 290 bytes; the rest is cut at the next save\n"
            "n2/ZENTREL.CFG: show_logo: flag byte 2 is neither 0 (no) nor 1 (yes); the dialog shows it checked (yes)\n");

  PutFile(Bytes(100, 5));
  // Without this the file would still be read-only from the step above, which could add its own
  // line to the output.
  m.files.read_only.clear();
  out = Run({"check"});
  EXPECT_EQ(out.out, "n2/ZENTREL.CFG: shorter than one record of 290 bytes; the program refuses it as corrupt\n");
  // The other commands name it so too.
  EXPECT_EQ(Run({"get", "timeout"}).err,
            "zentrel-setup: get: n2/ZENTREL.CFG is corrupt: shorter than one record of 290 bytes; it is left as "
            "it was\n");
}

struct Anomaly {
  // Also the name of the generated test, so it must be unique and made of letters, digits and
  // underscores.
  std::string what;
  // Gets a complete default record and may resize it.
  std::function<void(Bytes&)> change;
  // The whole expected output, each line with its newline.
  std::string lines;
};

std::ostream& operator<<(std::ostream& os, const Anomaly& a) { return os << a.what; }

class AnomalyTest : public CommandTest, public ::testing::WithParamInterface<Anomaly> {};

TEST_P(AnomalyTest, IsReportedOnItsLine) {
  Bytes file = test::DefaultFileBytes();
  // Changes a local copy, which is kept to prove afterwards that check left the file as it was.
  GetParam().change(file);
  PutFile(file);
  const CommandOutput out = Run({"check"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, GetParam().lines);
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(File(), file) << "check writes nothing";
  EXPECT_FALSE(Created());
}

// Error levels are stored low byte first: 0x2C, 0x01 is 44 + 256 = 300, and 0xE8, 0x03 is 1000. A
// number wider than its field is cut on the right, so 1000 shows as 100 and port 150 as 15, while
// 300 fits and gets no such remark. The sysop row sets byte 48 after PutShort, which would
// otherwise overwrite it with 35. The last row fixes the order: the file first, then the fields.
INSTANTIATE_TEST_SUITE_P(
    EachAnomaly, AnomalyTest,
    ::testing::Values(
        Anomaly{"longer_file", [](Bytes& b) { b.resize(300, 'x'); },
                "ZENTREL.CFG: longer than one record of 290 bytes; the rest is cut at the next save\n"},
        Anomaly{"mailer_length", [](Bytes& b) { b[261] = 17; },
                "mailer: length byte 17 is above the field's 12 characters; the program shows the first 12\n"},
        Anomaly{"sysop_length", [](Bytes& b) { PutShort(b, 48, std::string(35, 'x')), b[48] = 255; },
                "sysop: length byte 255 is above the field's 35 characters; the program shows the first 35\n"},
        Anomaly{"reserved_length", [](Bytes& b) { b[119] = 11; },
                "reserved field (offset 119): length byte 11 is above the field's 10 characters; the "
                "program shows the first 10\n"},
        Anomaly{"time_length", [](Bytes& b) { b[6] = 6; },
                "slot2.start: length byte 6 is above the field's 5 characters; the program shows the first 5\n"},
        Anomaly{"time_without_colon", [](Bytes& b) { PutShort(b, 0, "1230"); },
                "slot1.start: \"1230\" is not a time HH:MM; the dialog shows \"12:0\"\n"},
        Anomaly{"time_with_another_separator", [](Bytes& b) { PutShort(b, 24, "12.30"); },
                "slot1.end: \"12.30\" is not a time HH:MM; the dialog shows \"12:30\"\n"},
        Anomaly{"time_not_digits", [](Bytes& b) { PutShort(b, 42, "1-:.5"); },
                "slot4.end: \"1-:.5\" is not a time HH:MM; the dialog shows \"1-:.5\"\n"},
        Anomaly{"time_empty", [](Bytes& b) { PutShort(b, 12, ""); },
                "slot3.start: \"\" is not a time HH:MM; the dialog shows \"\"\n"},
        Anomaly{"hours", [](Bytes& b) { PutShort(b, 36, "24:00"); }, "slot3.end: 24:00 has hours above 23\n"},
        Anomaly{"minutes", [](Bytes& b) { PutShort(b, 18, "23:60"); }, "slot4.start: 23:60 has minutes above 59\n"},
        Anomaly{"flag", [](Bytes& b) { b[118] = 2; },
                "show_logo: flag byte 2 is neither 0 (no) nor 1 (yes); the dialog shows it checked (yes)\n"},
        Anomaly{"errorlevel", [](Bytes& b) { b[280] = 0x2C, b[281] = 0x01; },
                "errorlevel.9600: 300 is above its range 0 to 255\n"},
        Anomaly{"errorlevel_wider", [](Bytes& b) { b[288] = 0xE8, b[289] = 0x03; },
                "errorlevel.300: 1000 is above its range 0 to 255; its field shows 100\n"},
        Anomaly{"fossil_port", [](Bytes& b) { b[134] = 150; },
                "fossil_port: 150 is above its range 0 to 99; its field shows 15\n"},
        Anomaly{"local_errorlevel", [](Bytes& b) { b[136] = 0x10, b[137] = 0x27; },
                "local_errorlevel: 10000 is above its range 0 to 999; its field shows 100\n"},
        Anomaly{"zero_byte", [](Bytes& b) { b[48 + 3] = 0; },
                "sysop: character 3 is a zero byte, which shows as a blank\n"},
        Anomaly{"lower_case_path", [](Bytes& b) { PutShort(b, 179, "c:\\ra\\ra.log"); },
                "log_file: \"c:\\ra\\ra.log\" has lower-case letters; the dialog shows and saves them in "
                "upper case\n"},
        Anomaly{"several", [](Bytes& b) { b.resize(291); b[117] = 255; PutShort(b, 0, "7:30"); },
                "ZENTREL.CFG: longer than one record of 290 bytes; the rest is cut at the next save\n"
                "slot1.start: \"7:30\" is not a time HH:MM; the dialog shows \"7::0\"\n"
                "frontdoor_log: flag byte 255 is neither 0 (no) nor 1 (yes); the dialog shows it checked (yes)\n"}),
    [](const auto& info) { return info.param.what; });

// Calls the function directly, so the same bytes can be reported for both kinds of locale without
// a file or a command line.
TEST(CheckConfigBytesTest, ShowsTextsInTheLocalesCharacters) {
  Bytes bytes = test::DefaultFileBytes();
  PutShort(bytes, 179, "c:\\k\x84s\xA0");  // c:\käsá
  ConfigRecord::Bytes file{};
  // std::copy does not check the room in its target, so the default record must not be longer than
  // ConfigRecord::Bytes.
  std::copy(bytes.begin(), bytes.end(), file.begin());
  const std::string tail = " has lower-case letters; the dialog shows and saves them in upper case";
  // With UTF-8, 0x84 and 0xA0 become two bytes each, ä and á.
  EXPECT_EQ(CheckConfigBytes(file, false, true), std::vector<std::string>{"log_file: \"c:\\k\xC3\xA4s\xC3\xA1\"" + tail});
  // Without UTF-8, 0x84 lies in the range 0x80 to 0x9F and shows as '?', while 0xA0 is above it
  // and passes unchanged.
  EXPECT_EQ(CheckConfigBytes(file, false, false), std::vector<std::string>{"log_file: \"c:\\k?s\xA0\"" + tail});
}

}  // namespace
}  // namespace zentrel
