#include "app/directories_dialog.h"

#include <cstdint>
#include <string>

#include "app/field_rules.h"
#include "forms/form.h"
#include "forms/hot_key_item.h"
#include "forms/string_field.h"
#include "input/key_code.h"
#include "screen/box.h"
#include "screen/screen_writer.h"

namespace zentrel {

namespace {

constexpr uint8_t kPanelAttr = 79;    // white on red
constexpr uint8_t kKeyHelpAttr = 30;  // yellow on blue

constexpr int kFieldColumn = 35;
constexpr int kFieldWidth = 40;
constexpr int kHelpColumn = 25;
constexpr int kHelpRow = 25;

// The first key typed replaces the old path; no move-on when the field is full.
constexpr uint8_t kPathOptions = 8;

void DrawPanel() {
  // The fields' help texts go on this row, over its colours.
  Screen().FillRect(1, 25, 80, 25, kKeyHelpAttr, ' ');
  FilledBox(5, 8, 77, 18, kPanelAttr, kFrameSingle);
  Screen().WriteAt(31, 8, kPanelAttr, " Directories/Path ");
  Screen().WriteAt(16, 18, kPanelAttr, " Press ENTER to Save, ESC to Quit, Arrow keys to move ");
}

// A path field: shown and typed in upper case.
void SetUpPath(StringField& field, const std::string& label, const std::string& path,
               const std::string& help) {
  field.SetLabel(label);
  field.SetValue(path);
  field.SetCase(kPathCase);
  field.SetCaseWhileEditing(1);
  field.SetOptions(kPathOptions);
  field.SetHelp(kHelpColumn, kHelpRow, help);
}

}  // namespace

void DirectoriesDialog(ConfigRecord& record) {
  DrawPanel();

  StringField user_files(kFieldColumn, 10, kFieldWidth);
  SetUpPath(user_files, "USERS.BBS/USERSXI.BBS Path", record.UserFilesPath(),
            "Drive/Path of RA Userfiles");
  StringField text_files(kFieldColumn, 12, kFieldWidth);
  SetUpPath(text_files, "RA TextFile Path", record.TextFilesPath(), "Drive/Path of RA textfiles");
  StringField log_file(kFieldColumn, 14, kFieldWidth);
  SetUpPath(log_file, "RA logfile path/filename", record.LogFile(),
            "RA Logfile name [Path optional]");
  // The field takes 40 characters; the record keeps the first 12 (kMailerCapacity).
  StringField mailer(kFieldColumn, 16, kFieldWidth);
  SetUpPath(mailer, "Full Path/Name of mailer", record.MailerPath(),
            "Mailer EXE name, eg C:\\BT\\BT.EXE");

  HotKeyItem keys;
  keys.SetKeys(kKeyDown, kKeyUp, kKeyEnter, kKeyEsc);

  Form form;
  form.Add(keys);
  form.Add(user_files);
  form.Add(text_files);
  form.Add(log_file);
  form.Add(mailer);

  if (form.Run() != kFormFinish) return;
  record.SetLogFile(log_file.Value());
  record.SetUserFilesPath(user_files.Value());
  record.SetTextFilesPath(text_files.Value());
  record.SetMailerPath(mailer.Value());
}

}  // namespace zentrel
