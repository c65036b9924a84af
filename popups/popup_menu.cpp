/*
 * Keeps a list of items with one highlighted, draws it in a window and turns key and mouse codes
 * into a choice. Run shows the menu if needed, then passes codes to the window and on to
 * HandleCode until the result is something other than kMenuGoOn. active_ is the shared state:
 * movement, hot keys and clicks change it through Select, which redraws the old and the new row.
 * Items, frame and title belong before the first Show, because the window is measured there and a
 * later Show just repaints it.
 */
#include "popups/popup_menu.h"

#include <algorithm>

#include "input/key_input.h"
#include "input/mouse_device.h"
#include "platform/machine/platform.h"
#include "screen/box.h"
#include "screen/colour_scheme.h"
#include "screen/display_info.h"
#include "screen/screen_writer.h"
#include "text/string_utils.h"

namespace zentrel {

namespace {
constexpr std::size_t kMaxItemText = 80;
constexpr std::size_t kItemOverhead = 22;  // bytes an item needs beside its text
}  // namespace

// The item colours are copied here, so a later change of the scheme does not reach the item rows
// of this menu; separators and markers ask the scheme when they are drawn.
PopupMenu::PopupMenu()
    : highlight_hot_attr_(Colours().MenuHighlightHot()),
      highlight_text_attr_(Colours().MenuHighlightText()),
      hot_attr_(Colours().MenuHot()),
      text_attr_(Colours().MenuText()),
      inactive_attr_(Colours().MenuInactive()) {
  HelpProcedure = [](uint16_t) { ErrorBeep(); };
  window_.SetTitle("Menu");
  window_.SetColours(Colours().MenuBorder(), Colours().MenuText(), Colours().MenuTitle(),
                     Colours().MenuIcon());
}

PopupMenu::~PopupMenu() { items_.clear(); }

const MenuItem* PopupMenu::Item(int n) const {
  // Item numbers start at 1. Answering null outside the range lets Eligible and DrawItem take such
  // numbers, including the active_ value 0 of an empty menu.
  if (n < 1 || n > ItemCount()) return nullptr;
  return &items_[static_cast<std::size_t>(n - 1)];
}

bool PopupMenu::Eligible(int n) const {
  const MenuItem* item = Item(n);
  return item != nullptr && item->selectable;
}

void PopupMenu::AppendItem(const std::string& text) {
  const std::string t = text.substr(0, kMaxItemText);
  // A refused item leaves no gap, so the items appended after it get lower numbers than the caller
  // may have counted on.
  if (Sys().MaxAvail() < t.size() + kItemOverhead) return;
  MenuItem item;
  item.text = t;
  item.selectable = !(t.empty() || t == "-" || t == "=");
  items_.push_back(item);
  if (items_.size() == 1) active_ = 1;
  // Hot key markers take no room on the screen: with "~" as the marker, " ~Q~uit " counts 6, not
  // 8.
  const int visible = static_cast<int>(TrimChar('A', Screen().HotKeyMarker(), t).size());
  widest_ = std::max(widest_, visible);
}

void PopupMenu::SetCurrentItem(int n) {
  if (n >= 1 && n <= ItemCount()) active_ = n;
}

// HotKeyItemFor turns lower-case letters into capitals before comparing, so a letter has to be
// stored here as a capital to match.
void PopupMenu::SetItemKey(int n, KeyCode code) {
  if (n >= 1 && n <= ItemCount()) items_[static_cast<std::size_t>(n - 1)].hot_key = code;
}

void PopupMenu::SetFrameAndTitle(FrameStyle style, const std::string& title) {
  style_ = style;
  window_.SetTitle(title.substr(0, kMaxItemText));
}

void PopupMenu::Show(int x, int y) {
  if (!Eligible(active_)) {
    active_ = 1;
    while (active_ <= ItemCount() && !Eligible(active_)) ++active_;
  }
  // A menu already on the screen keeps its place and size; x and y are ignored.
  if (shown_) {
    Screen().ClearScreen(text_attr_, ' ');
    PaintItems();
    return;
  }
  shown_ = true;
  // Five items, the widest 6, in the title bar style without markers need 6 + 4 + 2 = 12 columns
  // and 5 + 4 = 9 rows; centred on 80 by 25 the menu starts at column 34, row 8.
  const int w = widest_ + 2 * margin_ + (Colours().MarkerBefore() != 0 ? 1 : 0) +
                (Colours().MarkerAfter() != 0 ? 1 : 0) + (style_ != kFrameBlank ? 2 : 0);
  const int h = style_ == kFrameBlank ? ItemCount() : style_ == kFrameTitleBar ? ItemCount() + 4 : ItemCount() + 2;
  const int columns = Display().Columns();
  const int rows = Display().Rows();
  // A menu 12 wide asked for at column 70 of 80 moves left to 68.
  if (x == 0)
    x = (columns - w) / 2;
  else if (x + w > columns)
    x = columns - w;
  if (y == 0)
    y = (rows - h) / 2;
  else if (y + h > rows)
    y = rows - h;
  // A menu as wide or as tall as the screen starts at its first column or row.
  x = std::max(x, 1);
  y = std::max(y, 1);
  window_.SetBounds(x, y, x + w - 1, y + h - 1, style_);
  window_.Draw();
  Screen().ClearScreen(text_attr_, ' ');
  PaintItems();
}

void PopupMenu::PaintItems() {
  for (int i = 1; i <= ItemCount(); ++i) DrawItem(i, i == active_, i == active_);
}

void PopupMenu::DrawSeparator(int n, SeparatorKind kind) {
  int x1, y1, x2, y2;
  FrameStyle style;
  window_.GetBounds(x1, y1, x2, y2, style);
  // These two styles have no side lines to join, so the separator's row stays without a line.
  if (style == kFrameBlank || style == kFrameTitleBar) return;
  // The end pieces replace cells of the frame itself, outside the interior, so clipping has to be
  // off until both ends and the line are written.
  Screen().SuspendClip();
  const int row = y1 + n;
  const uint8_t attr = Colours().MenuBorder();
  const bool single = kind == SeparatorKind::kSingle;
  Screen().WriteAt(x1, row, attr, std::string(1, static_cast<char>(single ? 195 : 198)));
  Screen().WriteAt(x2, row, attr, std::string(1, static_cast<char>(single ? 180 : 181)));
  HorizontalLine(x1 + 1, x2 - 1, row, attr, style);
  Screen().ResumeClip();
}

void PopupMenu::DrawItem(int item, bool highlighted, bool /*show_status*/) {
  const MenuItem* it = Item(item);
  if (it == nullptr) return;
  if (it->text == "-") return DrawSeparator(item, SeparatorKind::kSingle);
  if (it->text == "=") return DrawSeparator(item, SeparatorKind::kDouble);
  uint8_t hot, normal;
  if (!it->selectable) {
    hot = normal = inactive_attr_;
  } else if (highlighted) {
    hot = highlight_hot_attr_;
    normal = highlight_text_attr_;
  } else {
    hot = hot_attr_;
    normal = text_attr_;
  }
  std::string text = it->text;
  // A row without the highlight gets a blank in place of the marker. This keeps the text in its
  // column and wipes the old marker when the highlight moves on.
  if (const uint8_t before = Colours().MarkerBefore(); before != 0)
    text = std::string(1, static_cast<char>(highlighted ? before : ' ')) + text;
  text = text.substr(0, kMaxItemText);
  if (const uint8_t after = Colours().MarkerAfter(); after != 0)
    text += static_cast<char>(highlighted ? after : ' ');
  text = text.substr(0, kMaxItemText);
  Screen().WriteHotKey(margin_ + 1, item, hot, normal, text);
  if (highlighted) {
    Screen().GotoXY(margin_ + 1, item);
    no_highlight_ = false;
  }
}

uint8_t PopupMenu::ItemAt(int column, int row) {
  int x1, y1, x2, y2;
  FrameStyle style;
  window_.GetBounds(x1, y1, x2, y2, style);
  int left = x1 + 1, top = y1 + 1, right = x2 - 1, bottom = y2 - 1;
  // Turns a screen row into an item number. With the window's top at row 8, item 1 is on row 9 in
  // a plain frame, row 8 without a frame and row 11 under a title bar.
  int n = row - y1;
  if (style == kFrameBlank) {
    left = x1;
    top = y1;
    right = x2;
    bottom = y2;
    n = row - y1 + 1;
  } else if (style == kFrameTitleBar) {
    top = y1 + 3;
    n = row - (y1 + 2);
  }
  if (column < left || column > right || row < top || row > bottom) return 0;
  return Eligible(n) ? static_cast<uint8_t>(n) : 0;
}

void PopupMenu::Select(int n) {
  // Spares the redraw while the mouse rests on one item, but lets it through when no row has been
  // highlighted yet.
  if (n == active_ && !no_highlight_) return;
  DrawItem(active_, false, true);
  active_ = n;
  DrawItem(active_, true, true);
  no_highlight_ = false;
}

void PopupMenu::MoveUp() {
  if (ItemCount() == 0) return;
  int p = active_;
  // Steps over separators and blank rows and wraps from the first item to the last. Coming back to
  // active_ also ends the search, so a sole selectable item stays selected.
  do {
    p = p <= 1 ? ItemCount() : p - 1;
  } while (!Eligible(p) && p != active_);
  Select(p);
}

void PopupMenu::MoveDown() {
  if (ItemCount() == 0) return;
  int p = active_;
  do {
    p = p >= ItemCount() ? 1 : p + 1;
  } while (!Eligible(p) && p != active_);
  Select(p);
}

void PopupMenu::MoveHome() {
  if (active_ == 1) return;
  if (Eligible(1)) return Select(1);
  // The old row must lose its highlight before active_ changes, since Select will then take item 1
  // for the old row. If item 1 is a separator, MoveDown goes on to the next selectable item.
  DrawItem(active_, false, true);
  active_ = 1;
  MoveDown();
}

void PopupMenu::MoveEnd() {
  if (active_ == ItemCount()) return;
  if (Eligible(ItemCount())) return Select(ItemCount());
  DrawItem(active_, false, true);
  active_ = ItemCount();
  MoveUp();
}

int PopupMenu::HotKeyItemFor(KeyCode code) const {
  if (code >= 97 && code <= 122) code = static_cast<KeyCode>(code - 32);
  for (int i = 1; i <= ItemCount(); ++i) {
    const MenuItem& it = items_[static_cast<std::size_t>(i - 1)];
    if (it.hot_key == code && it.selectable) return i;
  }
  return 0;
}

MenuResult PopupMenu::HandleCode(KeyCode code, int column, int row) {
  // Hot keys are tested first, so an item given F1, Enter or an arrow key takes that key from the
  // menu. If two items share a key, the first selectable one wins.
  if (const int n = HotKeyItemFor(code); n != 0) {
    if (n != active_) Select(n);
    return static_cast<MenuResult>(active_);
  }
  if (code == help_key_) {
    Help(0);
    return kMenuGoOn;
  }
  switch (code) {
    case kKeyEsc:
    case kWindowClosed:
      return kMenuLeave;
    case kKeyEnter:
      return static_cast<MenuResult>(active_);
    case kLeftClick: {
      const int n = ItemAt(column, row);
      if (n == 0) return kMenuGoOn;
      Select(n);
      bool left = true, middle = false, right = false;
      int c = column, r = row;
      // The highlight follows the pointer while the left button is held. Cells without a
      // selectable item leave it where it was, so letting go outside the menu still chooses the
      // highlighted item.
      for (;;) {
        Mouse().ReadState(left, middle, right, c, r);
        if (!left) break;
        if (const int under = ItemAt(c, r); under != 0) Select(under);
      }
      return static_cast<MenuResult>(active_);
    }
    case kKeyUp:
      MoveUp();
      return kMenuGoOn;
    case kKeyDown:
      MoveDown();
      return kMenuGoOn;
    case kKeyHome:
      MoveHome();
      return kMenuGoOn;
    case kKeyEnd:
      MoveEnd();
      return kMenuGoOn;
    default:
      return kMenuGoOn;
  }
}

uint8_t PopupMenu::Run() {
  if (!shown_) Show(0, 0);
  if (Display().IsColour()) Screen().CursorOff();
  MenuResult result = kMenuGoOn;
  do {
    Keys().WaitForInput();
    KeyCode code = Keys().LastCode();
    int column = Keys().LastMouseColumn();
    int row = Keys().LastMouseRow();
    window_.HandleEvent(code, column, row);
    result = HandleCode(code, column, row);
  } while (result == kMenuGoOn);
  return result == kMenuLeave ? 0 : static_cast<uint8_t>(result);
}

void PopupMenu::Hide() {
  window_.Remove();
  // The next Show measures and draws afresh, and the flag makes Select draw even if the number is
  // unchanged. Items and active_ are kept.
  no_highlight_ = true;
  shown_ = false;
}

void PopupMenu::Help(uint16_t number) {
  if (HelpProcedure) HelpProcedure(number);
}

}  // namespace zentrel
