/*
 * A button reports its press as the form result fixed at construction. The hit tests Contains and
 * MatchesKey also set the escape and help flags, so a match already has an effect before Enter or
 * HandleKey answers the result.
 */
#include "forms/button_item.h"

#include "forms/form_style.h"
#include "input/char_classes.h"
#include "screen/display_info.h"
#include "screen/screen_writer.h"
#include "text/string_utils.h"

namespace zentrel {

ButtonItem::ButtonItem(int column, int row, const std::string& caption, FormResult result)
    : caption_(caption.substr(0, kCaptionCapacity)), result_(result) {
  x1_ = column;
  y1_ = y2_ = row;
  // The markers take no cells: " ~E~nter " shows 7 characters, so at column 10 it ends at 16.
  x2_ = column + static_cast<int>(TrimChar('A', '~', caption_).size()) - 1;
}

// Assigns both flags each time, so an ordinary button clears what an earlier match set.
void ButtonItem::SetFlags() {
  EscapeRequested() = result_ == kFormEscape;
  HelpRequested() = result_ == kFormHelp;
}

bool ButtonItem::Contains(int column, int row) {
  if (!LabelledItem::Contains(column, row)) return false;
  SetFlags();
  return true;
}

bool ButtonItem::MatchesKey(KeyCode key) {
  if (key != hot_key_) return false;
  SetFlags();
  return true;
}

void ButtonItem::Draw(DisplayMode mode) {
  AttributePair pair = PairFor(Style().ButtonColours(), mode);
  Screen().WriteHotKey(x1_, y1_, pair.hot, pair.normal, caption_);
  if (mode == kFocused) Screen().GotoXY((x2_ - x1_) / 2 + x1_, y1_);
  // The shadow takes the background under it, so it shows on any panel.
  uint8_t under = Screen().AttrAt(x1_ + 1, y1_ + 1);
  uint8_t shadow = MakeAttr(Display().IsColour() ? 0 : 8, BackgroundOf(under));
  // Shifted one cell right: a button on columns 10 to 16 has its shadow on 11 to 17.
  Screen().WriteAt(x1_ + 1, y1_ + 1, shadow, Replicate(x2_ - x1_ + 1, 223));
  Screen().WriteAt(x2_ + 1, y1_, shadow, Replicate(1, 220));
}

FormResult ButtonItem::Enter(KeyCode key, int, int) {
  Draw(kFocused);
  ShowHelp();
  if (Chars().IsLower(key)) key = Chars().ToUpper(static_cast<uint8_t>(key));
  // The test for 0 keeps a button without a hot key from pressing itself when it is entered
  // without a key.
  if ((key != 0 && key == hot_key_) || key == kLeftClick) return result_;
  return kFormNothing;
}

FormResult ButtonItem::HandleKey(KeyCode key, int, int) {
  return key == kKeyEnter || key == kLeftClick ? result_ : kFormNothing;
}

}  // namespace zentrel
