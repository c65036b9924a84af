#include "app/bbs_setup_dialog.h"

#include <cstdint>

#include "app/bbs_number_field.h"
#include "app/field_rules.h"
#include "forms/check_box_list.h"
#include "forms/form.h"
#include "forms/hot_key_item.h"
#include "screen/box.h"
#include "screen/screen_writer.h"

namespace zentrel {

namespace {

constexpr uint8_t kPanelAttr = 79;    // white on red
constexpr uint8_t kKeyHelpAttr = 30;  // yellow on blue
constexpr int kFieldColumn = 45;

void DrawPanel() {
  Screen().FillRect(1, 25, 80, 25, kKeyHelpAttr, ' ');
  Screen().WriteAt(10, 25, kKeyHelpAttr,
                   "SPACE to toggle, TAB to switch fields, F10 to Save, ESC to quit");
  FilledBox(18, 7, 61, 17, kPanelAttr, kFrameSingle);
  Screen().WriteAt(33, 7, kPanelAttr, " BBS Setup ");
}

}  // namespace

void BbsSetupDialog(ConfigRecord& record) {
  DrawPanel();

  // The list shows LOGO.ASC before the FrontDoor switch; the record keeps them the other
  // way round.
  CheckBoxList switches(20, 8, 40, 6, "");
  switches.AddBox("Ask for Voice Phone", 0, record.AskVoicePhone() != 0);
  switches.AddBox("Ask for Birth Date", 0, record.AskBirthDate() != 0);
  switches.AddBox("Show LOGO.ASC", 0, record.ShowLogo() != 0);
  switches.AddBox("Log activity in FrontDoor(tm) format", 0, record.FrontDoorLog() != 0);

  // No range: what the fields take is stored, cut to the width of the record's field; a
  // changed value must fit the field's digits.
  BbsNumberField port(kFieldColumn, 13, kFossilPortDigits, "FOSSIL Port", record.FossilPort());
  BbsNumberField timeout(kFieldColumn, 14, kTimeoutDigits, "Timeout in minutes", record.Timeout());
  BbsNumberField local_level(kFieldColumn, 15, kLocalErrorlevelDigits, "Local logon Errorlevel",
                             record.LocalErrorlevel());

  // F10 saves, Tab and Shift-Tab move, Esc quits.
  HotKeyItem keys;

  Form form;
  form.Add(keys);
  form.Add(switches);
  form.Add(port);
  form.Add(timeout);
  form.Add(local_level);

  if (form.Run() != kFormFinish) return;
  record.SetAskVoicePhone(FlagOf(switches.IsChecked(1), record.AskVoicePhone()));
  record.SetAskBirthDate(FlagOf(switches.IsChecked(2), record.AskBirthDate()));
  record.SetShowLogo(FlagOf(switches.IsChecked(3), record.ShowLogo()));
  record.SetFrontDoorLog(FlagOf(switches.IsChecked(4), record.FrontDoorLog()));
  record.SetFossilPort(static_cast<uint8_t>(port.IntValue()));
  record.SetTimeout(static_cast<uint8_t>(timeout.IntValue()));
  record.SetLocalErrorlevel(static_cast<uint16_t>(local_level.IntValue()));
}

}  // namespace zentrel
