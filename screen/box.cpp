/*
 * Draws window frames, titles, separator lines and shadows as character cells through the shared
 * screen writer. DrawBox is the centre: it hands the title bar style to a routine of its own, and
 * for other styles writes the border from a table of ten characters and then lays the title over
 * it. Shadows are separate: ShadowCover works out the box and shadow together, and DrawShadow
 * fills the part outside the box. Corner coordinates are inclusive and count from 1.
 */
#include "screen/box.h"

#include <algorithm>
#include <array>

#include "screen/screen_writer.h"
#include "screen/shadow_settings.h"

namespace zentrel {

namespace {

// The ten frame characters of a style: top-left, top, top-right, left, right T-piece,
// bottom-right, bottom-left, left T-piece, right, bottom.
using FrameChars = std::array<uint8_t, 10>;

FrameChars FrameOf(FrameStyle style) {
  switch (style) {
    case kFrameBlank: return {32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
    case kFrameSingle: return {218, 196, 191, 179, 180, 217, 192, 195, 179, 196};
    case kFrameDouble: return {201, 205, 187, 186, 185, 188, 200, 204, 186, 205};
    case kFrameDoubleSides: return {214, 196, 183, 186, 182, 189, 211, 199, 186, 196};
    case kFrameDoubleTop: return {213, 205, 184, 179, 181, 190, 212, 198, 179, 205};
    case kFrameRaised: return {218, 196, 183, 179, 181, 188, 212, 198, 186, 205};
    // A value that names none of the styles above is used as a character code itself: 42 gives a
    // frame made of "*" throughout.
    default: {
      FrameChars f;
      f.fill(static_cast<uint8_t>(style));
      return f;
    }
  }
}

std::string One(uint8_t ch) { return std::string(1, static_cast<char>(ch)); }

bool StartsWithAny(const std::string& t, const char* codes) {
  return !t.empty() && std::string_view(codes).find(t[0]) != std::string_view::npos;
}

enum class Across { kLeft, kCentre, kRight };
enum class Down { kTop, kBar, kBottom };

// The title bar style: a block bar, the title under it, a line of "_" below.
void DrawTitleBarBox(int x1, int y1, int x2, int y2, uint8_t borderAttr, uint8_t titleAttr,
                     uint8_t bodyAttr, const std::string& title) {
  ScreenWriter& s = Screen();
  // The fill covers the whole rectangle, so it has to come before the bar, the title and the
  // divider.
  s.FillRect(x1, y1, x2, y2, bodyAttr, ' ');
  s.WriteAt(x1, y1, borderAttr, Replicate(x2 - x1 + 1, 223));
  s.WriteAt(x1, y1 + 2, borderAttr, Replicate(x2 - x1 + 1, '_'));
  s.WriteCentredIn(x1, x2, y1 + 1, titleAttr, title);
}

// Example: "|>Setup" on (10, 3)-(49, 12) puts "Setup" in a title bar on row 4, ending at
// column 48, with the divider on row 5.
void PlaceTitle(int x1, int y1, int x2, int y2, int leftMargin, int rightMargin,
                uint8_t borderAttr, uint8_t titleAttr, const FrameChars& f, std::string t) {
  ScreenWriter& s = Screen();
  // Accepts the two position marks in either order by putting the horizontal one first: "|>Setup"
  // becomes ">|Setup", which the steps below can read one mark at a time.
  if (t.size() >= 2 && std::string_view("<+>").find(t[1]) != std::string_view::npos &&
      std::string_view("^|_").find(t[0]) != std::string_view::npos)
    std::swap(t[0], t[1]);

  Across across = Across::kCentre;
  if (t[0] == '<') across = Across::kLeft;
  if (t[0] == '>') across = Across::kRight;
  if (StartsWithAny(t, "<+>")) t.erase(0, 1);
  if (t.empty()) return;

  Down down = Down::kTop;
  // A bar needs a row between the top and bottom edges. In a lower box the mark is still removed,
  // but the title goes on the top border.
  if (t[0] == '|' && y2 - y1 > 1) down = Down::kBar;
  if (t[0] == '_') down = Down::kBottom;
  if (StartsWithAny(t, "^|_")) t.erase(0, 1);
  if (t.empty()) return;

  // Between columns 10 and 49 a bar title may fill the 38 interior columns, while a border title
  // gets 36 so that some of the line stays visible. Margins of 3 and 3 cut a top title to 30;
  // longer text loses its end.
  int room = 0;
  switch (down) {
    case Down::kBar: room = x2 - x1 - 1; break;
    case Down::kTop: room = x2 - x1 - 3 - (leftMargin + rightMargin); break;
    case Down::kBottom: room = x2 - x1 - 3; break;
  }
  if (room <= 0)
    t.clear();
  else if (static_cast<int>(t.size()) > room)
    t.resize(static_cast<std::size_t>(room));

  // Columns 1 to 38 of the divider lie between two T-pieces that replace the side lines, so it
  // joins the frame.
  if (down == Down::kBar)
    s.WriteAt(x1, y1 + 2, borderAttr, One(f[7]) + Replicate(x2 - x1 - 1, f[1]) + One(f[4]));
  if (t.empty()) return;

  int row = y1, left = x1 + 1, right = x2 - 1, centreFrom = x1, centreTo = x2;
  // Margins count on the top border alone. Centring happens between them, so unequal margins move
  // the title off the middle of the box.
  if (down == Down::kTop) {
    left = x1 + 1 + leftMargin;
    right = x2 - 1 - rightMargin;
    centreFrom = left;
    centreTo = right;
  } else {
    row = down == Down::kBar ? y1 + 1 : y2;
  }
  switch (across) {
    case Across::kLeft: s.WriteAt(left, row, titleAttr, t); break;
    case Across::kCentre: s.WriteCentredIn(centreFrom, centreTo, row, titleAttr, t); break;
    case Across::kRight: s.WriteRight(right, row, titleAttr, t); break;
  }
}

}  // namespace

void DrawBox(int x1, int y1, int x2, int y2, int leftMargin, int rightMargin, uint8_t borderAttr,
             uint8_t titleAttr, uint8_t bodyAttr, FrameStyle style, bool clearInterior,
             const std::string& title) {
  // This style ignores the margins and clearInterior: its interior is cleared even for FrameBox.
  // Position marks in the title are not interpreted and would be shown as text.
  if (style == kFrameTitleBar) {
    DrawTitleBarBox(x1, y1, x2, y2, borderAttr, titleAttr, bodyAttr, title);
    return;
  }
  ScreenWriter& s = Screen();
  const FrameChars f = FrameOf(style);
  s.WriteAt(x1, y1, borderAttr, One(f[0]));
  s.WriteAt(x1 + 1, y1, borderAttr, Replicate(x2 - x1 - 1, f[1]));
  s.WriteAt(x2, y1, borderAttr, One(f[2]));
  for (int r = y1 + 1; r <= y2 - 1; ++r) {
    s.WriteAt(x1, r, borderAttr, One(f[3]));
    s.WriteAt(x2, r, borderAttr, One(f[8]));
  }
  if (clearInterior) s.FillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, bodyAttr, ' ');
  s.WriteAt(x1, y2, borderAttr, One(f[6]));
  s.WriteAt(x1 + 1, y2, borderAttr, Replicate(x2 - x1 - 1, f[9]));
  s.WriteAt(x2, y2, borderAttr, One(f[5]));
  // Comes last because the title overwrites part of the finished border, and a bar title also
  // overwrites interior rows.
  if (!title.empty())
    PlaceTitle(x1, y1, x2, y2, leftMargin, rightMargin, borderAttr, titleAttr, f,
               title.substr(0, 255));
}

void FrameBox(int x1, int y1, int x2, int y2, uint8_t attr, FrameStyle style) {
  DrawBox(x1, y1, x2, y2, 0, 0, attr, attr, attr, style, false, std::string());
}

void FilledBox(int x1, int y1, int x2, int y2, uint8_t attr, FrameStyle style) {
  DrawBox(x1, y1, x2, y2, 0, 0, attr, attr, attr, style, true, std::string());
}

void HorizontalLine(int x1, int x2, int y, uint8_t attr, FrameStyle style) {
  // A style not matched below supplies its own value as the character code.
  uint8_t ch = static_cast<uint8_t>(style);
  if (style == kFrameBlank) ch = ' ';
  if (style == kFrameDouble || style == kFrameDoubleTop) ch = 205;
  if (style == kFrameSingle || style == kFrameDoubleSides) ch = 196;
  Screen().WriteAt(x1, y, attr, Replicate(x2 - x1 + 1, ch));
}

// Position 0 puts the shadow above left, 1 above right, 2 below left and other values below right.
// A box (10, 3)-(49, 12) with width 2, depth 1 and the last placing gives (10, 3)-(51, 13), then
// cut to the screen.
void ShadowCover(int x1, int y1, int x2, int y2, int& cx1, int& cy1, int& cx2, int& cy2) {
  const ShadowSettings& sh = Shadows();
  const int w = sh.width, d = sh.depth;
  cx1 = x1;
  cy1 = y1;
  cx2 = x2;
  cy2 = y2;
  switch (sh.position) {
    case 0: cx1 -= w; cy1 -= d; break;
    case 1: cy1 -= d; cx2 += w; break;
    case 2: cx1 -= w; cy2 += d; break;
    default: cx2 += w; cy2 += d; break;
  }
  cx1 = std::max(cx1, 1);
  cy1 = std::max(cy1, 1);
  cx2 = std::min(cx2, Screen().Width());
  cy2 = std::min(cy2, Screen().Depth());
}

void DrawShadow(int x1, int y1, int x2, int y2) {
  const ShadowSettings& sh = Shadows();
  const int w = sh.width, d = sh.depth;
  int cx1, cy1, cx2, cy2;
  ShadowCover(x1, y1, x2, y2, cx1, cy1, cx2, cy2);
  struct Piece {
    int x1, y1, x2, y2;
  };
  std::array<Piece, 2> pieces;
  // Two strips form an L without overlapping, set off from the box's corners by width and depth.
  // For that same box they are (12, 13)-(51, 13) below and (50, 4)-(51, 12) at the right.
  switch (sh.position) {
    case 0: pieces = {{{cx1, cy1, x1 - 1, y2 - d}, {x1, cy1, x2 - w, y1 - 1}}}; break;
    case 1: pieces = {{{x1 + w, cy1, cx2, y1 - 1}, {x2 + 1, y1, cx2, y2 - d}}}; break;
    case 2: pieces = {{{cx1, y1 + d, x1 - 1, cy2}, {x1, y2 + 1, x2 - w, cy2}}}; break;
    default: pieces = {{{x1 + w, y2 + 1, cx2, cy2}, {x2 + 1, y1 + d, cx2, y2}}}; break;
  }
  for (const Piece& p : pieces) {
    // Cutting at the screen edge can turn a strip inside out: a box ending at column 80 of 80
    // would have its right strip run from 81 to 80.
    if (p.x1 > p.x2 || p.y1 > p.y2) continue;
    // A blank shadow character means that just the colour is passed on; another character is
    // written over the covered cells.
    if (sh.ch == ' ')
      Screen().PaintRect(p.x1, p.y1, p.x2, p.y2, sh.attr);
    else
      Screen().FillRect(p.x1, p.y1, p.x2, p.y2, sh.attr, sh.ch);
  }
}

}  // namespace zentrel
