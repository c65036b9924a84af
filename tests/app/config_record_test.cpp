/*
 * Checks how the configuration record is loaded from ZENTREL.CFG, changed, saved and compared with
 * the disk, down to single bytes. LoadConfig, SaveConfig, ChangedOnDisk and LockConfig are given
 * no file system, so each test sets up a ScriptedMachine before calling them and then inspects
 * that machine's files, call log and console text. Two hand-built images serve as input and as
 * expected output: DefaultFile for a fresh record and BusyFile for one full of odd values. They
 * are made without ConfigRecord, so a layout mistake in the record cannot cancel itself out in a
 * comparison.
 */
#include "app/config_record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/machine/run_time_error.h"
#include "support/scripted_machine.h"

namespace zentrel {
namespace {

using test::ScriptedMachine;
using Bytes = std::vector<uint8_t>;
using Op = MemoryFileSystem::Op;

const char kFile[] = "ZENTREL.CFG";

// Writes a length byte and then the characters, and leaves the bytes behind them alone. Putting
// "1:2" over "00:00" gives 3, '1', ':', '2', '0', '0', and some tests rely on such leftovers.
// Nothing checks the field's size, so the caller must pass a string that fits.
void PutShort(Bytes& b, std::size_t offset, const std::string& s) {
  b[offset] = static_cast<uint8_t>(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) b[offset + 1 + i] = static_cast<uint8_t>(s[i]);
}

// The file a new record is saved as, written out field by field from the table of the
// format.
Bytes DefaultFile() {
  Bytes b(290, 0);
  // Eight time fields of six bytes each, at 0, 6 and so on to 42: start times 1 to 4 come first,
  // then end times 1 to 4 from offset 24.
  for (std::size_t t = 0; t < 48; t += 6) PutShort(b, t, "00:00");
  PutShort(b, 48, "NoName Sysop");
  PutShort(b, 84, "Unknown BBS");
  b[115] = 0;  // voice phone
  b[116] = 0;  // birth date
  b[117] = 1;  // FrontDoor log format
  b[118] = 0;  // LOGO.ASC
  b[119] = 0;  // reserved, empty
  for (std::size_t g = 130; g < 134; ++g) b[g] = 0;
  b[134] = 0;  // FOSSIL port
  b[135] = 2;  // time-out
  b[136] = b[137] = 0;
  PutShort(b, 138, "C:\\RA\\MSGBASE\\");
  PutShort(b, 179, "C:\\RA\\RA.LOG");
  PutShort(b, 220, "C:\\RA\\TEXTFILES\\");
  PutShort(b, 261, "C:\\FD\\FD.EXE");
  // Eight errorlevels of two bytes each, the last at 288, which brings the file to exactly 290
  // bytes.
  for (std::size_t e = 274; e < 290; ++e) b[e] = 0;
  return b;
}

// A file with every byte set, the time fields "HH:MM" with a colon at position 3.
Bytes BusyFile() {
  Bytes b(290);
  // The pattern also lands on length bytes: offset 48 gets 48 * 7 + 3 = 339, stored as 83, more
  // than the 35 characters the sysop name can hold. A round trip of this file therefore covers
  // overlong strings too.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7 + 3);
  const char* times[] = {"12:45", "00:0", "23:", "12:45", "07:30", "1::", "ab:", "99:99"};
  // Texts shorter than five characters leave pattern bytes in the tail of their field, so a save
  // that cleared or padded the tail would be noticed.
  for (std::size_t t = 0; t < 8; ++t) PutShort(b, t * 6, times[t]);
  return b;
}

// Turns the ScriptedExit thrown by a fatal error into its status. -1 means the action returned
// normally, which matches none of the expected error numbers.
int ExitStatusOf(void (*action)(ConfigRecord&), ConfigRecord& record) {
  try {
    action(record);
  } catch (const ScriptedExit& exit) {
    return exit.status;
  }
  return -1;
}

TEST(ConfigRecord, ANewRecordSavesAsTheDefaultFile) {
  ScriptedMachine m;
  ConfigRecord record;
  EXPECT_EQ(LoadConfig(record), LoadResult::kDefaults);
  EXPECT_FALSE(m.files.Exists(kFile));  // loading creates nothing

  EXPECT_EQ(record.StartTime(1), "0000");
  EXPECT_EQ(record.EndTime(4), "0000");
  EXPECT_EQ(record.SysopName(), "NoName Sysop");
  EXPECT_EQ(record.MailerPath(), "C:\\FD\\FD.EXE");
  EXPECT_EQ(record.Timeout(), 2);

  // The SaveFailure that SaveConfig returns tests true when something went wrong, so EXPECT_FALSE
  // here means the save succeeded.
  EXPECT_FALSE(SaveConfig(record));
  ASSERT_TRUE(m.files.Exists(kFile));
  const Bytes& saved = m.files.files[kFile];
  const Bytes expected = DefaultFile();
  // Has to stop the test on a wrong size, because the loop below indexes 290 bytes without
  // checking.
  ASSERT_EQ(saved.size(), 290u);
  for (std::size_t i = 0; i < 290; ++i) EXPECT_EQ(saved[i], expected[i]) << "offset " << i;
  EXPECT_EQ(m.platform.ConsoleText(), "");
}

TEST(ConfigRecord, AFileWeMayNotWriteIsLoadedAsItIs) {
  ScriptedMachine m;
  m.files.files[kFile] = BusyFile();
  m.files.read_only.insert(kFile);
  ConfigRecord record;
  LoadedFile loaded;
  EXPECT_EQ(LoadConfig(record, &loaded), LoadResult::kLoaded);
  EXPECT_EQ(record.StartTime(1), "1245");
  // Lack of write permission does not fail the load; it is only noted in the facts, where a caller
  // can find it before trying to save.
  EXPECT_EQ(loaded.facts.write_error, EACCES);
  EXPECT_EQ(m.files.files[kFile], BusyFile());
}

// Each case must end with kCannotRead, the reason in read_error and a record equal to a new one.
// The log pins which calls are made: the unreadable file is examined again after its open fails,
// while a pipe or directory is turned down on its kind alone.
TEST(ConfigRecord, AFileThatCannotBeReadGivesTheDefaultsAndIsLeftAlone) {
  struct Case {
    const char* name;
    void (*set_up)(MemoryFileSystem&);
    int error;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"unreadable", [](MemoryFileSystem& f) { f.unreadable.insert(kFile); }, EACCES,
       {"examine ZENTREL.CFG", "open ZENTREL.CFG", "examine ZENTREL.CFG"}},
      // Never opened: opening a pipe would wait for a writer.
      {"a pipe", [](MemoryFileSystem& f) { f.special[kFile] = FileSystem::Kind::kOther; }, EINVAL,
       {"examine ZENTREL.CFG"}},
      {"a directory", [](MemoryFileSystem& f) { f.special[kFile] = FileSystem::Kind::kDirectory; }, EISDIR,
       {"examine ZENTREL.CFG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMachine m;
    m.files.files[kFile] = BusyFile();
    c.set_up(m.files);
    ConfigRecord record;
    // Moves the record away from its defaults first; otherwise the comparison with a new
    // ConfigRecord would pass even if LoadConfig never reset it.
    record.SetTimeout(99);
    LoadedFile loaded;
    EXPECT_EQ(LoadConfig(record, &loaded), LoadResult::kCannotRead);
    EXPECT_EQ(loaded.read_error, c.error);
    EXPECT_EQ(record.Data(), ConfigRecord().Data());
    EXPECT_EQ(m.files.files[kFile], BusyFile());
    EXPECT_EQ(m.files.Log(), c.log);
  }
}

TEST(ConfigRecord, ShortFilesAreUnreadableAndUntouched) {
  // 289 is the edge case, one byte short of a record. A short file gives kUnreadable, not
  // kCannotRead, since the system reported no error.
  for (std::size_t size : {0u, 1u, 289u}) {
    ScriptedMachine m;
    const Bytes content(size, 0x41);
    m.files.files[kFile] = content;
    ConfigRecord record;
    EXPECT_EQ(LoadConfig(record), LoadResult::kUnreadable) << size << " bytes";
    EXPECT_EQ(m.files.files[kFile], content);
    // Closed again after the short read.
    EXPECT_EQ(m.files.Log(),
              (std::vector<std::string>{"examine ZENTREL.CFG", "open ZENTREL.CFG", "read", "close"}));
  }
}

TEST(ConfigRecord, LoadThenSaveLeavesTheFileAsItWas) {
  ScriptedMachine m;
  m.files.files[kFile] = BusyFile();
  ConfigRecord record;
  ASSERT_EQ(LoadConfig(record), LoadResult::kLoaded);
  EXPECT_FALSE(SaveConfig(record));
  EXPECT_EQ(m.files.files[kFile], BusyFile());
}

// Of the 400 bytes only the first 290 make up the record. The 110 bytes of 0xEE behind them are
// not kept, so the saved file equals BusyFile.
TEST(ConfigRecord, ALongerFileIsReadForItsFirstRecordAndSavedAs290Bytes) {
  ScriptedMachine m;
  Bytes longer = BusyFile();
  longer.resize(400, 0xEE);
  m.files.files[kFile] = longer;
  ConfigRecord record;
  ASSERT_EQ(LoadConfig(record), LoadResult::kLoaded);
  EXPECT_FALSE(SaveConfig(record));
  EXPECT_EQ(m.files.files[kFile], BusyFile());
}

TEST(ConfigRecord, TimeFieldsLoseTheirThirdCharacterAndGetAColonBackWhenChanged) {
  ScriptedMachine m;
  Bytes file = DefaultFile();
  PutShort(file, 0, "12345");
  // The third character is dropped whatever it is: "1:2" loses its '2' and reads as "1:", just as
  // "12345" loses its '3' and reads as "1245".
  PutShort(file, 24, "1:2");
  m.files.files[kFile] = file;
  ConfigRecord record;
  ASSERT_EQ(LoadConfig(record), LoadResult::kLoaded);
  EXPECT_EQ(record.StartTime(1), "1245");
  EXPECT_EQ(record.EndTime(1), "1:");
  record.SetStartTime(1, "1245");  // set, if only to the value it was loaded as
  EXPECT_FALSE(SaveConfig(record));
  const Bytes& saved = m.files.files[kFile];
  EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 6), (Bytes{5, '1', '2', ':', '4', '5'}));
  // End time 1 was never set, so its six bytes return unchanged, although "1:" alone could not
  // tell what the third character had been.
  EXPECT_EQ(Bytes(saved.begin() + 24, saved.begin() + 30), Bytes(file.begin() + 24, file.begin() + 30));
}

// Whatever a time field held, it goes back as it was while its value is not changed.
TEST(ConfigRecord, UnchangedTimeFieldsKeepEveryByte) {
  struct Case {
    const char* name;
    Bytes field;  // length byte and five bytes
  };
  const Case cases[] = {
      {"empty", {0, 'x', 'y', 'z', 'w', 'v'}},
      {"five digits", {5, '1', '2', '3', '4', '5'}},
      {"length 9", {9, '0', '9', ':', '1', '5'}},
      {"lone colon", {1, ':', 0, 0, 0, 0}},
      {"two characters", {2, '1', '2', 0, 0, 0}},
      {"not digits", {5, '-', '.', ':', 0xFF, 0x07}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMachine m;
    Bytes file = DefaultFile();
    // The same odd bytes go into all eight fields, so start and end times are both covered.
    for (std::size_t field = 0; field < 8; ++field) std::copy(c.field.begin(), c.field.end(), file.begin() + field * 6);
    m.files.files[kFile] = file;
    ConfigRecord record;
    ASSERT_EQ(LoadConfig(record), LoadResult::kLoaded);
    // Changes something outside the time fields, so the save has new data to write while the times
    // must still come back untouched. The time-out is the byte at 135.
    record.SetTimeout(9);
    EXPECT_FALSE(SaveConfig(record));
    file[135] = 9;
    EXPECT_EQ(m.files.files[kFile], file);
  }
}

TEST(ConfigRecord, ShortTimeValuesGetTheColonBehind) {
  struct Case {
    std::string in_memory;
    std::string on_disk;
  };
  // The colon goes behind the first two characters, or behind whatever there is when the value is
  // shorter: "123" becomes "12:3" and "" becomes ":".
  const Case cases[] = {{"", ":"}, {"1", "1:"}, {"12", "12:"}, {"123", "12:3"}, {"1234", "12:34"}};
  for (const Case& c : cases) {
    ScriptedMachine m;
    ConfigRecord record;
    record.SetStartTime(2, c.in_memory);
    EXPECT_FALSE(SaveConfig(record));
    const Bytes& saved = m.files.files[kFile];
    // Start time 2 has its length byte at 6 and its text from 7, so the length read from the file
    // decides how much is compared.
    EXPECT_EQ(std::string(saved.begin() + 7, saved.begin() + 7 + saved[6]), c.on_disk)
        << "\"" << c.in_memory << "\"";
  }
}

// A length byte larger than its field must be cut when read, or the value would run into the next
// field. The room is 5 characters for a time, 35 for the sysop name, 40 for the user files path
// and 12 for the mailer, so even 13 is one too many. Saving must still put the original length
// bytes back.
TEST(ConfigRecord, OverlongLengthBytesStayInsideTheirFields) {
  ScriptedMachine m;
  Bytes file = BusyFile();
  PutShort(file, 18, "09:15");
  file[18] = 200;  // start time 4
  file[48] = 255;  // sysop name
  file[138] = 99;  // user files path
  file[261] = 13;  // mailer path
  m.files.files[kFile] = file;
  ConfigRecord record;
  ASSERT_EQ(LoadConfig(record), LoadResult::kLoaded);

  EXPECT_EQ(record.StartTime(4), "0915");
  EXPECT_EQ(record.SysopName(), std::string(file.begin() + 49, file.begin() + 84));
  EXPECT_EQ(record.UserFilesPath(), std::string(file.begin() + 139, file.begin() + 179));
  EXPECT_EQ(record.MailerPath(), std::string(file.begin() + 262, file.begin() + 274));

  EXPECT_FALSE(SaveConfig(record));
  EXPECT_EQ(m.files.files[kFile], file);
}

TEST(ConfigRecord, ValuesAreCutToTheirFieldsAndWordsAreLittleEndian) {
  ScriptedMachine m;
  ConfigRecord record;
  // Twenty characters for a field of twelve: "C:\FRONTDOOR" is exactly what fits.
  record.SetMailerPath("C:\\FRONTDOOR\\FD.EXE");
  record.SetErrorlevel(0, 0x1234);
  record.SetErrorlevel(7, 300);
  record.SetLocalErrorlevel(0xBEEF);
  record.SetStartTime(3, "123456789");
  record.SetGroup(4, 9);
  record.SetShowLogo(1);
  EXPECT_EQ(record.MailerPath(), "C:\\FRONTDOOR");
  EXPECT_EQ(record.Errorlevel(0), 0x1234);
  // Times are numbered 1 to 4 and errorlevels 0 to 7. Reading outside those ranges gives an empty
  // string or 0.
  EXPECT_EQ(record.StartTime(5), "");
  EXPECT_EQ(record.Errorlevel(8), 0);
  record.SetStartTime(0, "9999");  // no such slot: nothing changes
  // Without a range check this would write at 274 - 2 = 272, inside the mailer path; the
  // comparison of the whole file would show it.
  record.SetErrorlevel(-1, 1);

  EXPECT_FALSE(SaveConfig(record));
  Bytes expected = DefaultFile();
  PutShort(expected, 261, "C:\\FRONTDOOR");
  expected[274] = 0x34;
  expected[275] = 0x12;
  // 300 is 0x012C, so the low byte 0x2C comes first and 0x01 follows.
  expected[288] = 300 & 0xFF;
  expected[289] = 300 >> 8;
  expected[136] = 0xEF;
  expected[137] = 0xBE;
  PutShort(expected, 12, "12:34");
  expected[133] = 9;
  expected[118] = 1;
  EXPECT_EQ(m.files.files[kFile], expected);
}

TEST(ConfigRecord, FailuresWhileSavingAreAnsweredAndKeepTheOldFile) {
  struct Case {
    Op op;
    int error;
    std::string operation;
  };
  const Case cases[] = {{Op::kCreate, 5, "creating ZENTREL.CFG"},
                        {Op::kWrite, 28, "writing ZENTREL.CFG"},
                        {Op::kClose, 122, "closing ZENTREL.CFG"}};
  for (const Case& c : cases) {
    ScriptedMachine m;
    m.files.files[kFile] = BusyFile();
    // The record holds the defaults while the file holds BusyFile, so any part of a failed save
    // that reached the file would show in the last check.
    ConfigRecord record;
    m.files.FailNext(c.op, c.error);
    const SaveFailure failed = SaveConfig(record);
    EXPECT_TRUE(failed);
    EXPECT_EQ(failed.error, c.error);
    EXPECT_EQ(failed.operation, c.operation);
    EXPECT_EQ(m.platform.ConsoleText(), "");  // the caller reports it
    EXPECT_EQ(m.files.files[kFile], BusyFile());
  }
}

TEST(ConfigRecord, SavingOverAReadOnlyFileFailsAtCreating) {
  ScriptedMachine m;
  m.files.files[kFile] = BusyFile();
  m.files.read_only.insert(kFile);
  ConfigRecord record;
  // The load succeeds although the file is read-only; the refusal only comes when the save tries
  // to create it.
  ASSERT_EQ(LoadConfig(record), LoadResult::kLoaded);
  const SaveFailure failed = SaveConfig(record);
  EXPECT_EQ(failed.error, EACCES);
  EXPECT_EQ(failed.operation, "creating ZENTREL.CFG");
  EXPECT_EQ(m.files.files[kFile], BusyFile());
}

TEST(ConfigRecord, SavingLeavesTheRecordAsItWasSoASecondSaveWritesTheSameBytes) {
  ScriptedMachine m;
  m.files.files[kFile] = BusyFile();
  ConfigRecord record;
  ASSERT_EQ(LoadConfig(record), LoadResult::kLoaded);
  // A copy taken before saving. If the save put colons or original field bytes into the record
  // itself, the data would differ and the second save would start from something else.
  const ConfigRecord::Bytes in_memory = record.Data();
  EXPECT_FALSE(SaveConfig(record));
  EXPECT_EQ(record.Data(), in_memory);
  EXPECT_EQ(record.StartTime(1), "1245");
  EXPECT_FALSE(SaveConfig(record));
  EXPECT_EQ(m.files.files[kFile], BusyFile());
}

TEST(ConfigRecord, ChangesOnDiskAfterLoadingAreSeen) {
  struct Case {
    const char* name;
    bool had_file;
    void (*change)(MemoryFileSystem&);
    bool changed;
  };
  // A readable file is judged by its content, so rewriting the same bytes is no change. A byte
  // added behind the record does count, and so does a file appearing where none was at load time.
  const Case cases[] = {
      {"nothing", true, [](MemoryFileSystem&) {}, false},
      {"rewritten with the same bytes", true, [](MemoryFileSystem& f) { f.files[kFile] = BusyFile(); }, false},
      {"a byte of the record", true, [](MemoryFileSystem& f) { f.files[kFile][200] ^= 1; }, true},
      {"longer", true, [](MemoryFileSystem& f) { f.files[kFile].push_back(0); }, true},
      {"removed", true, [](MemoryFileSystem& f) { f.files.erase(kFile); }, true},
      {"made a pipe", true, [](MemoryFileSystem& f) { f.special[kFile] = FileSystem::Kind::kOther; }, true},
      {"still none", false, [](MemoryFileSystem&) {}, false},
      {"made", false, [](MemoryFileSystem& f) { f.files[kFile] = BusyFile(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMachine m;
    if (c.had_file) m.files.files[kFile] = BusyFile();
    ConfigRecord record;
    LoadedFile loaded;
    LoadConfig(record, &loaded);
    c.change(m.files);
    EXPECT_EQ(ChangedOnDisk(loaded), c.changed);
  }
}

// The file stays unreadable throughout, so its bytes can be compared neither at loading nor later.
// The changed byte has to be noticed without opening the file for its content.
TEST(ConfigRecord, AFileThatCouldNotBeReadIsComparedByItsStamp) {
  ScriptedMachine m;
  m.files.files[kFile] = BusyFile();
  m.files.unreadable.insert(kFile);
  ConfigRecord record;
  LoadedFile loaded;
  ASSERT_EQ(LoadConfig(record, &loaded), LoadResult::kCannotRead);
  EXPECT_FALSE(ChangedOnDisk(loaded));
  m.files.files[kFile][0] ^= 1;
  EXPECT_TRUE(ChangedOnDisk(loaded));
}

TEST(ConfigRecord, TheLockIsTakenOnTheFileAndFoundHeldElsewhere) {
  ScriptedMachine m;
  EXPECT_EQ(LockConfig(), FileSystem::LockState::kHeld);
  EXPECT_TRUE(m.files.Locked());
  m.files.locked_elsewhere.insert(kFile);
  EXPECT_EQ(LockConfig(), FileSystem::LockState::kHeldElsewhere);
  // A refused attempt must not leave the lock from the first call counted as held.
  EXPECT_FALSE(m.files.Locked());
}

TEST(ConfigRecord, FailingToReadOrCloseAfterOpeningIsFatalAndTheFileIsKept) {
  struct Case {
    Op op;
    int error;
    const char* report;
  };
  // A failing disk is not a corrupt file: the report gives the error, not "delete it".
  const Case cases[] = {
      {Op::kRead, EIO, "Runtime error 5 at reading ZENTREL.CFG.\nInput/output error.\n"},
      {Op::kClose, ENXIO, "Runtime error 6 at closing ZENTREL.CFG.\nNo such device or address.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    ScriptedMachine m;
    m.files.files[kFile] = BusyFile();
    m.files.FailNext(c.op, c.error);
    ConfigRecord record;
    // LoadConfig takes a second, defaulted argument and returns a result, so it does not match the
    // function pointer; a lambda without captures does.
    auto load = [](ConfigRecord& r) { LoadConfig(r); };
    // The program ends with the error number as its status, unlike a failed open, which LoadConfig
    // reports to its caller.
    EXPECT_EQ(ExitStatusOf(load, record), c.error);
    EXPECT_EQ(m.platform.ConsoleText(), c.report);
    EXPECT_EQ(m.files.files[kFile], BusyFile());
  }
}

}  // namespace
}  // namespace zentrel
