#include "windows/window.h"

#include "input/mouse_device.h"
#include "screen/box.h"
#include "screen/colour_scheme.h"
#include "screen/screen_writer.h"
#include "windows/window_error.h"

namespace zentrel {

namespace {
constexpr uint8_t kCloseSquare = 254;
}  // namespace

Window::Window()
    : border_attr_(Colours().WindowBorder()),
      title_attr_(Colours().WindowTitle()),
      body_attr_(Colours().WindowBody()),
      icon_attr_(Colours().WindowIcon()) {}

Window::~Window() {
  if (restore_on_destroy_ && saved_) Remove();
  saved_.Free();  // left on the screen when restoring is off
}

void Window::SetMoveLimits(int, int, int, int) {}

void Window::HandleEvent(KeyCode& code, int& column, int& row) {
  if (code == kLeftClick && row == y1_ && column == x1_ + 3 && closable_) {
    Remove();
    code = kWindowClosed;
  }
}

void Window::Draw() {
  pointer_was_visible_ = Mouse().PointerVisible();
  ShadowCover(x1_, y1_, x2_, y2_, cover_x1_, cover_y1_, cover_x2_, cover_y2_);
  // Two bytes for each covered cell. The default bounds span 61 by 16 cells, so they need 1952
  // bytes before the shadow adds its share.
  const uint32_t size = static_cast<uint32_t>(cover_x2_ - cover_x1_ + 1) *
                        static_cast<uint32_t>(cover_y2_ - cover_y1_ + 1) * 2u;
  if (Sys().MaxAvail() < size) WindowError(kNotEnoughMemoryForWindow);

  saved_.Free();
  saved_ = Sys().Allocate(size);
  if (!saved_) WindowError(kNotEnoughMemoryForWindow);
  ScreenWriter& screen = Screen();
  // The pointer is hidden while the cells are copied, so that its image cannot end up in the saved
  // background.
  const bool hide = Mouse().PointerVisible();
  if (hide) Mouse().HidePointer();
  screen.SaveRect(cover_x1_, cover_y1_, cover_x2_, cover_y2_, saved_.Cells());
  if (hide) Mouse().ShowPointer();
  saved_size_ = size;

  // The cursor position is read before the clip window changes. Remove sets the old clip before it
  // calls GotoXY, so both calls work under the same clip.
  saved_cursor_x_ = screen.WhereX();
  saved_cursor_y_ = screen.WhereY();
  screen.ReadCursor();
  saved_cursor_top_ = screen.CursorTop();
  saved_cursor_bottom_ = screen.CursorBottom();
  screen.GetClip(saved_clip_x1_, saved_clip_y1_, saved_clip_x2_, saved_clip_y2_);
  clip_was_active_ = screen.ClipActive();

  // Frame and shadow are drawn in screen coordinates; SetClip below ends the suspension.
  screen.SuspendClip();
  DrawShadow(x1_, y1_, x2_, y2_);
  DrawFrame();

  int ix1, iy1, ix2, iy2;
  InteriorOf(ix1, iy1, ix2, iy2);
  screen.SetClip(ix1, iy1, ix2, iy2);
  if (!pointer_was_visible_) Mouse().ShowPointer();
}

void Window::DrawFrame() {
  ScreenWriter& screen = Screen();
  const bool line_frame = IsLineFrame(frame_style_);
  const int margin = (line_frame && closable_) ? 4 : 0;
  DrawBox(x1_, y1_, x2_, y2_, margin, margin, border_attr_, title_attr_, body_attr_, frame_style_,
          clear_interior_, title_);
  if (line_frame && closable_) {
    screen.WriteAt(x1_ + 2, y1_, border_attr_, "[ ]");
    screen.WriteAt(x1_ + 3, y1_, icon_attr_, std::string(1, static_cast<char>(kCloseSquare)));
  } else if (frame_style_ == kFrameTitleBar && closable_) {
    screen.WriteAt(x1_ + 3, y1_, icon_attr_, std::string(1, static_cast<char>(kCloseSquare)));
  }
}

void Window::InteriorOf(int& ix1, int& iy1, int& ix2, int& iy2) const {
  if (frame_style_ == kFrameBlank) {
    ix1 = x1_, iy1 = y1_, ix2 = x2_, iy2 = y2_;
  } else if (frame_style_ == kFrameTitleBar) {
    ix1 = x1_ + 1, iy1 = y1_ + 3, ix2 = x2_ - 1, iy2 = y2_;
  } else {
    ix1 = x1_ + 1, iy1 = y1_ + 1, ix2 = x2_ - 1, iy2 = y2_ - 1;
  }
}

void Window::Remove() {
  if (!saved_) return;
  ScreenWriter& screen = Screen();
  if (Mouse().PointerVisible()) Mouse().HidePointer();
  // Uses the rectangle stored by Draw, not the current bounds, because the saved cells are laid
  // out for that size.
  screen.RestoreRect(cover_x1_, cover_y1_, cover_x2_, cover_y2_, saved_.Cells());
  saved_.Free();
  saved_size_ = 0;
  if (clip_was_active_)
    screen.SetClip(saved_clip_x1_, saved_clip_y1_, saved_clip_x2_, saved_clip_y2_);
  else
    screen.ResetClip();
  screen.GotoXY(saved_cursor_x_, saved_cursor_y_);
  screen.SetCursorShape(saved_cursor_top_, saved_cursor_bottom_);
  // A pointer that was hidden before Draw stays hidden, although Draw itself had shown it.
  if (pointer_was_visible_) Mouse().ShowPointer();
}

void Window::SetBounds(int x1, int y1, int x2, int y2, FrameStyle frame_style) {
  x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2;
  frame_style_ = frame_style;
}

void Window::GetBounds(int& x1, int& y1, int& x2, int& y2, FrameStyle& frame_style) const {
  x1 = x1_, y1 = y1_, x2 = x2_, y2 = y2_;
  frame_style = frame_style_;
}

void Window::SetTitle(std::string_view title) { title_ = std::string(title.substr(0, 255)); }

void Window::SetColours(uint8_t border, uint8_t body, uint8_t title, uint8_t icon) {
  if (border != 0) border_attr_ = border;
  if (body != 0) body_attr_ = body;
  if (title != 0) title_attr_ = title;
  if (icon != 0) icon_attr_ = icon;
}

}  // namespace zentrel
