/*
 * Runs the show, get, set and check commands against a ZENTREL.CFG held in memory and compares
 * exit status, output, error text and the bytes left in the file. The records come from the
 * default bytes, from BusyFile with unusual values in its fields, or from CraftedFile with
 * terminal controls in its texts. A test puts a record in place, may arm a fault in the fixture's
 * m.files, and then runs a command. Refused input gives status 1 with one line per problem and an
 * untouched file, while failed file operations end the program through RunToExit with the error
 * number as exit status. Assignments turns show's output into set's arguments, which ties the two
 * commands together in the round-trip tests.
 */
#include "app/commands/settings_commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/command_fixture.h"
#include "app/commands/usage_text.h"
#include "app/program_fixture.h"
#include "platform/machine/run_time_error.h"
#include "platform/scripted/memory_file_system.h"

namespace zentrel {
namespace {

using test::CommandTest;
using test::PutShort;
using Bytes = std::vector<uint8_t>;
using Op = MemoryFileSystem::Op;

using SettingsCommandTest = CommandTest;

// The 33 settings of a new record, in the order show prints them. The JSON test derives its
// expected object from this text too, so a changed default or a new setting is entered here once.
const char kNewRecordShown[] =
    "slot1.start = 00:00\nslot1.end = 00:00\nslot1.group = 0\n"
    "slot2.start = 00:00\nslot2.end = 00:00\nslot2.group = 0\n"
    "slot3.start = 00:00\nslot3.end = 00:00\nslot3.group = 0\n"
    "slot4.start = 00:00\nslot4.end = 00:00\nslot4.group = 0\n"
    "users_path = C:\\RA\\MSGBASE\\\ntext_path = C:\\RA\\TEXTFILES\\\nlog_file = C:\\RA\\RA.LOG\n"
    "mailer = C:\\FD\\FD.EXE\n"
    "errorlevel.38400 = 0\nerrorlevel.19200 = 0\nerrorlevel.14400 = 0\nerrorlevel.9600 = 0\n"
    "errorlevel.4800 = 0\nerrorlevel.2400 = 0\nerrorlevel.1200 = 0\nerrorlevel.300 = 0\n"
    "voice_phone = no\nbirth_date = no\nshow_logo = no\nfrontdoor_log = yes\n"
    "fossil_port = 0\ntimeout = 2\nlocal_errorlevel = 0\n"
    "sysop = NoName Sysop\nbbs_name = Unknown BBS\n";

// A missing file is not an error for show: it falls back to the defaults with status 0, and
// looking at them must not create the file.
TEST_F(SettingsCommandTest, ShowWithoutAFilePrintsTheNewRecordAndWritesNothing) {
  const CommandOutput out = Run({"show"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, kNewRecordShown);
  EXPECT_EQ(out.err, "");
  EXPECT_FALSE(HasFile());
}

TEST_F(SettingsCommandTest, ShowOfTheSavedNewRecordIsTheSame) {
  PutFile(test::DefaultFileBytes());
  EXPECT_EQ(Run({"show"}).out, kNewRecordShown);
}

// The expected JSON is built from the plain listing, so both forms must hold the same names,
// values and order.
TEST_F(SettingsCommandTest, ShowJsonIsOneObjectWithNumbersAndFlags) {
  const CommandOutput out = Run({"show", "--json"});
  EXPECT_EQ(out.status, 0);
  std::string wanted = "{\n";
  std::istringstream lines(kNewRecordShown);
  for (std::string line; std::getline(lines, line);) {
    // The name ends at the first " = " and the value starts three characters later: "timeout = 2"
    // gives "timeout" and "2".
    const std::size_t eq = line.find(" = ");
    std::string name = line.substr(0, eq), value = line.substr(eq + 3);
    // Values made of digits alone stay bare numbers, yes and no become true and false, and the
    // rest is quoted: 00:00 has a colon, so it becomes "00:00". An empty value would pass as a
    // number here, but the new record has none.
    if (value == "yes" || value == "no")
      value = value == "yes" ? "true" : "false";
    else if (value.find_first_not_of("0123456789") != std::string::npos) {
      std::string quoted = "\"";
      // JSON needs a backslash doubled, so C:\RA\RA.LOG is expected as C:\\RA\\RA.LOG.
      for (char c : value) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
      value = quoted + "\"";
    }
    wanted += "  \"" + name + "\": " + value + ",\n";
  }
  wanted.erase(wanted.size() - 2, 1);  // no comma after the last member
  wanted += "}\n";
  EXPECT_EQ(out.out, wanted);
}

// A file in which every setting differs from the defaults, with bytes behind every
// length, flag bytes other than 0 and 1, code page 437 letters and glyphs in the texts.
Bytes BusyFile() {
  Bytes b(290);
  // Fills the whole record first, cut to eight bits: index 1 gives 18, index 20 gives 265 - 256 =
  // 9. The writes below cover parts of it, and what remains behind the short texts shows whether
  // set disturbs bytes it has no business with.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 13 + 5);
  const char* times[] = {"08:00", "12:30", "18:00", "22:15", "11:59", "17:45", "21:00", "23:59"};
  // A time takes six bytes, a length and five characters, so the eight times fill offsets 0 to 47.
  for (std::size_t t = 0; t < 8; ++t) PutShort(b, t * 6, times[t]);
  PutShort(b, 48, "J\x94rg \x01 M\x81ller");  // Jörg ☺ Müller
  // The literal is split because a hex escape in C++ takes in all hex digits that follow it;
  // unsplit, \xAE would run on through the letters of "Caf".
  PutShort(b, 84, "\xAE" "Caf\x82" "\xAF BBS");  // «Café» BBS
  // The 2 and the 7 both count as yes. A set that wrote a plain 1 for yes would fail the
  // byte-for-byte comparison.
  b[115] = 1, b[116] = 2, b[117] = 0, b[118] = 7;
  // No line of show covers this text, so it can survive a set only if set starts from the loaded
  // record.
  PutShort(b, 119, "RESERVED");
  b[130] = 1, b[131] = 2, b[132] = 200, b[133] = 255;
  b[134] = 3, b[135] = 99;
  // The number is stored low byte first: 3 * 256 + 231 = 999, the highest value local_errorlevel
  // accepts.
  b[136] = 0xE7, b[137] = 0x03;  // 999
  PutShort(b, 138, "D:\\RA\\\x8E" "RGER\\");  // ÄRGER
  PutShort(b, 179, "D:\\LOGS\\RA.LOG");
  // Forty characters fill the field to its end: the length at 220, the text at 221 to 260, and the
  // next field at 261.
  PutShort(b, 220, std::string(40, 'T'));
  PutShort(b, 261, "C:\\BT\\BT.EXE");
  // Eight two-byte levels, low byte first, with the values 1, 11, 21 up to 71. The last one ends
  // at offset 289, the end of the record.
  for (std::size_t e = 0; e < 8; ++e) b[274 + 2 * e] = static_cast<uint8_t>(10 * e + 1), b[275 + 2 * e] = 0;
  return b;
}

// "name = value" lines as set's NAME=VALUE arguments.
std::vector<std::string> Assignments(const std::string& shown) {
  std::vector<std::string> args = {"set"};
  std::istringstream lines(shown);
  for (std::string line; std::getline(lines, line);) {
    // Cutting at the first " = " keeps any later one inside the value. The value goes over
    // unquoted, just as show printed it.
    const std::size_t eq = line.find(" = ");
    args.push_back(line.substr(0, eq) + "=" + line.substr(eq + 3));
  }
  return args;
}

// What show prints must be valid input for set, and setting it over the same file must change no
// byte, including flag bytes such as 7 and the leftovers behind the lengths.
TEST_F(SettingsCommandTest, SetOfEveryLineShowPrintedGivesBackTheFileByteForByte) {
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "code page 437");
    Bytes file = BusyFile();
    // In a locale without them, the ☺ and the letters of 0x80-0x9F show as '?'.
    if (!utf8) {
      // The length byte sits at 48, so 48 + 6 is the sixth character, the 0x01 that prints as a
      // smiling face.
      file[48 + 6] = 'X';
      // These are the ö, ü, é and Ä. The « and » stay in the file, because 0xAE and 0xAF lie above
      // 0x9F and print as themselves in the 8-bit locale.
      for (const std::size_t at : {48 + 2, 48 + 9, 84 + 5, 138 + 7}) file[at] = 'X';
    }
    PutFile(file);
    const CommandOutput shown = Run({"show"}, utf8);
    ASSERT_EQ(shown.status, 0);
    // Into a new file, from the defaults, and over the file itself.
    for (const bool fresh : {true, false}) {
      // Without the file, set starts from a default record. The pass puts the file back at its
      // end, since the second pass sets over it.
      if (fresh) m.files.files.erase("ZENTREL.CFG");
      const std::vector<std::string> args = Assignments(shown.out);
      // The word set and the 33 settings.
      ASSERT_EQ(args.size(), 34u);
      const CommandOutput set = Run(args, utf8);
      EXPECT_EQ(set.status, fresh ? 1 : 0) << set.err;
      if (fresh) {
        // A new record holds other names and no bytes behind the lengths: the fixed texts
        // refuse to change, and nothing is written.
        EXPECT_EQ(set.err,
                  "zentrel-setup: set: sysop: the program never changes it; it stays as it is\n"
                  "zentrel-setup: set: bbs_name: the program never changes it; it stays as it is\n");
        EXPECT_FALSE(HasFile());
        PutFile(file);
      } else {
        // The fixed sysop and bbs_name are accepted here because the text given equals the text
        // stored.
        EXPECT_EQ(File(), file);
      }
    }
  }
}

// One stored text has three printed forms: UTF-8, code page bytes with '?' for what a terminal
// could take as a control, and JSON.
TEST_F(SettingsCommandTest, TextsPrintAsUtf8OrAsCodePage437BytesWithoutControls) {
  PutFile(BusyFile());
  EXPECT_EQ(Run({"get", "sysop", "bbs_name", "users_path"}).out,
            "J\xC3\xB6rg \xE2\x98\xBA M\xC3\xBCller\n\xC2\xAB" "Caf\xC3\xA9\xC2\xBB BBS\nD:\\RA\\\xC3\x84RGER\\\n");
  // The 0x01 and the letters from 0x80 to 0x9F turn into '?', while 0xAE and 0xAF pass through
  // unchanged.
  EXPECT_EQ(Run({"get", "sysop", "bbs_name", "users_path"}, false).out,
            "J?rg ? M?ller\n\xAE" "Caf?\xAF BBS\nD:\\RA\\?RGER\\\n");
  const std::string json = Run({"show", "--json"}, false).out;
  EXPECT_NE(json.find("\"sysop\": \"J\\u00f6rg \\u263a M\\u00fcller\",\n"), std::string::npos) << json;
  EXPECT_NE(Run({"show", "--json"}).out.find("\"sysop\": \"J\xC3\xB6rg \xE2\x98\xBA M\xC3\xBCller\",\n"),
            std::string::npos);
}

// A file crafted to drive the terminal of whoever looks at it: 0x9B is CSI to a terminal
// in an 8-bit character set, ESC one in any.
Bytes CraftedFile() {
  Bytes b = test::DefaultFileBytes();
  // The literals are split after \x9B because the digits that follow would otherwise become part
  // of the escape.
  PutShort(b, 0, "\x9B" "31m");                  // slot1.start, not a time: check quotes it
  PutShort(b, 48, "\x9B" "31m Sysop");
  PutShort(b, 84, "\x1B[2J\x9B" "1;1H BBS");
  PutShort(b, 138, "C:\\\x9B" "31M\\");
  PutShort(b, 179, "c:\\\x9B" "31m.log");        // lower case: check quotes it
  return b;
}

// Covers the commands that print stored text, in both character sets. A new output path for such
// text belongs in the list of commands below.
TEST_F(SettingsCommandTest, NoControlByteOfTheFileReachesTheOutput) {
  PutFile(CraftedFile());
  const std::vector<std::vector<std::string>> commands = {
      {"show"}, {"show", "--json"}, {"get", "sysop", "bbs_name", "users_path", "slot1.start"}, {"check"}};
  for (const bool utf8 : {true, false}) {
    for (const auto& args : commands) {
      SCOPED_TRACE((utf8 ? "UTF-8: " : "8-bit: ") + args[0] + (args.size() > 1 ? " " + args[1] : ""));
      const std::string out = Run(args, utf8).out;
      // An empty output would pass the byte loop without testing anything.
      EXPECT_NE(out, "");
      for (std::size_t i = 0; i < out.size(); ++i) {
        const auto byte = static_cast<uint8_t>(out[i]);
        // Newline is the one control allowed, as it ends lines. In UTF-8 the pair 0xC2 0x80 to
        // 0xC2 0x9F encodes a C1 control, so 0xC2 0x9B fails, while 0xC2 0xA2, the cent sign,
        // passes.
        const bool c0 = (byte < 0x20 && byte != '\n') || byte == 0x7F;
        // A C1 control: the byte itself in an 8-bit locale, U+0080-U+009F in UTF-8.
        const bool c1 = utf8 ? byte == 0xC2 && i + 1 < out.size() && static_cast<uint8_t>(out[i + 1]) < 0xA0
                             : byte >= 0x80 && byte <= 0x9F;
        EXPECT_FALSE(c0 || c1) << "byte " << static_cast<int>(byte) << " at " << i << " of\n" << out;
      }
    }
  }
  // The control byte alone is replaced. The harmless rest of the sequence, such as "[2J", stays
  // visible, so the sysop sees that something odd is stored.
  EXPECT_EQ(Run({"get", "sysop", "bbs_name"}, false).out, "?31m Sysop\n?[2J?1;1H BBS\n");
  EXPECT_EQ(Run({"get", "sysop"}).out, "\xC2\xA2" "31m Sysop\n");  // ¢, its glyph
  EXPECT_NE(Run({"show", "--json"}, false).out.find("\"sysop\": \"\\u00a231m Sysop\""), std::string::npos);
  // 0x1B has a glyph in code page 437 as well, the left arrow U+2190, and UTF-8 output prints that
  // instead of the control.
  EXPECT_NE(Run({"show", "--json"}).out.find("\"bbs_name\": \"\xE2\x86\x90[2J\xC2\xA2" "1;1H BBS\""),
            std::string::npos);
}

// Glyphs that stand for control bytes must map back to the same bytes: 0x9B prints as ¢, and set
// turns ¢ into 0x9B again.
TEST_F(SettingsCommandTest, ShowThenSetGivesBackACraftedFileInUtf8) {
  Bytes file = CraftedFile();
  // Set would refuse the crafted time and turn the lower-case path into capitals, so both fields
  // get values that can make the round trip.
  PutShort(file, 0, "00:00");
  PutShort(file, 179, "C:\\RA\\RA.LOG");
  PutFile(file);
  const CommandOutput set = Run(Assignments(Run({"show"}).out));
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(File(), file);
}

// Covers the conversions on storing: characters counted after decoding, paths in upper case, flags
// kept when their meaning is unchanged, and texts shortened by the length byte.
TEST_F(SettingsCommandTest, SetStoresAsTheDialogsDo) {
  Bytes file = test::DefaultFileBytes();
  file[118] = 7;  // LOGO.ASC: a flag byte other than 0 and 1
  file[115] = 9;  // voice phone
  PutFile(file);
  // Twelve characters of two UTF-8 bytes each are twelve characters; paths go upper case.
  const CommandOutput out = Run({"set", "mailer=\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"
                                        "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
                                 "log_file=c:\\ra\\ra.log", "show_logo=yes", "voice_phone=no",
                                 "text_path="});
  EXPECT_EQ(out.status, 0) << out.err;
  Bytes wanted = file;
  // The argument has 24 bytes of UTF-8 but becomes 12 code page bytes, which fills the mailer
  // field exactly.
  PutShort(wanted, 261, std::string(12, '\x84'));  // ä: no upper case of it in the code page rules
  PutShort(wanted, 179, "C:\\RA\\RA.LOG");
  wanted[118] = 7;  // still checked: the byte stays as it was
  wanted[115] = 0;
  wanted[220] = 0;  // empty; the old characters stay behind the length
  EXPECT_EQ(File(), wanted);
}

// Changing one setting must not tidy up the others. The stored times here are malformed in several
// ways, and those not named keep their bytes.
TEST_F(SettingsCommandTest, SetKeepsTheBytesOfTimesItIsNotGiven) {
  Bytes file = test::DefaultFileBytes();
  // The first byte of each is the length. The cases include an empty time, a missing colon, a
  // length of 9 in a field for 5, an hour of 25 with minutes of 70, and a character left behind a
  // length of 4.
  const Bytes odd[] = {{0, 'x', 'y', 'z', 'w', 'v'}, {5, '1', '2', '3', '4', '5'}, {9, '0', '9', ':', '1', '5'},
                       {3, '2', '3', ':', 0, 0},     {5, '2', '5', ':', '7', '0'}, {1, ':', 0, 0, 0, 0},
                       {5, '-', '.', '-', '.', '-'}, {4, '1', '2', '3', '0', '9'}};
  // The array order is the record's order: offset 0 is slot1.start and offset 6 is slot2.start, so
  // the end of a slot does not directly follow its start.
  for (std::size_t field = 0; field < 8; ++field) std::copy(odd[field].begin(), odd[field].end(), file.begin() + field * 6);
  PutFile(file);
  const CommandOutput out = Run({"set", "timeout=9", "slot2.start=12:45"});
  EXPECT_EQ(out.status, 0) << out.err;
  Bytes wanted = file;
  wanted[135] = 9;
  // A time named on the command line is rewritten in proper form: the five characters 12345 become
  // 12:45.
  PutShort(wanted, 6, "12:45");  // set, even to the time it showed
  EXPECT_EQ(File(), wanted);
}

// A length byte above the field's capacity must not make get read on into the next field.
TEST_F(SettingsCommandTest, ALongerStoredTextShowsItsFirstCapacityCharacters) {
  Bytes file = test::DefaultFileBytes();
  PutShort(file, 261, "C:\\FD\\FD.EXE");
  file[261] = 40;  // the length byte says 40, the field holds 12
  file[84] = 200;
  PutFile(file);
  EXPECT_EQ(Run({"get", "mailer"}).out, "C:\\FD\\FD.EXE\n");
  // The length byte says 200, but the field holds 30 characters; the newline makes 31.
  EXPECT_EQ(Run({"get", "bbs_name"}).out.size(), 31u);
}

// A name may be asked for twice and is then printed twice, unlike set, which refuses a repeated
// name.
TEST_F(SettingsCommandTest, GetPrintsTheNamesInTheOrderAsked) {
  const CommandOutput out = Run({"get", "timeout", "slot1.start", "timeout", "frontdoor_log"});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out, "2\n00:00\n2\nyes\n");
}

// The names are checked before any value is printed, so the valid timeout gives no output and both
// unknown names are reported.
TEST_F(SettingsCommandTest, GetOfAnUnknownNamePrintsNoValues) {
  const CommandOutput out = Run({"get", "timeout", "colour", "slot5.start"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err, "zentrel-setup: get: colour: unknown setting\nzentrel-setup: get: slot5.start: unknown setting\n");
}

// One bad argument for set and the complaint it must bring. Both RefusalTest tests run on each
// entry, once with a file and once without.
struct Refusal {
  std::string assignment;
  std::string message;  // after "zentrel-setup: set: "
  // False runs the case in the 8-bit locale, where bytes are not decoded as UTF-8 and the message
  // names a byte (0x1B) instead of a code point.
  bool utf8 = true;
};

// GoogleTest uses this operator to describe the parameter of a failing case.
std::ostream& operator<<(std::ostream& os, const Refusal& r) { return os << r.assignment; }

class RefusalTest : public CommandTest, public ::testing::WithParamInterface<Refusal> {};

// The good errorlevel.1200 must be neither stored nor complained about, so the error text is
// exactly one line. No case in the list uses that name, which would add a line about a repeated
// setting.
TEST_P(RefusalTest, LeavesTheFileUntouched) {
  const Refusal& r = GetParam();
  Bytes file = BusyFile();
  PutFile(file);
  // With a good setting beside it: all or none.
  const CommandOutput out = Run({"set", "errorlevel.1200=5", r.assignment}, r.utf8);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(out.err, "zentrel-setup: set: " + r.message + "\n");
  EXPECT_EQ(File(), file);
  EXPECT_FALSE(Created());
}

// Refused input must not leave a new file of defaults behind when there was none.
TEST_P(RefusalTest, CreatesNoFile) {
  const Refusal& r = GetParam();
  const CommandOutput out = Run({"set", r.assignment}, r.utf8);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, "zentrel-setup: set: " + r.message + "\n");
  EXPECT_FALSE(HasFile());
  EXPECT_FALSE(Created());
}

// The cases sit at the edges of the rules: 41 characters for 40, 256 for 255, 24:00, and a number
// too long for an integer type. Others check that messages escape control characters, as in
// 12:\x0A30, and that yes and no are matched in lower case.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, RefusalTest,
    ::testing::Values(
        Refusal{"mailer=C:\\BINKLEY\\BT.EXE", "mailer: at most 12 characters, got 17"},
        Refusal{"users_path=" + std::string(41, 'A'), "users_path: at most 40 characters, got 41"},
        Refusal{"log_file=C:\\\xE2\x82\xAC.LOG", "log_file: \"\xE2\x82\xAC\" (U+20AC) is not in code page 437"},
        Refusal{"text_path=C:\\\xF0\x9F\x98\x80", "text_path: \"\xF0\x9F\x98\x80\" (U+1F600) is not in code page 437"},
        Refusal{"text_path=C:\\\tX", "text_path: control character U+0009 is not allowed"},
        Refusal{"text_path=C:\\\xC3", "text_path: not valid UTF-8"},
        Refusal{"text_path=C:\\\x84", "text_path: not valid UTF-8"},
        Refusal{"text_path=C:\\\x1B", "text_path: control character 0x1B is not allowed", false},
        Refusal{"slot1.start=9:30", "slot1.start: not a time HH:MM, got \"9:30\""},
        Refusal{"slot1.end=0930", "slot1.end: not a time HH:MM, got \"0930\""},
        Refusal{"slot2.start=09.30", "slot2.start: not a time HH:MM, got \"09.30\""},
        Refusal{"slot2.end=", "slot2.end: not a time HH:MM, got \"\""},
        Refusal{"slot2.end=12:\n30", "slot2.end: not a time HH:MM, got \"12:\\x0A30\""},
        Refusal{"colour\n=1", "colour\\x0A: unknown setting"},
        Refusal{"slot3.start=09:30 ", "slot3.start: not a time HH:MM, got \"09:30 \""},
        Refusal{"slot3.end=24:00", "slot3.end: hours above 23, got \"24:00\""},
        Refusal{"slot4.start=12:60", "slot4.start: minutes above 59, got \"12:60\""},
        Refusal{"slot4.group=256", "slot4.group: a number from 0 to 255, got \"256\""},
        Refusal{"slot1.group=-1", "slot1.group: a number from 0 to 255, got \"-1\""},
        Refusal{"errorlevel.300=1000", "errorlevel.300: a number from 0 to 255, got \"1000\""},
        Refusal{"errorlevel.9600=", "errorlevel.9600: a number from 0 to 255, got \"\""},
        Refusal{"errorlevel.2400=12a", "errorlevel.2400: a number from 0 to 255, got \"12a\""},
        Refusal{"fossil_port=100", "fossil_port: a number from 0 to 99, got \"100\""},
        Refusal{"timeout=+5", "timeout: a number from 0 to 99, got \"+5\""},
        Refusal{"local_errorlevel=1000", "local_errorlevel: a number from 0 to 999, got \"1000\""},
        Refusal{"local_errorlevel=99999999999999999999", "local_errorlevel: a number from 0 to 999, got \"99999999999999999999\""},
        Refusal{"show_logo=true", "show_logo: yes or no, got \"true\""},
        Refusal{"voice_phone=YES", "voice_phone: yes or no, got \"YES\""},
        Refusal{"sysop=Someone Else", "sysop: the program never changes it; it stays as it is"},
        Refusal{"bbs_name=", "bbs_name: the program never changes it; it stays as it is"},
        Refusal{"colour=blue", "colour: unknown setting"},
        Refusal{"=5", ": unknown setting"},
        Refusal{"timeout", "'timeout' is not NAME=VALUE"}),
    [](const auto& info) {
      // The setting's name and the case's number: "mailer_0".
      std::string name = info.param.assignment.substr(0, info.param.assignment.find('='));
      // GoogleTest accepts letters, digits and underscores in these names, so a dot or a newline
      // becomes an underscore.
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      // The index keeps names apart when a setting occurs more than once: timeout=+5 gives
      // timeout_23, and timeout without a value gives timeout_32.
      return name + "_" + std::to_string(info.index);
    });

// Set goes on after the first problem and reports in argument order. The first timeout=5 is fine;
// the second one is the problem.
TEST_F(SettingsCommandTest, EveryProblemHasItsLine) {
  PutFile(BusyFile());
  const CommandOutput out = Run(
      {"set", "mailer=C:\\BINKLEY\\BT.EXE", "timeout=5", "colour=red", "slot1.start=25:00", "timeout=5"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err,
            "zentrel-setup: set: mailer: at most 12 characters, got 17\n"
            "zentrel-setup: set: colour: unknown setting\n"
            "zentrel-setup: set: slot1.start: hours above 23, got \"25:00\"\n"
            "zentrel-setup: set: timeout: given more than once\n");
  EXPECT_EQ(File(), BusyFile());
}

// A fixed text may be given if it matches the stored one, which is what lets show's full output go
// back into set.
TEST_F(SettingsCommandTest, SetOfAFixedTextToItsOwnValueSavesTheFileUnchanged) {
  PutFile(BusyFile());
  const CommandOutput out = Run({"set", "sysop=J\xC3\xB6rg \xE2\x98\xBA M\xC3\xBCller"});
  EXPECT_EQ(out.status, 0) << out.err;
  // The file is written even though no byte changes; an accepted set does not skip the save.
  EXPECT_TRUE(Created());
  EXPECT_EQ(File(), BusyFile());
}

TEST_F(SettingsCommandTest, ACorruptFileIsRefusedAndLeftAlone) {
  // One byte short of a record, the closest size that must still be refused.
  const Bytes corrupt(289, 'x');
  for (const auto& args : std::vector<std::vector<std::string>>{{"show"}, {"get", "timeout"}, {"set", "timeout=5"}}) {
    SCOPED_TRACE(args[0]);
    PutFile(corrupt);
    const CommandOutput out = Run(args);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.out, "");
    EXPECT_EQ(out.err, "zentrel-setup: " + args[0] +
                           ": ZENTREL.CFG is corrupt: shorter than one record of 290 bytes; it is left as it was\n");
    EXPECT_EQ(File(), corrupt);
    EXPECT_FALSE(Created());
  }
}

// Set must not fall back to the defaults here: saving them would replace settings it could not
// read.
TEST_F(SettingsCommandTest, AFileThatCannotBeReadIsRefusedAndLeftAlone) {
  for (const bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "a directory" : "unreadable");
    PutFile(BusyFile());
    if (directory)
      m.files.special["ZENTREL.CFG"] = FileSystem::Kind::kDirectory;
    else
      m.files.unreadable.insert("ZENTREL.CFG");
    const std::string why = directory ? "not a regular file" : "Permission denied";
    for (const auto& args : std::vector<std::vector<std::string>>{{"show"}, {"get", "timeout"}, {"set", "timeout=5"}}) {
      const CommandOutput out = Run(args);
      EXPECT_EQ(out.status, 1);
      EXPECT_EQ(out.out, "");
      EXPECT_EQ(out.err, "zentrel-setup: " + args[0] + ": ZENTREL.CFG cannot be read: " + why + "\n");
    }
    EXPECT_EQ(File(), BusyFile());
    EXPECT_FALSE(Created());
    // The next pass needs its own fault alone, so both are removed.
    m.files.special.clear();
    m.files.unreadable.clear();
  }
}

// The lock is held by another copy, so set gives up at once instead of waiting or writing.
TEST_F(SettingsCommandTest, SetWhileAnotherCopyEditsTheFileWritesNothing) {
  PutFile(BusyFile());
  m.files.locked_elsewhere.insert("ZENTREL.CFG");
  const CommandOutput out = Run({"set", "timeout=5"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, "zentrel-setup: set: ZENTREL.CFG is being edited elsewhere; nothing written\n");
  EXPECT_EQ(File(), BusyFile());
  EXPECT_FALSE(Created());
  // show, get and check only read: they go on.
  EXPECT_EQ(Run({"get", "timeout"}).out, "99\n");
}

// Files in memory that another program rewrites after the first look at ZENTREL.CFG, as a
// program that takes no lock could while set runs.
class RewrittenMeanwhile : public MemoryFileSystem {
 public:
  Facts Examine(const std::string& name) override {
    // The first look belongs to loading. Before the second one is answered, the timeout at offset
    // 135 becomes 42, so the file differs from what was loaded. The file must already be in the
    // map with a full record, or the index would be out of range.
    if (++looks == 2) files[name][135] = 42;
    return MemoryFileSystem::Examine(name);
  }
  int looks = 0;
};

TEST_F(SettingsCommandTest, SetOfAFileChangedMeanwhileWritesNothing) {
  RewrittenMeanwhile files;
  files.files["ZENTREL.CFG"] = BusyFile();
  // This platform shares the fixture's host and differs in its files, so the change strikes inside
  // a single run of set.
  Platform platform(m.host, files);
  InstallPlatform(&platform);
  const CommandOutput out = Run({"set", "timeout=5"});
  // The fixture's platform goes back in before this test's local one is destroyed, or a pointer to
  // a dead object would stay installed.
  InstallPlatform(&m.platform);
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.err, "zentrel-setup: set: ZENTREL.CFG changed on disk while it was being set; nothing written\n");
  Bytes changed = BusyFile();
  changed[135] = 42;
  // The other program's 42 stands; neither the 5 nor the old 99 has replaced it.
  EXPECT_EQ(files.files["ZENTREL.CFG"], changed);
}

// A failing operation is not an ordinary refusal: the error number becomes the exit status, and
// the report goes to the console.
TEST_F(SettingsCommandTest, AFailedSaveEndsWithTheFatalReport) {
  PutFile(BusyFile());
  m.files.FailNext(Op::kCreate, 13);
  EXPECT_EQ(RunToExit({"set", "timeout=5"}), 13);
  EXPECT_EQ(m.platform.ConsoleText(), "Runtime error 13 at creating ZENTREL.CFG.\n" + RunTimeErrorExplanation(13) + "\n");
  EXPECT_EQ(File(), BusyFile());

  // Here creating succeeds and writing fails. The old settings must still be whole, so they cannot
  // be touched before the new ones are written.
  m.files.FailNext(Op::kWrite, 28);
  EXPECT_EQ(RunToExit({"set", "timeout=5"}), 28);
  EXPECT_EQ(File(), BusyFile());
}

TEST_F(SettingsCommandTest, AFailedCloseAfterLoadingEndsWithTheFatalReport) {
  PutFile(BusyFile());
  m.files.FailNext(Op::kClose, 5);
  EXPECT_EQ(RunToExit({"show"}), 5);
  EXPECT_EQ(m.platform.ConsoleText(), "Runtime error 5 at closing ZENTREL.CFG.\n" + RunTimeErrorExplanation(5) + "\n");
}

// A read that fails midway must not be taken for a short file, which would be reported as corrupt
// with status 1.
TEST_F(SettingsCommandTest, AFailedReadEndsWithTheFatalReportNotCorruption) {
  for (const char* command : {"show", "get", "set", "check"}) {
    SCOPED_TRACE(command);
    // The console text grows over the four commands, so the comparison looks at what this one
    // added.
    const std::size_t before = m.platform.ConsoleText().size();
    PutFile(BusyFile());
    m.files.FailNext(Op::kRead, EIO);
    std::vector<std::string> args = {command};
    if (std::string(command) == "get") args.push_back("timeout");
    if (std::string(command) == "set") args.push_back("timeout=5");
    EXPECT_EQ(RunToExit(args), EIO);
    EXPECT_EQ(m.platform.ConsoleText().substr(before),
              "Runtime error 5 at reading ZENTREL.CFG.\n" + RunTimeErrorExplanation(5) + "\n");
    EXPECT_EQ(File(), BusyFile());
  }
}

TEST_F(SettingsCommandTest, HelpVersionAndUsageErrors) {
  const CommandOutput version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, VersionText());
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(Run({"-V"}).out, VersionText());

  const CommandOutput help = Run({"-h"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // Searching backwards from position 0 can match at the start alone, so this is a test for a
  // prefix.
  EXPECT_EQ(help.out.rfind("Usage: zentrel-setup [-C DIR]\n", 0), 0u) << help.out;
  EXPECT_EQ(Run({"--help"}).out, help.out);

  // Calls the parser and the runner directly to give another program name; the message must use it
  // both in front and in the hint.
  CommandContext context;
  context.program = "zs";
  const CommandOutput wrong = RunCommand(ParseCommandLine({"--frobnicate"}), context);
  EXPECT_EQ(wrong.status, 2);
  EXPECT_EQ(wrong.out, "");
  EXPECT_EQ(wrong.err, "zs: unknown option '--frobnicate'; try 'zs --help'\n");
  EXPECT_TRUE(m.files.Log().empty()) << "none of them touches the file";
}

}  // namespace
}  // namespace zentrel
