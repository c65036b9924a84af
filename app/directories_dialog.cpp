/*
 * Lets the user edit the record's four paths on one panel. The panel is drawn first, then each
 * field is filled from the record and the form runs over them all. The record is written only
 * after the form finishes, through StoredPath.
 */
#include "app/directories_dialog.h"

#include <cstdint>
#include <string>

#include "app/field_rules.h"
#include "app/path_field.h"
#include "forms/form.h"
#include "forms/hot_key_item.h"
#include "input/key_code.h"
#include "screen/box.h"
#include "screen/screen_writer.h"

namespace zentrel {

namespace {

constexpr uint8_t kPanelAttr = 79;    // white on red
constexpr uint8_t kKeyHelpAttr = 30;  // yellow on blue

// A 40-character field starting here ends at column 74, inside the frame's right edge at 77.
constexpr int kFieldColumn = 35;

void DrawPanel() {
  // The fields' help texts go on this row, over its colours.
  Screen().FillRect(1, 25, 80, 25, kKeyHelpAttr, ' ');
  FilledBox(5, 8, 77, 18, kPanelAttr, kFrameSingle);
  Screen().WriteAt(31, 8, kPanelAttr, " Directories/Path ");
  Screen().WriteAt(16, 18, kPanelAttr, " Press ENTER to Save, ESC to Quit, Arrow keys to move ");
}

}  // namespace

void DirectoriesDialog(ConfigRecord& record) {
  // Nothing here takes the panel down again; EditUntilQuit redraws the main screen before the next
  // menu.
  DrawPanel();

  PathField user_files(kFieldColumn, 10, kPathWidth, "USERS.BBS/USERSXI.BBS Path", record.UserFilesPath(),
                       "Drive/Path of RA Userfiles");
  PathField text_files(kFieldColumn, 12, kPathWidth, "RA TextFile Path", record.TextFilesPath(),
                       "Drive/Path of RA textfiles");
  PathField log_file(kFieldColumn, 14, kPathWidth, "RA logfile path/filename", record.LogFile(),
                     "RA Logfile name [Path optional]");
  // As wide as the record holds it, so what it shows is what is saved.
  PathField mailer(kFieldColumn, 16, kMailerWidth, "Full Path/Name of mailer", record.MailerPath(),
                   "Mailer EXE name, eg C:\\BT\\BT.EXE");

  HotKeyItem keys;
  keys.SetKeys(kKeyDown, kKeyUp, kKeyEnter, kKeyEsc);

  // Declared after its items, so it is destroyed before them.
  Form form;
  form.Add(keys);
  form.Add(user_files);
  form.Add(text_files);
  form.Add(log_file);
  form.Add(mailer);

  if (form.Run() != kFormFinish) return;
  // Untouched paths are converted too: a loaded "c:\ra" becomes "C:\RA", which RunSetupProgram
  // then counts as a change.
  record.SetLogFile(StoredPath(log_file.Value()));
  record.SetUserFilesPath(StoredPath(user_files.Value()));
  record.SetTextFilesPath(StoredPath(text_files.Value()));
  record.SetMailerPath(StoredPath(mailer.Value()));
}

}  // namespace zentrel
