#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/key_code.h"
#include "screen/box.h"
#include "windows/window.h"

namespace zentrel {

// One row of a menu. An empty text is a blank row, "-" a single separator, "=" a double
// one; none of them can be chosen.
struct MenuItem {
  std::string text;  // with "~" around the hot letter
  KeyCode hot_key = 0;
  bool selectable = false;
};

// What one code did to a menu: go on, leave without a choice, or an item number (1 and
// up) that was chosen.
using MenuResult = int16_t;
inline constexpr MenuResult kMenuGoOn = 0;
inline constexpr MenuResult kMenuLeave = -1;

// A vertical list of one-line items in its own framed window, with one highlighted item,
// hot keys, keyboard and mouse selection. Run returns the number of the chosen item
// (from 1), or 0 when the user backs out with Esc or the close icon.
//
//   PopupMenu menu;
//   menu.AppendItem(" ~Q~uit ");
//   menu.SetItemKey(1, 'Q');
//   menu.SetFrameAndTitle(kFrameTitleBar, " Menu ");
//   uint8_t choice = menu.Run();   // the menu stays drawn until it is destroyed
class PopupMenu {
 public:
  PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  // Virtual operations, in slot order.
  // Acts on one code: kMenuGoOn, kMenuLeave, or the number of the chosen item.
  virtual MenuResult HandleCode(KeyCode code, int column, int row);
  // The selectable item under a screen cell, 0 when none.
  virtual uint8_t ItemAt(int column, int row);
  // Draws one item row (interior coordinates).
  virtual void DrawItem(int item, bool highlighted, bool show_status);
  // Takes the menu window off the screen.
  virtual void Hide();
  // Shows the menu when it is not shown (centred), then handles codes until a choice.
  virtual uint8_t Run();
  // Places (0: centred), draws and paints the menu.
  virtual void Show(int x, int y);
  virtual void Help(uint16_t number);
  // Frees the items and destroys the window, which restores the screen under a drawn menu.
  virtual ~PopupMenu();
  virtual Window& MenuWindow() { return window_; }

  // Appends an item (cut to 80 characters); nothing is added when memory is short.
  void AppendItem(const std::string& text);
  // 1 <= n <= item count: n becomes the highlighted item; otherwise nothing changes.
  void SetCurrentItem(int n);
  void SetItemKey(int n, KeyCode code);
  void SetFrameAndTitle(FrameStyle style, const std::string& title);

  int ItemCount() const { return static_cast<int>(items_.size()); }
  int ActiveItem() const { return active_; }
  bool Shown() const { return shown_; }
  // Called with a number by the help key (F1); sounds the error beep by default.
  std::function<void(uint16_t)> HelpProcedure;

 private:
  enum class SeparatorKind { kSingle, kDouble };
  const MenuItem* Item(int n) const;
  bool Eligible(int n) const;
  void Select(int n);
  void MoveUp();
  void MoveDown();
  void MoveHome();
  void MoveEnd();
  void DrawSeparator(int n, SeparatorKind kind);
  void PaintItems();
  int HotKeyItemFor(KeyCode code) const;

  std::vector<MenuItem> items_;
  int active_ = 0;
  int margin_ = 2;
  int widest_ = 0;
  bool no_highlight_ = true;
  uint8_t highlight_hot_attr_, highlight_text_attr_, hot_attr_, text_attr_, inactive_attr_;
  KeyCode help_key_ = kKeyF1;
  FrameStyle style_ = kFrameTitleBar;
  bool shown_ = false;
  Window window_;
};

}  // namespace zentrel
