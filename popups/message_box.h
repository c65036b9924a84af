#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "forms/form_item.h"
#include "forms/form_result.h"
#include "forms/window_form.h"
#include "input/key_code.h"
#include "screen/box.h"

namespace zentrel {

// The common part of message and prompt boxes: lines of text in a framed, movable window
// centred on the screen, with buttons under them, run as a windowed form. A box is shown
// once; Show or Run takes it off the screen again and restores what it covered.
class BoxBase {
 public:
  BoxBase(FrameStyle frame_style, const std::string& title);
  BoxBase(const BoxBase&) = delete;
  BoxBase& operator=(const BoxBase&) = delete;
  virtual ~BoxBase();

  // Appends a body line. A first character "^" centres it, a double quote aligns it to the
  // right; the marker is not shown.
  void AddLine(const std::string& text);
  int LineCount() const { return static_cast<int>(lines_.size()); }
  // The box's outer rectangle once it was sized (for tests and callers that place
  // something beside it).
  void GetBounds(int& x1, int& y1, int& x2, int& y2) const;

 protected:
  static constexpr int kMaxItems = 10;
  // Works out width and height from the lines, title and minimum width, and places the
  // window in the middle of the screen.
  void SizeAndPlace();
  // Writes the lines into the drawn window's interior.
  void WriteLines();
  // Hands an item to the form (at most ten; later ones are ignored).
  void AddItem(std::unique_ptr<FormItem> item);
  // Draws the window, writes the lines, runs the form, keeps the box up 100 ms, then
  // removes it and releases form and items. Answers the form's result.
  FormResult RunBox();

  std::vector<std::string> lines_;
  std::unique_ptr<WindowForm> form_;
  FrameStyle frame_style_;
  int width_;
  int button_rows_ = 1;
  int min_width_ = 10;
  std::vector<std::unique_ptr<FormItem>> items_;
  int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

// A box with one button that waits until the user acknowledges it.
//
//   MessageBox box(kFrameSingle, " ERROR! ");
//   box.AddLine(" Something went wrong. ");
//   box.Show();
class MessageBox : public BoxBase {
 public:
  MessageBox(FrameStyle frame_style, const std::string& title);
  void SetButton(const std::string& caption, KeyCode hot_key);
  // Enter, a click on the button, its hot key, Esc or the close icon end it.
  void Show();

 private:
  std::string caption_ = "  ~O~K  ";
  KeyCode hot_key_ = 'O';
};

// A box with two or three buttons; Run answers the result code of the button chosen
// (3 for F10, 4 for Esc or the close icon).
class PromptBox : public BoxBase {
 public:
  struct BoxButton {
    std::string caption;  // "~" marks the hot letter
    FormResult result = kFormNothing;
    KeyCode hot_key = 0;
    int width = 0;  // the caption's length without its markers
  };

  PromptBox(FrameStyle frame_style, const std::string& title);
  // Index 1, 2 or 3 (other indexes are ignored); setting button 3 makes three buttons.
  void SetButton(int index, const std::string& caption, KeyCode hot_key, FormResult result);
  FormResult Run();
  int ButtonCount() const { return button_count_; }

 private:
  std::array<BoxButton, 3> buttons_;
  int button_count_ = 2;
};

}  // namespace zentrel
