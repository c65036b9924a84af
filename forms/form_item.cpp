/*
 * Supplies the default behaviour of form items, and the label and help drawing of those that can
 * be focused. A form calls Contains and MatchesKey to find an item, Enter and HandleKey to drive
 * it, and Leave before the focus moves, when a labelled item redraws itself as normal and wipes
 * its help. Two flags shared by all forms let an item ask for escape or help, so a form run inside
 * another clears the outer one's requests too.
 */
#include "forms/form_item.h"

#include "forms/form_style.h"
#include "platform/machine/platform.h"
#include "screen/screen_writer.h"
#include "text/string_utils.h"

namespace zentrel {

namespace {

bool g_escape_requested = false;
bool g_help_requested = false;

const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

// A heap copy of a short string, or none when the memory for it is not there.
std::unique_ptr<std::string> CopyOf(const std::string& text) {
  std::string cut = text.substr(0, 255);
  if (Sys().MaxAvail() < cut.size() + 1) return nullptr;
  return std::make_unique<std::string>(std::move(cut));
}

}  // namespace

bool& EscapeRequested() { return g_escape_requested; }
bool& HelpRequested() { return g_help_requested; }

// --- FormItem ----------------------------------------------------------------------------

bool FormItem::Contains(int column, int row) {
  return column >= x1_ && column <= x2_ && row >= y1_ && row <= y2_ && selectable_;
}

bool FormItem::CanFocus() { return false; }
void FormItem::GetMessage(FormMessage&) {}
void FormItem::ReceiveMessage(FormMessage&, FormMessage&) {}
void FormItem::MessageAnswered(FormMessage&) {}
bool FormItem::MatchesKey(KeyCode key) { return key == hot_key_; }
void FormItem::DrawLabel(DisplayMode) {}
void FormItem::Draw(DisplayMode) {}
FormResult FormItem::Enter(KeyCode, int, int) { return kFormNothing; }
FormResult FormItem::HandleKey(KeyCode, int, int) { return kFormNothing; }

bool FormItem::Leave() {
  Draw(kNormal);
  return true;
}

// --- LabelledItem ------------------------------------------------------------------------

LabelledItem::LabelledItem() { selectable_ = true; }

bool LabelledItem::Contains(int column, int row) {
  // An unmarked label of 4 characters on an item at column 40 gives n = 5, so cells from column 35
  // count, which is where DrawLabel puts its first character.
  int n = label_ ? static_cast<int>(label_->size()) : 0;
  // A label of two or more characters takes the cell between it and the item with it.
  if (n > 1) n += 1;
  return column >= x1_ - n && column <= x2_ && row >= y1_ && row <= y2_ && selectable_;
}

bool LabelledItem::CanFocus() { return true; }

void LabelledItem::DrawLabel(DisplayMode mode) {
  if (!label_ || label_->empty()) return;
  AttributePair pair = PairFor(Style().LabelColours(), mode);
  if (pair.hot != 0 && pair.normal != 0) {
    // The start column comes from the length without markers: with '~' as the marker, "~N~ame"
    // shows 4 characters, so at x1 = 40 it starts in column 35 and ends in 38.
    int shown = static_cast<int>(TrimChar('A', Screen().HotKeyMarker(), *label_).size());
    Screen().WriteHotKey(x1_ - 1 - shown, y1_, pair.hot, pair.normal, *label_);
  } else {
    Screen().WritePlain(x1_ - 1 - static_cast<int>(label_->size()), y1_, *label_);
  }
}

bool LabelledItem::Leave() {
  Draw(kNormal);
  DrawLabel(kNormal);
  ClearHelp();
  return true;
}

void LabelledItem::SetLabel(const std::string& text) {
  if (auto copy = CopyOf(text)) label_ = std::move(copy);
}

void LabelledItem::SetHelp(int column, int row, const std::string& text) {
  auto copy = CopyOf(text);
  if (!copy) return;
  help_ = std::move(copy);
  help_column_ = column;
  help_row_ = row;
}

// The reference lasts only until the next SetLabel that stores a copy, which replaces the string.
const std::string& LabelledItem::Label() const { return label_ ? *label_ : EmptyText(); }
const std::string& LabelledItem::HelpText() const { return help_ ? *help_ : EmptyText(); }

void LabelledItem::ShowHelp() {
  if (help_) WriteHelp(*help_);
}

void LabelledItem::ClearHelp() {
  // Writes as many spaces as the stored text has characters, at the stored cell, so a help line on
  // screen must be cleared before SetHelp changes its text or place.
  if (help_) WriteHelp(Replicate(static_cast<int>(help_->size()), ' '));
}

void LabelledItem::WriteHelp(const std::string& text) {
  if (text.empty()) return;
  uint8_t attr = Style().HelpAttr();
  if (attr != 0) {
    Screen().WriteAt(help_column_, help_row_, attr, text);
  } else {
    Screen().WritePlain(help_column_, help_row_, text);
  }
}

}  // namespace zentrel
