// The whole program on the scripted backend, with ZENTREL.CFG in the ways a sysop finds it:
// read-only, unreadable, not a file, in a directory that takes no new file, edited by
// another copy, changed on disk before the save; and a console that cannot be written.
#include "app/config_file_notices.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/program_fixture.h"
#include "platform/machine/run_time_error.h"

namespace zentrel {
namespace {

using test::DefaultFileBytes;
using test::ProgramTest;
using Kind = FileSystem::Kind;

constexpr char kFile[] = "ZENTREL.CFG";
constexpr int kLevelColumn = 55, kLevelRow = 6;  // the 38400 bps errorlevel in its dialog

// A record as a door keeps it, its 38400 bps errorlevel 42.
std::vector<uint8_t> DoorFile() {
  // The default level is 0, so 42 on the screen proves that the file was loaded and 0 that Setup
  // started from the defaults.
  std::vector<uint8_t> b = DefaultFileBytes();
  b[274] = 42;
  return b;
}

// The tests queue all keys first, then call Run, and afterwards search the frames that the host
// kept. A key too many or too few therefore shifts the later ones to the wrong dialog.
class FileNoticesTest : public ProgramTest {
 protected:
  // The index of the first frame kept by the machine that shows the text on one row and
  // next_line (when given) on the row below it, or -1.
  static int FrameIndexShowing(const test::ScriptedMachine& machine, const std::string& text,
                               const std::string& next_line = "") {
    // Frames are searched in the order they were shown, so comparing two results tells which text
    // came up first. The row check keeps next_line from being looked for below row 25.
    const auto& frames = machine.host.KeptFrames();
    for (std::size_t i = 0; i < frames.size(); ++i)
      for (int row = 1; row <= 25; ++row)
        if (RowOf(frames[i], row).find(text) != std::string::npos &&
            (next_line.empty() || (row < 25 && RowOf(frames[i], row + 1).find(next_line) != std::string::npos)))
          return static_cast<int>(i);
    return -1;
  }
  int FrameIndexShowing(const std::string& text) const { return FrameIndexShowing(m, text); }
  bool Showed(const std::string& text) const { return FrameIndexShowing(text) >= 0; }
  // The rows inside the frame of the first box titled " Warning! ", without the spaces and
  // shadow blocks at their ends; the button's row reads "OK".
  std::vector<std::string> WarningLines() const {
    const int at = FrameIndexShowing(" Warning! ");
    if (at < 0) return {};
    const auto& f = m.host.KeptFrames()[static_cast<std::size_t>(at)];
    // The upper left corner and the vertical side of a box in code page 437. The casts match them
    // to char, which may be signed.
    constexpr char kCorner = static_cast<char>(0xDA), kSide = static_cast<char>(0xB3);
    int title_row = 0;
    std::size_t left = 0;
    for (int row = 1; row <= 25 && !title_row; ++row) {
      const std::string r = RowOf(f, row);
      const auto t = r.find(" Warning! ");
      if (t == std::string::npos) continue;
      title_row = row;
      // Searches leftwards from the title for the nearest corner, so another box further left is
      // not taken for this one.
      left = r.rfind(kCorner, t);
    }
    std::vector<std::string> lines;
    for (int row = title_row + 1; row <= 25; ++row) {
      const std::string r = RowOf(f, row);
      // The box ends where its left column no longer holds a side, which is its bottom border.
      if (r[left] != kSide) break;
      std::string inside = r.substr(left + 1, r.find(kSide, left + 1) - left - 1);
      // Bytes from 0xDC up cover the block characters of the button's shadow. Blank rows become
      // empty strings and stay in the result.
      while (!inside.empty() && (inside.back() == ' ' || static_cast<uint8_t>(inside.back()) >= 0xDC))
        inside.pop_back();
      if (inside.find("OK") != std::string::npos) inside = "OK";
      lines.push_back(inside);
    }
    return lines;
  }
  // The sysop reads the warning, opens the errorlevels dialog, leaves it, and quits with
  // the answer given to the exit prompt.
  void LookAroundAndQuit(uint16_t answer) {
    // Works only when a warning comes up: without one, the second Enter would go to the menu. The
    // keys are merely queued here, so this is called before Run.
    m.Key(kKeyEnter);  // credit box
    m.Key(kKeyEnter);  // the warning
    m.Key('E');
    m.Key(kKeyEsc);
    m.Key('Q');
    m.Key(answer);
  }
  std::string LevelShown() const {
    // Columns count from 1 and string positions from 0, hence the minus one. Three characters are
    // taken, so level 42 reads "42 ".
    const auto* f = FrameWith(4, " Errorlevels ", 44);
    return f ? RowOf(*f, kLevelRow).substr(kLevelColumn - 1, 3) : "(no dialog)";
  }
};

// Calls LoadWarningLines directly, without a screen. An empty list means no warning; otherwise a
// blank line opens and closes the text.
TEST(LoadWarningLines, SayWhyTheFileCannotBeReadOrSaved) {
  struct Case {
    const char* name;
    LoadResult result;
    Kind kind;
    int read_error;
    int write_error;
    std::vector<std::string> lines;
  };
  // The read problem comes before the write problem, and each brings its consequence. For a pipe
  // or a directory, "not a regular file" explains both, so no separate line about writing follows.
  // Error numbers without wording of their own appear in brackets, such as ELOOP as 40.
  const Case cases[] = {
      {"all well", LoadResult::kLoaded, Kind::kRegular, 0, 0, {}},
      {"no file, a directory that takes one", LoadResult::kDefaults, Kind::kMissing, 0, 0, {}},
      {"read-only", LoadResult::kLoaded, Kind::kRegular, 0, EACCES,
       {"", " You may not write ZENTREL.CFG. ", " Changes cannot be saved. ", ""}},
      {"a read-only file system", LoadResult::kLoaded, Kind::kRegular, 0, EROFS,
       {"", " ZENTREL.CFG is on a read-only file system. ", " Changes cannot be saved. ", ""}},
      {"another failure", LoadResult::kLoaded, Kind::kRegular, 0, EIO,
       {"", " ZENTREL.CFG cannot be written (error 5). ", " Changes cannot be saved. ", ""}},
      {"no file, a directory we may not write", LoadResult::kDefaults, Kind::kMissing, 0, EACCES,
       {"", " You may not create ZENTREL.CFG in this directory. ", " Changes cannot be saved. ", ""}},
      {"no file, a read-only file system", LoadResult::kDefaults, Kind::kMissing, 0, EROFS,
       {"", " This directory is on a read-only file system. ", " Changes cannot be saved. ", ""}},
      {"unreadable but writable", LoadResult::kCannotRead, Kind::kRegular, EACCES, 0,
       {"", " You may not read ZENTREL.CFG. ", " Setup starts from the defaults. ", ""}},
      {"neither", LoadResult::kCannotRead, Kind::kRegular, EACCES, EACCES,
       {"", " You may not read ZENTREL.CFG. ", " Setup starts from the defaults. ",
        " You may not write ZENTREL.CFG. ", " Changes cannot be saved. ", ""}},
      {"a read error", LoadResult::kCannotRead, Kind::kUnknown, ELOOP, ELOOP,
       {"", " ZENTREL.CFG cannot be read (error 40). ", " Setup starts from the defaults. ",
        " ZENTREL.CFG cannot be written (error 40). ", " Changes cannot be saved. ", ""}},
      {"a pipe", LoadResult::kCannotRead, Kind::kOther, EINVAL, EINVAL,
       {"", " ZENTREL.CFG is not a regular file. ", " Setup starts from the defaults. ",
        " Changes cannot be saved. ", ""}},
      {"a directory", LoadResult::kCannotRead, Kind::kDirectory, EISDIR, EISDIR,
       {"", " ZENTREL.CFG is not a regular file. ", " Setup starts from the defaults. ",
        " Changes cannot be saved. ", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedFile loaded;
    loaded.result = c.result;
    loaded.facts.kind = c.kind;
    // The read error is kept in two places, in the result of loading and in the facts about the
    // file; both are set alike so that the case is consistent.
    loaded.facts.read_error = loaded.read_error = c.read_error;
    loaded.facts.write_error = c.write_error;
    EXPECT_EQ(LoadWarningLines(loaded), c.lines);
  }
}

// A link's target can be long enough to burst the box, so it is shortened while the name and the
// owner stay readable.
TEST(LoadWarningLines, NameAnotherUsersLinkItsOwnerAndItsTargetCutToFit) {
  const std::string longer(80, 'x');
  // The long target has 5 + 80 = 85 characters. It is cut after 5 + 26 = 31 and ends in dots,
  // which makes a line of 72 characters with its spaces.
  const std::pair<std::string, std::string> cases[] = {
      {"/etc/passwd", " ZENTREL.CFG is a link of mallory to /etc/passwd. "},
      {"/srv/" + longer, " ZENTREL.CFG is a link of mallory to /srv/" + longer.substr(0, 26) + "... "},
  };
  for (const auto& [target, first_line] : cases) {
    SCOPED_TRACE(target);
    LoadedFile loaded;
    loaded.result = LoadResult::kCannotRead;
    loaded.facts.kind = Kind::kForeignLink;
    loaded.facts.read_error = loaded.facts.write_error = loaded.read_error = EPERM;
    loaded.facts.link = "ZENTREL.CFG";
    loaded.facts.link_owner = "mallory";
    loaded.facts.link_target = target;
    EXPECT_EQ(LoadWarningLines(loaded),
              (std::vector<std::string>{"", first_line, " Setup follows only your links and those of the directory's owner. ",
                                        " Setup starts from the defaults. ", " Changes cannot be saved. ", ""}));
  }
}

// A file that can be read but not written is still shown with its own values; just the saving is
// in doubt.
TEST_F(FileNoticesTest, AReadOnlyFileIsShownAsItIsWithAWarningBeforeTheMenu) {
  PutFile(DoorFile());
  m.files.read_only.insert(kFile);
  LookAroundAndQuit('E');
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(WarningLines(), (std::vector<std::string>{"", " You may not write ZENTREL.CFG.",
                                                        " Changes cannot be saved.", "", "OK", ""}))
      << m.Dump();
  const int warning = FrameIndexShowing(" Warning! ");
  // A text that was not shown has index -1, so this comparison also fails if the warning is
  // missing.
  EXPECT_GT(warning, FrameIndexShowing(" ZENTREL v3.04 "));  // after the credit box
  EXPECT_LT(warning, FrameIndexShowing("Zentrel v3.04 Setup Menu"));
  EXPECT_EQ(LevelShown(), "42 ");
  EXPECT_EQ(FileBytes(), DoorFile());
}

// The warning does not block the Save choice. The attempt then fails with error 13, which becomes
// the exit status, and the old file stays.
TEST_F(FileNoticesTest, SavingAReadOnlyFileAnywayIsTheFatalReport) {
  PutFile(DoorFile());
  m.files.read_only.insert(kFile);
  LookAroundAndQuit('S');
  EXPECT_EQ(Run(), 13);
  EXPECT_EQ(m.host.ConsoleOutput(),
            "Runtime error 13 at creating ZENTREL.CFG.\n" + RunTimeErrorExplanation(13) + "\n");
  EXPECT_EQ(FileBytes(), DoorFile());
}

TEST_F(FileNoticesTest, EachWayTheFileCannotBeUsedIsSaidOnceAndTheFileLeftAlone) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas capture nothing; kFile is a constant
    // of the namespace.
    void (*set_up)(MemoryFileSystem&);
    const char* says;
    const char* level;  // as the errorlevels dialog shows it
  };
  const Case cases[] = {
      {"unreadable", [](MemoryFileSystem& f) { f.unreadable.insert(kFile); }, " You may not read ZENTREL.CFG. ",
       "0  "},
      {"a pipe", [](MemoryFileSystem& f) { f.special[kFile] = Kind::kOther; }, " ZENTREL.CFG is not a regular file. ",
       "0  "},
      {"no file, a directory we may not write",
       [](MemoryFileSystem& f) {
         f.files.erase(kFile);
         f.directory_read_only = true;
       },
       " You may not create ZENTREL.CFG in this directory. ", "0  "},
      {"read-only", [](MemoryFileSystem& f) { f.read_only.insert(kFile); }, " You may not write ZENTREL.CFG. ",
       "42 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh machine, so faults, keys and frames of one cannot leak into the next.
    test::ScriptedMachine mm;
    Prepare(mm);
    mm.files.files[kFile] = DoorFile();
    c.set_up(mm.files);
    // Copied after set_up, which may itself remove the file. Comparing the whole map at the end
    // also catches a file made under another name.
    const auto before = mm.files.files;
    mm.Key(kKeyEnter);
    mm.Key(kKeyEnter);
    mm.Key('E');
    mm.Key(kKeyEsc);
    mm.Key('Q');
    mm.Key('E');
    ConfigRecord r;
    EXPECT_EQ(RunOn(mm, r), 0);
    int boxes = 0;
    bool was_up = false;
    std::string level;
    // The message stays up over several frames, so what counts is a frame with it after one
    // without it. That tells a single box from one that closed and came back.
    for (const auto& f : mm.host.KeptFrames()) {
      bool up = false;
      for (int row = 1; row <= 25; ++row) {
        const std::string text = RowOf(f, row);
        up = up || text.find(c.says) != std::string::npos;
        // Position 43 is column 44, where the dialog's title starts; its 13 characters include the
        // spaces around the word.
        if (row == 4 && text.compare(43, 13, " Errorlevels ") == 0)
          level = RowOf(f, kLevelRow).substr(kLevelColumn - 1, 3);
      }
      if (up && !was_up) ++boxes;
      was_up = up;
    }
    EXPECT_EQ(boxes, 1) << mm.Dump();
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(mm.files.files, before);
  }
}

TEST_F(FileNoticesTest, AUsableFileBringsNoWarning) {
  PutFile(DoorFile());
  // One Enter for the credit box, then straight to the menu. A warning would take the Q, and the
  // run would not end as expected.
  m.Key(kKeyEnter);
  m.Key('Q');
  m.Key('S');
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(Showed(" Warning! "));
  EXPECT_EQ(FileBytes(), DoorFile());
  // The lock was taken for the session and is still held when Run returns.
  EXPECT_TRUE(m.files.Locked());
}

// --- Another copy of the program on the same file ---

TEST_F(FileNoticesTest, ASecondCopyCanQuitAtOnce) {
  PutFile(DoorFile());
  // The lock belongs to another copy, so a prompt comes after the credit box, before any menu.
  m.files.locked_elsewhere.insert(kFile);
  m.Key(kKeyEnter);
  m.Key('Q');  // the prompt's Quit
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(Showed(" ZENTREL.CFG is being edited elsewhere. "));
  EXPECT_FALSE(Showed("Zentrel v3.04 Setup Menu"));
  // Leaving at the prompt is an ordinary exit: status 0 and the usual last line.
  EXPECT_EQ(m.host.ConsoleOutput(), "Exit from Setup\n\n");
  EXPECT_EQ(FileBytes(), DoorFile());
}

// Read only still lets the sysop edit on the screen. The lock is tried again at the save, and as
// it is still held, the edit is dropped on exit.
TEST_F(FileNoticesTest, ASecondCopyReadOnlySavesNothingWhileTheFirstRuns) {
  PutFile(DoorFile());
  m.files.locked_elsewhere.insert(kFile);
  m.Key(kKeyEnter);
  m.Key('R');  // read only
  m.Key('E');
  m.Type("7");
  m.Key(kKeyEnter);
  m.Key('Q');
  m.Key('S');        // still held: said so, and back to the exit prompt
  m.Key(kKeyEnter);  // the message
  m.Key('E');        // exit without saving
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(Showed(" ZENTREL.CFG is still being edited elsewhere. "));
  EXPECT_EQ(FileBytes(), DoorFile());
  EXPECT_EQ(m.host.ConsoleOutput(), "Exit from Setup\n\n");
}

// Read only is not final: if the other copy has ended by the time of the save, the lock can be
// taken and the edit is written.
TEST_F(FileNoticesTest, ASecondCopySavesOnceTheFirstHasEnded) {
  PutFile(DoorFile());
  m.files.locked_elsewhere.insert(kFile);
  m.Key(kKeyEnter);
  m.Key('R');
  m.Key('E');
  m.Type("7");
  m.Key(kKeyEnter);
  m.Key('Q');
  // The action is set for the present point of the key script, after Q and before S, so the lock
  // is gone when the save tries for it.
  m.host.ActionAt(m.at_ms, [this] { m.files.locked_elsewhere.clear(); });  // the first copy quits
  m.Key('S');
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(Showed(" ZENTREL.CFG is still being edited elsewhere. "));
  std::vector<uint8_t> expected = DoorFile();
  expected[274] = 7;
  EXPECT_EQ(FileBytes(), expected);
  // Saving took the lock that loading could not get.
  EXPECT_TRUE(m.files.Locked());
}

// --- The file changed on disk between loading and saving ---

TEST_F(FileNoticesTest, AFileChangedOnDiskIsNotOverwrittenUnlessTheSysopSaysSo) {
  struct Case {
    const char* name;
    std::vector<uint16_t> answer;
    bool overwritten;
  };
  // Esc is "not yet": the menu comes back with the edit, and a second try can save it.
  const Case cases[] = {{"Overwrite", {'O'}, true},
                        {"F10", {kKeyF10}, true},
                        {"Exit without Save", {'E'}, false},
                        {"Esc, then Overwrite", {kKeyEsc, 'Q', 'S', 'O'}, true}};
  // The other program changes a different level than the sysop does, so the final bytes show whose
  // version won; the two are not merged.
  std::vector<uint8_t> theirs = DoorFile();
  theirs[276] = 99;  // the 19200 bps level, set by another program
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedMachine mm;
    Prepare(mm);
    mm.files.files[kFile] = DoorFile();
    mm.Key(kKeyEnter);
    mm.Key('E');
    mm.Type("7");
    mm.Key(kKeyEnter);
    // Set between the edit and the quit, so the file changes after Setup loaded it and before it
    // saves.
    mm.host.ActionAt(mm.at_ms, [&mm, &theirs] { mm.files.files[kFile] = theirs; });
    mm.Key('Q');
    mm.Key('S');
    for (const uint16_t key : c.answer) mm.Key(key);
    ConfigRecord r;
    EXPECT_EQ(RunOn(mm, r), 0);
    EXPECT_GE(FrameIndexShowing(mm, " ZENTREL.CFG was changed on disk after Setup loaded it. "), 0);
    // Overwriting writes the record as loaded plus the edit: 7 at offset 274, and the 99 at 276 is
    // lost.
    std::vector<uint8_t> ours = DoorFile();
    ours[274] = 7;
    EXPECT_EQ(mm.files.files[kFile], c.overwritten ? ours : theirs);
    EXPECT_EQ(mm.host.ConsoleOutput(), "Exit from Setup\n\n");
  }
}

// The file could not be read, so its contents cannot be compared or kept. Saving therefore asks
// first, even though writing is allowed.
TEST_F(FileNoticesTest, AFileThatCouldNotBeReadIsReplacedOnlyWhenTheSysopSaysSo) {
  struct Case {
    const char* name;
    std::vector<uint16_t> answer;
    bool replaced;
  };
  // F10 counts as agreement. Esc returns to the menu with the edit kept, so the same question
  // comes again at the next save.
  const Case cases[] = {{"Replace", {'R'}, true},
                        {"F10", {kKeyF10}, true},
                        {"Exit without Save", {'E'}, false},
                        {"Esc, then Replace", {kKeyEsc, 'Q', 'S', 'R'}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedMachine mm;
    Prepare(mm);
    mm.files.files[kFile] = DoorFile();
    mm.files.unreadable.insert(kFile);  // mode 0200: written, never read
    mm.Key(kKeyEnter);
    mm.Key(kKeyEnter);  // the warning
    mm.Key('E');
    mm.Type("7");
    mm.Key(kKeyEnter);
    mm.Key('Q');
    mm.Key('S');
    for (const uint16_t key : c.answer) mm.Key(key);
    ConfigRecord r;
    EXPECT_EQ(RunOn(mm, r), 0);
    // Both lines must stand one below the other in one frame; the first alone also appears in the
    // warning at the start.
    EXPECT_GE(FrameIndexShowing(mm, " You may not read ZENTREL.CFG. ",
                                " Saving replaces all of its settings with those shown here. "),
              0)
        << mm.Dump();
    // Nothing was loaded, so a replaced file consists of the defaults and the one edit.
    std::vector<uint8_t> defaults_and_ours = DefaultFileBytes();
    defaults_and_ours[274] = 7;
    EXPECT_EQ(mm.files.files[kFile], c.replaced ? defaults_and_ours : DoorFile());
    EXPECT_EQ(mm.host.ConsoleOutput(), "Exit from Setup\n\n");
  }
}

// There is no file at the start; it appears after the credit box. The save must notice this as
// well, or it would overwrite settings the sysop has not seen.
TEST_F(FileNoticesTest, AFileMadeMeanwhileCountsAsAChange) {
  m.Key(kKeyEnter);
  m.host.ActionAt(m.at_ms, [this] { m.files.files[kFile] = DoorFile(); });
  m.Key('Q');
  m.Key('S');
  m.Key('E');
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(Showed(" ZENTREL.CFG was changed on disk after Setup loaded it. "));
  EXPECT_EQ(FileBytes(), DoorFile());
}

// --- The console ---

TEST_F(FileNoticesTest, AFailedWriteOfTheLastLineIsTheFatalReportWithItsNumber) {
  // The failure hits the one write of the closing line. The report that follows still reaches the
  // console, and the error number becomes the exit status.
  m.host.FailConsoleWrite(EIO);
  m.Key(kKeyEnter);
  m.Key('Q');
  m.Key('E');
  EXPECT_EQ(Run(), EIO);
  EXPECT_EQ(m.host.ConsoleOutput(), "Runtime error 5 at writing to the console.\nInput/output error.\n");
}

}  // namespace
}  // namespace zentrel
