#include "app/setup_program.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "app/program_fixture.h"
#include "platform/machine/run_time_error.h"

namespace zentrel {
namespace {

using test::DefaultFileBytes;
using test::ProgramTest;

// Rows of the main menu on a 25-row screen: the window spans rows 7 to 17, its title bar
// rows 7 to 9, entry n on row 9 + n; its close square at column 29 of row 7.
constexpr int kMenuEntryRow = 9;
constexpr int kMenuTextColumn = 29;

uint8_t MenuAttr(const ScriptedHost::Frame& f, int entry) {
  return f.cells[static_cast<std::size_t>((kMenuEntryRow + entry - 1) * 80 + kMenuTextColumn - 1)].attr;
}

class SetupProgramTest : public ProgramTest {
 protected:
  static void EditThenQuit(test::ScriptedMachine& mm);
};

TEST_F(SetupProgramTest, SaveWithoutAFileWritesTheDefaultsAndSaysGoodbye) {
  m.Key(kKeyEnter);  // credit box
  m.Key('Q');
  m.Key(kKeyF10);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(), DefaultFileBytes());
  EXPECT_EQ(m.Text(1, 1, 15), "Exit from Setup");
  EXPECT_EQ(m.Text(2), std::string(80, ' '));
  EXPECT_EQ(m.platform.ConsoleText(), "Exit from Setup\n\n");
}

// A script that stops before the program does: one failure, at this test's file and line,
// that shows the screen as the glyphs a reader sees (the desktop's ▒), not code page bytes.
TEST_F(SetupProgramTest, AScriptThatRunsOutFailsAtTheTestShowingTheScreen) {
  m.Key(kKeyEnter);  // credit box; then the menu waits for a key
  ::testing::TestPartResultArray failures;
  int status = 0;
  {
    ::testing::ScopedFakeTestPartResultReporter intercept(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    status = Run();
  }
  EXPECT_EQ(status, -1);
  ASSERT_EQ(failures.size(), 1);
  const ::testing::TestPartResult& failure = failures.GetTestPartResult(0);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  EXPECT_STREQ(failure.file_name(), test->file());
  EXPECT_EQ(failure.line_number(), test->line());
  const std::string message = failure.message();
  EXPECT_NE(message.find("the script has no more"), std::string::npos) << message;
  EXPECT_NE(message.find("Setup Menu"), std::string::npos) << message;
  EXPECT_NE(message.find("\u2592\u2592\u2592"), std::string::npos) << message;  // ▒▒▒
  EXPECT_EQ(message.find('\xB1'), std::string::npos) << "a code page 437 byte";
}

// One edit to lose: the BBS specifics' first box ("Ask for Voice Phone") checked and kept.
void CheckVoicePhone(test::ScriptedMachine& mm) {
  mm.Key('B');
  mm.Key(' ');
  mm.Key(kKeyF10);
}

// A machine that shows the credit box, makes that one edit and asks to quit: the exit
// prompt comes next.
void SetupProgramTest::EditThenQuit(test::ScriptedMachine& mm) {
  Prepare(mm);
  mm.Key(kKeyEnter);
  CheckVoicePhone(mm);
  mm.Key('Q');
}

// A way of answering the exit prompt, named for the trace.
struct Answer {
  const char* name;
  void (*answer)(test::ScriptedMachine&);
};

TEST_F(SetupProgramTest, EveryWayOutWithoutSavingCreatesNoFile) {
  const Answer cases[] = {
      {"second button by hot key", [](test::ScriptedMachine& mm) { mm.Key('e'); }},
      {"second button by Tab and Enter",
       [](test::ScriptedMachine& mm) {
         mm.Key(kKeyTab);
         mm.Key(kKeyEnter);
       }},
      {"Esc", [](test::ScriptedMachine& mm) { mm.Key(kKeyEsc); }},
      // The prompt spans columns 19 to 59 and rows 9 to 15: its close square is at (22, 9).
      {"close icon", [](test::ScriptedMachine& mm) { mm.Click(22, 9); }},
  };
  for (const Answer& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedMachine mm;
    mm.gap_ms = 200;
    StartToolkit();
    ConfigRecord r;
    mm.Key(kKeyEnter);
    mm.Key('Q');
    c.answer(mm);
    EXPECT_EQ(RunOn(mm, r), 0);
    EXPECT_FALSE(mm.files.Exists("ZENTREL.CFG"));
    EXPECT_EQ(mm.platform.ConsoleText(), "Exit from Setup\n\n");
  }
}


std::vector<uint8_t> DefaultsWithVoicePhone() {
  std::vector<uint8_t> bytes = DefaultFileBytes();
  bytes[115] = 1;
  return bytes;
}

TEST_F(SetupProgramTest, WithChangesEscAndTheCloseSquareGoBackToTheMenuWithTheEdits) {
  const Answer cases[] = {
      {"Esc", [](test::ScriptedMachine& mm) { mm.Key(kKeyEsc); }},
      {"close square", [](test::ScriptedMachine& mm) { mm.Click(22, 9); }},
  };
  for (const Answer& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedMachine mm;
    ConfigRecord r;
    EditThenQuit(mm);
    c.answer(mm);
    mm.Key('Q');  // the menu again: the edit is still there to save
    mm.Key('S');
    EXPECT_EQ(RunOn(mm, r), 0);
    EXPECT_EQ(mm.files.files["ZENTREL.CFG"], DefaultsWithVoicePhone());
    // Between the two prompts the menu is back, with Quit setup highlighted.
    const auto& frames = mm.host.KeptFrames();
    auto prompt_shown = [](const ScriptedHost::Frame& f) {
      return RowOf(f, 9).find("Exiting Zentrel v2.51 Setup") != std::string::npos;
    };
    std::size_t at = 0;
    while (at < frames.size() && !prompt_shown(frames[at])) ++at;
    while (at < frames.size() && prompt_shown(frames[at])) ++at;
    auto menu_shown = [](const ScriptedHost::Frame& f) {
      return RowOf(f, 8).find("Zentrel v3.04 Setup Menu") != std::string::npos;
    };
    while (at < frames.size() && !menu_shown(frames[at]) && !prompt_shown(frames[at])) ++at;
    ASSERT_LT(at, frames.size());
    ASSERT_TRUE(menu_shown(frames[at])) << mm.Dump();
    EXPECT_EQ(MenuAttr(frames[at], 7), 0x4F);
  }
}

TEST_F(SetupProgramTest, WithChangesOnlyExitWithoutSaveLeavesWithoutSaving) {
  const Answer cases[] = {
      {"hot key E", [](test::ScriptedMachine& mm) { mm.Key('E'); }},
      {"hot key e", [](test::ScriptedMachine& mm) { mm.Key('e'); }},
      {"Tab and Enter",
       [](test::ScriptedMachine& mm) {
         mm.Key(kKeyTab);
         mm.Key(kKeyEnter);
       }},
  };
  for (const Answer& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedMachine mm;
    ConfigRecord r;
    EditThenQuit(mm);
    c.answer(mm);
    EXPECT_EQ(RunOn(mm, r), 0);
    EXPECT_FALSE(mm.files.Exists("ZENTREL.CFG"));
    EXPECT_EQ(mm.platform.ConsoleText(), "Exit from Setup\n\n");
  }
}

TEST_F(SetupProgramTest, WithChangesTheSaveKeysStillSave) {
  for (const uint16_t key : {uint16_t{kKeyF10}, uint16_t{kKeyCtrlS}, uint16_t{'S'}, uint16_t{'s'}}) {
    SCOPED_TRACE(key);
    test::ScriptedMachine mm;
    ConfigRecord r;
    EditThenQuit(mm);
    mm.Key(key);
    EXPECT_EQ(RunOn(mm, r), 0);
    EXPECT_EQ(mm.files.files["ZENTREL.CFG"], DefaultsWithVoicePhone());
  }
}

TEST_F(SetupProgramTest, LoadAndSaveKeepsTheFileByteForByte) {
  std::vector<uint8_t> bytes = DefaultFileBytes();
  for (std::size_t i = 49 + 12; i < 84; ++i) bytes[i] = static_cast<uint8_t>(i);  // behind the name
  bytes.resize(300, 0xAA);  // a longer file is cut to the record
  PutFile(bytes);
  m.Key(kKeyEnter);
  m.Key('Q');
  m.Key('S');
  EXPECT_EQ(Run(), 0);
  bytes.resize(290);
  EXPECT_EQ(FileBytes(), bytes);
}

TEST_F(SetupProgramTest, CorruptFileShowsTheErrorBoxFirstAndEndsWithStatusOne) {
  const std::vector<uint8_t> hundred(100, 'x');
  PutFile(hundred);
  m.Key('o');
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(FileBytes(), hundred);
  ASSERT_FALSE(m.host.KeptFrames().empty());
  // The box over the cleared screen, before any credit box: columns 19-60, rows 8-15.
  const auto* box = FrameWith(10, " ZENTREL.CFG corrupt! Please delete it. ", 20);
  ASSERT_NE(box, nullptr) << m.Dump();
  EXPECT_EQ(RowOf(*box, 11).substr(19, 26), "            Aborting Setup");
  EXPECT_EQ(RowOf(*box, 1), std::string(80, ' '));
  EXPECT_EQ(FrameWith(1, "Zentrel v3.04 Setup Program", 26), nullptr);
  // After the box the cleared screen is back.
  EXPECT_EQ(m.Text(9), std::string(80, ' '));
}

TEST_F(SetupProgramTest, CorruptFileBoxClosesOnEveryAnswer) {
  const std::vector<uint8_t> hundred(100, 'x');
  const uint16_t answers[] = {kKeyEnter, kKeyEsc, 'O'};
  for (uint16_t key : answers) {
    test::ScriptedMachine mm;
    StartToolkit();
    mm.files.files["ZENTREL.CFG"] = hundred;
    mm.Key(key);
    ConfigRecord r;
    EXPECT_EQ(RunOn(mm, r), 1) << key;
    EXPECT_EQ(mm.files.files["ZENTREL.CFG"], hundred);
  }
}

TEST_F(SetupProgramTest, MainMenuHighlightsTheLastEntryAndEscKeepsTheProgramGoing) {
  m.Key(kKeyEnter);
  m.Key(kKeyDown);  // entry 3
  m.Key(kKeyEsc);   // back out: the menu is drawn again with entry 2
  m.Key(kKeyDown);
  m.Key(kKeyDown);  // entry 4
  m.Key(kKeyEnter);  // the errorlevels dialog; the menu comes back on entry 4
  m.Key(kKeyEsc);    // out of the dialog
  m.Key('Q');
  m.Key(kKeyEsc);
  EXPECT_EQ(Run(), 0);
  const auto& frames = m.host.KeptFrames();
  const uint8_t highlight = 0x4F;  // white on red
  // Collect, for every frame that shows the menu, which entry is highlighted.
  std::vector<int> highlighted;
  for (const auto& f : frames) {
    if (RowOf(f, 8).find("Zentrel v3.04 Setup Menu") == std::string::npos) continue;
    for (int e = 2; e <= 7; ++e)
      if (MenuAttr(f, e) == highlight) {
        if (highlighted.empty() || highlighted.back() != e) highlighted.push_back(e);
      }
  }
  const std::vector<int> expected = {2, 3, 2, 3, 4};
  EXPECT_EQ(highlighted, expected);
}

TEST_F(SetupProgramTest, HotKeysOpenEntriesAtOnce) {
  m.Key(kKeyEnter);
  m.Key('e');  // errorlevels dialog at once
  m.Key(kKeyEsc);
  m.Key('q');
  m.Key(kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(FrameWith(4, " Errorlevels ", 44), nullptr);
}

TEST_F(SetupProgramTest, TheMenuCloseSquareActsLikeEsc) {
  m.Key(kKeyEnter);
  m.Click(29, 7);  // the close square of the menu's title bar
  m.Key('Q');
  m.Key(kKeyEsc);
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(m.files.Exists("ZENTREL.CFG"));
}

// A terminal may drop a release. The keys after the press still count, the first one no
// later than the double-click window after the press: the menu takes the press as a click on
// the entry under the pointer, as it would take a release there.
TEST_F(SetupProgramTest, APressWhoseReleaseNeverComesHoldsNoKeyBack) {
  for (const unsigned key_after_ms : {20u, 400u}) {
    SCOPED_TRACE("the key " + std::to_string(key_after_ms) + " ms after the press");
    test::ScriptedMachine mm;
    Prepare(mm);
    ConfigRecord r;
    mm.Key(kKeyEnter);  // the credit box
    const uint64_t pressed = mm.at_ms;
    mm.Mouse(kLeftButton, kMenuTextColumn + 2, kMenuEntryRow + 7);  // on " Quit setup "
    mm.at_ms = pressed + key_after_ms;
    mm.Key('E');  // the exit prompt's " Exit without Save "
    EXPECT_EQ(RunOn(mm, r), 0);
    EXPECT_EQ(mm.platform.ConsoleText(), "Exit from Setup\n\n");
    EXPECT_FALSE(mm.files.Exists("ZENTREL.CFG"));
    // The exit prompt was up within the window after the press, or at once after a later key.
    const uint64_t due = pressed + std::max<uint64_t>(key_after_ms, Platform::kLostReleaseMs) + 50;
    bool prompt_in_time = false;
    for (const auto& f : mm.host.KeptFrames())
      if (f.at_ms <= due && RowOf(f, 9).find("Exiting Zentrel") != std::string::npos) prompt_in_time = true;
    EXPECT_TRUE(prompt_in_time);
  }
}

TEST_F(SetupProgramTest, AHeldKeyThatBeepsStopsBeepingSoonAfterItIsLetGo) {
  // F1 beeps in the main menu, 100 ms a time; held, it repeats 30 times a second for 3 s.
  m.Key(kKeyEnter);  // credit box
  m.gap_ms = 33;
  for (int i = 0; i < 90; ++i) m.Key(kKeyF1);
  const uint64_t let_go = m.at_ms;
  m.gap_ms = 200;
  m.Wait(5000);
  m.Key('Q');
  m.Key('E');
  EXPECT_EQ(Run(), 0);
  int after = 0;
  for (const auto& tone : m.host.Tones())
    if (tone.hz > 0 && tone.at_ms >= let_go) ++after;
  // The keyboard buffer keeps 15 of a held key's repeats, as the PC's does: the beeps end
  // within about 1.5 s instead of going on for as long as the key was held.
  EXPECT_GE(after, 10);
  EXPECT_LE(after, 16);
  EXPECT_GT(m.platform.DroppedKeys(), 0u);
}

TEST_F(SetupProgramTest, ASaveThatFailsReportsTheErrorAndEndsWithItsNumber) {
  m.files.FailNext(MemoryFileSystem::Op::kWrite, 28);
  m.Key(kKeyEnter);
  m.Key('Q');
  m.Key(kKeyF10);
  EXPECT_EQ(Run(), 28);
  EXPECT_FALSE(m.files.Exists("ZENTREL.CFG"));
  EXPECT_EQ(m.platform.ConsoleText(),
            "Runtime error 28 at writing ZENTREL.CFG.\n" + RunTimeErrorExplanation(28) + "\n");
}

}  // namespace
}  // namespace zentrel
