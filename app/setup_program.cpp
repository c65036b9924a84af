#include "app/setup_program.h"

#include <cstdlib>
#include <string>

#include "app/bbs_setup_dialog.h"
#include "app/config_file_notices.h"
#include "app/directories_dialog.h"
#include "app/errorlevels_dialog.h"
#include "app/time_slots_dialog.h"
#include "forms/form_result.h"
#include "forms/form_style.h"
#include "platform/machine/platform.h"
#include "platform/machine/run_time_error.h"
#include "popups/message_box.h"
#include "popups/popup_menu.h"
#include "screen/colour_scheme.h"
#include "screen/display_info.h"
#include "screen/screen_writer.h"

namespace zentrel {

namespace {

constexpr uint8_t kShade = 177;          // the desktop's medium shade
constexpr uint8_t kDesktopAttr = 15;     // white on black
constexpr uint8_t kHeaderAttr = 79;      // white on red
constexpr uint8_t kHeaderTextAttr = 78;  // yellow on red

void ShowCorruptFileBox() {
  MessageBox box(kFrameSingle, " ERROR! ");
  box.AddLine("");
  box.AddLine(" ZENTREL.CFG corrupt! Please delete it. ");
  box.AddLine("            Aborting Setup");
  box.AddLine("");
  box.Show();
}

void ShowCreditBox() {
  Screen().ClearScreen(kDesktopAttr, kShade);
  MessageBox box(kFrameSingle, " ZENTREL v3.04 ");
  // Centred lines; the widest sets the box's width, its spaces keep it off the frame.
  box.AddLine("");
  box.AddLine("^Zentrel setup, version 3.04");
  box.AddLine("");
  box.AddLine("^Edits ZENTREL.CFG, the configuration file");
  box.AddLine("^  of the Zentrel door for RA bulletin boards:  ");
  box.AddLine("^time slots, paths, errorlevels and switches.");
  box.AddLine("");
  box.AddLine("^Changes are saved only when you quit.");
  box.AddLine("");
  box.SetButton(" ~E~nter ", 'E');
  box.Show();
}

// Repaints the whole screen, so it runs before each menu and wipes whatever panel the last dialog
// left behind.
void DrawMainScreen() {
  Screen().ClearScreen(kDesktopAttr, kShade);
  Screen().FillRect(1, 1, 80, 2, kHeaderAttr, ' ');
  Screen().WriteAt(26, 1, kHeaderAttr, "Zentrel v3.04 Setup Program");
  Screen().WriteAt(10, 2, kHeaderTextAttr,
                   "Time slots, RA paths, errorlevels and BBS switches of the door");
}

uint8_t RunMainMenu(uint8_t choice) {
  PopupMenu menu;
  menu.AppendItem("");
  menu.AppendItem(" ~Z~entrel Start / End ");
  menu.AppendItem(" ~D~irectories / path ");
  menu.AppendItem(" ~E~rrorlevels ");
  menu.AppendItem(" ~B~BS specifics ");
  menu.AppendItem("");
  menu.AppendItem(" ~Q~uit setup ");
  menu.SetCurrentItem(choice);
  menu.SetItemKey(kEntryTimeSlots, 'Z');
  menu.SetItemKey(kEntryDirectories, 'D');
  menu.SetItemKey(kEntryErrorlevels, 'E');
  menu.SetItemKey(kEntryBbsSetup, 'B');
  menu.SetItemKey(kEntryQuit, 'Q');
  menu.SetFrameAndTitle(kFrameTitleBar, " Zentrel v3.04 Setup Menu ");
  return menu.Run();  // destroying the menu restores the main screen
}

// The exit prompt's answers. " Exit without Save " has a code of its own, so that Esc and
// the close square (both escape) can mean "not yet" while there are edits to lose.
constexpr FormResult kExitWithoutSave = kFormOutcomeFirst;

enum class ExitAnswer { kSave, kLeave, kBackToMenu };

// With changes, only " Exit without Save " (its button or E) leaves without saving; Esc
// and the close square go back to the main menu. Without changes they leave, as nothing
// is lost.
ExitAnswer AskToSave(bool changed) {
  PromptBox prompt(kFrameSingle, " Exiting Zentrel v2.51 Setup ");
  prompt.AddLine("");
  prompt.AddLine("         Do you want to save changes? ");
  prompt.AddLine("");
  prompt.SetButton(1, " ~S~ave & Exit ", 'S', kFormFinish);
  prompt.SetButton(2, " ~E~xit without Save ", 'E', kExitWithoutSave);
  switch (prompt.Run()) {
    case kFormFinish:
      return ExitAnswer::kSave;
    case kExitWithoutSave:
      return ExitAnswer::kLeave;
    default:
      return changed ? ExitAnswer::kBackToMenu : ExitAnswer::kLeave;
  }
}

// The main menu and its dialogs, until the sysop picks Quit setup. The menu comes up at
// least once, on the entry last chosen.
void EditUntilQuit(ConfigRecord& record, uint8_t& main_choice) {
  do {
    DrawMainScreen();
    main_choice = RunMainMenu(main_choice);
    switch (main_choice) {
      case kEntryTimeSlots:
        TimeSlotsDialog(record);
        break;
      case kEntryDirectories:
        DirectoriesDialog(record);
        break;
      case kEntryErrorlevels:
        ErrorlevelsDialog(record);
        break;
      case kEntryBbsSetup:
        BbsSetupDialog(record);
        break;
      default:
        break;
    }
  } while (main_choice != kEntryQuit);
}

// The end of a normal run, saved or not.
[[noreturn]] void SayGoodbye() {
  Sys().ConsoleClear();
  if (const int error = Sys().ConsoleWrite("Exit from Setup\n\n"); error != 0)
    RunTimeError(error, "writing to the console");
  Sys().Exit(0);
}

}  // namespace

void RunSetupProgram(ConfigRecord& record) {
  uint8_t main_choice = kEntryTimeSlots;
  Sys().ConsoleClear();
  // On a monochrome display those four show alike (reversed and bright): there the buttons
  // take the monochrome menu's colours, so that the current one stands out as the menu's
  // current entry does, not reversed among reversed ones.
  if (Display().IsColour()) {
    Style().SetButtonColours(31, 30, 78, 79);
  } else {
    Style().SetButtonColours(112, 15, 15, 7);
  }
  Colours().SetWindowColours(31, 27, 30, 30);

  // Held before the file is read, so that what is loaded is what no other copy is saving.
  bool read_only = LockConfig() == FileSystem::LockState::kHeldElsewhere;
  LoadedFile loaded;
  if (LoadConfig(record, &loaded) == LoadResult::kUnreadable) {
    ShowCorruptFileBox();
    Sys().Exit(1);
  }

  ShowCreditBox();
  if (read_only && !AskToGoOnReadOnly()) SayGoodbye();
  ShowLoadWarning(loaded);

  // What the sysop has changed is what the record holds beyond what was loaded (or the
  // defaults, without a file).
  const ConfigRecord as_loaded = record;
  for (;;) {
    EditUntilQuit(record, main_choice);
    const bool changed = record.Data() != as_loaded.Data();
    ExitAnswer answer;
    while ((answer = AskToSave(changed)) == ExitAnswer::kSave) {
      if (read_only) {
        // The other copy may have ended meanwhile; its save is then a change on disk.
        if (LockConfig() == FileSystem::LockState::kHeldElsewhere) {
          ShowStillEditedElsewhere();
          continue;
        }
        read_only = false;
      }
      // The defaults over settings nobody has seen, or over another program's changes: only
      // when the sysop says so. Esc there is "not yet", as at the exit prompt.
      SaveAnswer go_on = SaveAnswer::kSave;
      if (SaveWouldReplaceUnreadFile(loaded)) go_on = AskToReplaceUnreadFile(loaded);
      if (go_on == SaveAnswer::kSave && ChangedOnDisk(loaded)) go_on = AskToSaveOverChanges();
      if (go_on == SaveAnswer::kNotYet && changed) answer = ExitAnswer::kBackToMenu;
      if (go_on != SaveAnswer::kSave) break;
      if (SaveFailure failed = SaveConfig(record)) RunTimeError(failed.error, failed.operation);
      break;
    }
    if (answer != ExitAnswer::kBackToMenu) break;
  }
  SayGoodbye();
}

}  // namespace zentrel
