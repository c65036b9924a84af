/*
 * Passes each event through the owned window, then rebases the pointer cell so the interior starts
 * at (1, 1).
 */
#include "forms/window_form.h"

#include "screen/box.h"

namespace zentrel {

WindowForm::WindowForm() : window_(std::make_unique<MovableWindow>()) {}

WindowForm::~WindowForm() { window_.reset(); }

void WindowForm::TranslateEvent(KeyCode& code, int& column, int& row) {
  window_->HandleEvent(code, column, row);
  // Read after HandleEvent, so any move it makes already counts.
  int left = window_->X1();
  int top = window_->Y1();
  if (code > kWindowClosed || column < left || row < top) {
    column = 0;
    row = 0;
    return;
  }
  switch (window_->Frame()) {
    case kFrameBlank:
      column -= left - 1;
      row -= top - 1;
      break;
    case kFrameTitleBar:
      // With the window at (19, 8), cell (19, 11) becomes (1, 1).
      column -= left - 1;
      row -= top + 2;
      break;
    default:
      column -= left;
      row -= top;
      break;
  }
  if (column < 0) column = 0;
  if (row < 0) row = 0;
}

}  // namespace zentrel
