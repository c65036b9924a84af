#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "input/key_code.h"
#include "platform/machine/platform.h"
#include "screen/box.h"

namespace zentrel {

// A framed, titled, shadowed pop-up that keeps the cells it covers and puts them back when
// it goes away, together with the screen's clip window, the cursor position and shape and
// the visibility of the mouse pointer. While it is drawn the screen's clip window is its
// interior, so its owner writes the contents in interior coordinates (1, 1 = first cell
// inside the frame). Windows drawn one over the other are removed in the reverse order.
//
//   Window w;
//   w.SetBounds(10, 5, 70, 20, kFrameSingle);
//   w.SetTitle(" Files ");
//   w.Draw();
//   Screen().WriteAt(1, 1, 0, "text");   // lands at screen (11, 6)
//   ... Keys().WaitForInput(); w.HandleEvent(code, column, row); ...
//   w.Remove();
class Window {
 public:
  // Not drawn, at (10, 5)-(70, 20) in kFrameSingle, closable, restored when destroyed,
  // in the colours of the ColourScheme.
  Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Virtual operations, in slot order.
  // The limits of moving; a plain window does not move.
  virtual void SetMoveLimits(int min_x1, int min_y1, int max_x2, int max_y2);
  // Every code from Keys() passes through here, with the pointer cell read with it,
  // before the owner acts on it. A left click on the close icon (row y1, column x1 + 3)
  // of a closable window removes it and turns the code into kWindowClosed.
  virtual void HandleEvent(KeyCode& code, int& column, int& row);
  // Saves the covered cells and the screen state, draws shadow, frame, close icon and
  // title, sets the clip window to the interior and shows the pointer. Not enough memory
  // for the saved cells ends the program (WindowError).
  virtual void Draw();
  // Removes a drawn window when restore-on-destroy is on, else leaves its image.
  virtual ~Window();

  // Puts back the covered cells, the clip window, the cursor and the pointer state of the
  // moment of Draw. Does nothing when the window is not drawn.
  void Remove();

  // Outer rectangle (frame included) and frame style; take effect at the next Draw.
  void SetBounds(int x1, int y1, int x2, int y2, FrameStyle frame_style);
  void GetBounds(int& x1, int& y1, int& x2, int& y2, FrameStyle& frame_style) const;
  int X1() const { return x1_; }
  int Y1() const { return y1_; }
  FrameStyle Frame() const { return frame_style_; }
  uint8_t BodyAttr() const { return body_attr_; }

  // The title, placement codes included; cut to 255 characters.
  void SetTitle(std::string_view title);
  const std::string& Title() const { return title_; }
  // An attribute of 0 leaves that one unchanged.
  void SetColours(uint8_t border, uint8_t body, uint8_t title, uint8_t icon);
  void SetClosable(bool on) { closable_ = on; }
  void SetRestoreOnDestroy(bool on) { restore_on_destroy_ = on; }

  bool IsDrawn() const { return static_cast<bool>(saved_); }

 protected:
  // The interior for kFrameBlank, kFrameTitleBar and the others, in screen coordinates.
  void InteriorOf(int& ix1, int& iy1, int& ix2, int& iy2) const;

  int x1_ = 10, y1_ = 5, x2_ = 70, y2_ = 20;
  // The outer rectangle widened by the shadow and cut at the screen: what is saved.
  int cover_x1_ = 0, cover_y1_ = 0, cover_x2_ = 0, cover_y2_ = 0;
  bool closable_ = true;
  MemoryBlock saved_;  // the covered cells, row after row; empty while not drawn
  uint32_t saved_size_ = 0;
  std::string title_;
  uint8_t border_attr_;
  uint8_t title_attr_;
  uint8_t body_attr_;
  uint8_t icon_attr_;
  FrameStyle frame_style_ = kFrameSingle;
  bool restore_on_destroy_ = true;
  int saved_cursor_x_ = 1, saved_cursor_y_ = 1;
  uint8_t saved_cursor_top_ = 0, saved_cursor_bottom_ = 0;
  int saved_clip_x1_ = 1, saved_clip_y1_ = 1, saved_clip_x2_ = 80, saved_clip_y2_ = 25;
  bool clip_was_active_ = false;
  bool pointer_was_visible_ = true;
  bool clear_interior_ = true;

 private:
  // The frame, the close icon and the title at the outer rectangle.
  void DrawFrame();
};

}  // namespace zentrel
