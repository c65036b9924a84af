#pragma once
#include <memory>

#include "forms/form.h"
#include "windows/movable_window.h"

namespace zentrel {

// A form in a movable window of its own: its items sit in the window's interior
// coordinates, every event passes the window first (so the user can move the window),
// and a click on the close icon ends the run like Esc. Message and prompt boxes use it.
//
//   WindowForm form;
//   form.OwnedWindow().SetBounds(19, 8, 60, 15, kFrameSingle);
//   form.ShowWindow();               // the clip is now the interior
//   ButtonItem ok(17, 5, "  ~O~K  ", kFormFinish);
//   form.Add(ok);
//   form.Run();
class WindowForm : public Form {
 public:
  // Empty, default hooks, a new window that is not drawn yet.
  WindowForm();

  // The window's HandleEvent, then the pointer cell in interior coordinates (0 when
  // left of or above the window, for window events, or at the frame).
  void TranslateEvent(KeyCode& code, int& column, int& row) override;
  // The window goes first, restoring the screen under it.
  ~WindowForm() override;

  MovableWindow& OwnedWindow() { return *window_; }
  void ShowWindow() { window_->Draw(); }

 private:
  std::unique_ptr<MovableWindow> window_;
};

}  // namespace zentrel
