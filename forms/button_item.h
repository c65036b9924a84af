#pragma once
#include <string>

#include "forms/form_item.h"

namespace zentrel {

// A one-line push button with a shadow: its caption (with "~" around the hot letter) in
// the button colours, a row of upper half blocks under it and a lower half block after
// it. Its hot key or a click presses it at once; Enter or a click presses the current one.
//
//   ButtonItem ok(10, 5, "  ~O~K  ", kFormFinish);   // columns 10 to 15
//   ok.SetHotKey('O');
class ButtonItem : public LabelledItem {
 public:
  static constexpr std::size_t kCaptionCapacity = 25;

  // Spans column to column + (caption width without markers) - 1 on row; the caption is
  // cut to 25 characters.
  ButtonItem(int column, int row, const std::string& caption, FormResult result);

  // The labelled item's test; a hit sets EscapeRequested for kFormEscape
  // and HelpRequested for kFormHelp (and clears them otherwise).
  bool Contains(int column, int row) override;
  // Whether key is the button's hot key, with the same two flags on a match.
  bool MatchesKey(KeyCode key) override;
  // Caption and shadow; focused, the cursor stands in the caption's middle.
  void Draw(DisplayMode mode) override;
  // Draws it focused and shows the help; its hot key or a left click answers the
  // result at once, anything else 0.
  FormResult Enter(KeyCode key, int column, int row) override;
  // Enter or a left click answers the result.
  FormResult HandleKey(KeyCode key, int column, int row) override;
  ~ButtonItem() override = default;

  const std::string& Caption() const { return caption_; }
  FormResult Result() const { return result_; }

 private:
  void SetFlags();

  std::string caption_;
  FormResult result_;
};

}  // namespace zentrel
