/*
 * Builds a text box from collected lines, runs it as a form and hands back how it ended. Lines and
 * buttons are set first; Show or Run then derives a minimum width, lets SizeAndPlace fix the
 * rectangle, creates the items from the final width_ and passes control to RunBox. The form works
 * with raw pointers to items that items_ owns, so the form has to go before them. RunBox leaves
 * form_ null, and that null marks the box as used up.
 */
#include "popups/message_box.h"

#include <algorithm>

#include "forms/button_item.h"
#include "forms/hot_key_item.h"
#include "forms/key_item.h"
#include "platform/machine/platform.h"
#include "screen/display_info.h"
#include "screen/screen_writer.h"
#include "text/string_utils.h"
#include "windows/movable_window.h"
#include "windows/window_error.h"

namespace zentrel {

namespace {

constexpr std::size_t kMaxText = 255;
// Counts the "~" markers too, so a caption with one marked letter shows at most 23 characters.
constexpr std::size_t kMaxCaption = 25;
constexpr unsigned kLingerMs = 100;

int VisibleLength(const std::string& caption) {
  return static_cast<int>(TrimChar('A', '~', caption).size());
}

}  // namespace

// width_ starts as a floor set by the title, 16 characters giving 26, and becomes the final outer
// width in SizeAndPlace.
BoxBase::BoxBase(FrameStyle frame_style, const std::string& title)
    : form_(std::make_unique<WindowForm>()),
      frame_style_(frame_style),
      width_(static_cast<int>(std::min(title.size(), kMaxText)) + 10) {
  form_->OwnedWindow().SetTitle(title);
}

// Members are destroyed in reverse order of declaration, which would free items_ while form_ still
// points to them; the explicit reset turns that round.
BoxBase::~BoxBase() {
  form_.reset();
  items_.clear();
}

void BoxBase::AddLine(const std::string& text) {
  const std::string t = text.substr(0, kMaxText);
  if (!t.empty() && Sys().MaxAvail() < t.size() + 1) WindowError(1);
  lines_.push_back(t);
}

void BoxBase::GetBounds(int& x1, int& y1, int& x2, int& y2) const {
  x1 = x1_;
  y1 = y1_;
  x2 = x2_;
  y2 = y2_;
}

// Example: three lines, the longest 40 characters, under a short title in a single frame on an 80
// by 25 screen give width 40 + 2 = 42, columns 19 to 60, and height 3 + 2 + 1 + 1 = 7, rows 9 to
// 15.
void BoxBase::SizeAndPlace() {
  const int columns = Display().Columns();
  const int rows = Display().Rows();
  int width = width_;
  for (const std::string& line : lines_) width = std::max(width, static_cast<int>(line.size()));
  if (width < min_width_)
    width = min_width_;
  else if (width > columns)
    width = columns - 4;
  if (frame_style_ != kFrameBlank) width += 2;
  // A box wider than the screen would start left of its first column: keep it on it.
  width = std::min(width, columns);
  width_ = width;
  const int n = LineCount();
  const int frame_rows = frame_style_ == kFrameBlank ? 0 : frame_style_ == kFrameTitleBar ? 3 : 2;
  const int height = std::min(n + frame_rows + button_rows_ + 1, rows);
  x1_ = std::max(1, (columns - width) / 2);
  x2_ = x1_ + width - 1;
  y1_ = std::max(1, (rows - height) / 2);
  y2_ = y1_ + height - 1;
  form_->OwnedWindow().SetBounds(x1_, y1_, x2_, y2_, frame_style_);
}

void BoxBase::WriteLines() {
  const uint8_t body = form_->OwnedWindow().BodyAttr();
  for (int i = 1; i <= LineCount(); ++i) {
    const std::string& line = lines_[static_cast<std::size_t>(i - 1)];
    if (line.empty()) continue;
    if (line[0] == '^') {
      Screen().WriteCentred(i, body, line.substr(1));
    } else if (line[0] == '"') {
      // width_ is the outer width by now, so the interior of a framed box ends two columns
      // earlier.
      Screen().WriteRight(frame_style_ == kFrameBlank ? width_ : width_ - 2, i, body, line.substr(1));
    } else {
      Screen().WritePlain(1, i, line);
    }
  }
}

void BoxBase::AddItem(std::unique_ptr<FormItem> item) {
  // An item over the limit is freed on return, before the form has been given its pointer.
  if (static_cast<int>(items_.size()) >= kMaxItems) return;
  form_->Add(item.get());
  items_.push_back(std::move(item));
}

FormResult BoxBase::RunBox() {
  form_->ShowWindow();
  WriteLines();
  const FormResult result = form_->Run();
  Sys().Delay(kLingerMs);
  form_.reset();  // removes the window and restores the screen under it
  items_.clear();
  return result;
}

MessageBox::MessageBox(FrameStyle frame_style, const std::string& title) : BoxBase(frame_style, title) {}

void MessageBox::SetButton(const std::string& caption, KeyCode hot_key) {
  caption_ = caption.substr(0, kMaxCaption);
  hot_key_ = hot_key;
}

void MessageBox::Show() {
  if (!form_) return;
  min_width_ = static_cast<int>(caption_.size()) + 4;
  SizeAndPlace();
  auto button = std::make_unique<ButtonItem>((width_ - static_cast<int>(caption_.size())) / 2,
                                             LineCount() + 1, caption_, kFormFinish);
  button->SetHotKey(hot_key_);
  AddItem(std::move(button));
  AddItem(std::make_unique<KeyItem>(kKeyEsc, kFormFinish));
  RunBox();
}

PromptBox::PromptBox(FrameStyle frame_style, const std::string& title) : BoxBase(frame_style, title) {
  SetButton(1, "  ~O~K  ", 'O', kFormFinish);
  SetButton(2, " ~C~ancel ", 'C', kFormEscape);
  button_count_ = 2;
}

void PromptBox::SetButton(int index, const std::string& caption, KeyCode hot_key,
                          FormResult result) {
  if (index < 1 || index > 3) return;
  BoxButton& b = buttons_[static_cast<std::size_t>(index - 1)];
  b.caption = caption.substr(0, kMaxCaption);
  b.result = result;
  b.hot_key = hot_key;
  b.width = VisibleLength(b.caption);
  if (index == 3) button_count_ = 3;
}

FormResult PromptBox::Run() {
  // After the first run there is no window left, so a repeated call answers like Esc without
  // drawing.
  if (!form_) return kFormEscape;
  const int count = button_count_;
  int total = 0;
  for (int i = 0; i < count; ++i) total += buttons_[static_cast<std::size_t>(i)].width;
  // Reserves one column before, between and after the buttons: the default captions are 6 and 8
  // wide, so 14 + 2 + 1 = 17.
  min_width_ = total + count + 1;
  SizeAndPlace();
  // In a box 42 wide the default buttons get a gap of (42 - 14) / 3 = 9 and stand at columns 9 and
  // 9 + 9 + 6 = 24.
  const int gap = (width_ - total) / (count + 1);
  int column = gap;
  for (int i = 0; i < count; ++i) {
    const BoxButton& b = buttons_[static_cast<std::size_t>(i)];
    if (i > 0) column += gap + buttons_[static_cast<std::size_t>(i - 1)].width;
    auto button = std::make_unique<ButtonItem>(column, LineCount() + 1, b.caption, b.result);
    if (b.hot_key != 0) button->SetHotKey(b.hot_key);
    AddItem(std::move(button));
  }
  AddItem(std::make_unique<HotKeyItem>());
  return RunBox();
}

}  // namespace zentrel
