#pragma once
#include <cstdint>
#include <string>

namespace zentrel {

// The byte that selects a box's ten frame characters; the code reads the names unqualified.
enum class FrameStyle : uint8_t {
  kFrameBlank = 0,
  kFrameSingle = 1,
  kFrameDouble = 2,
  kFrameDoubleSides = 3,  // single top and bottom, double sides
  kFrameDoubleTop = 4,    // double top and bottom, single sides
  kFrameRaised = 5,       // single top and left, double bottom and right
  kFrameTitleBar = 6,     // block title bar, no sides
};
using enum FrameStyle;
// Styles 7 to 255 draw the whole frame with the character of that code.
constexpr FrameStyle FrameOfCharacter(uint8_t code) { return static_cast<FrameStyle>(code); }
// Whether the style draws lines (single or double), not blanks, a title bar or a character.
constexpr bool IsLineFrame(FrameStyle style) { return style >= kFrameSingle && style <= kFrameRaised; }

// All of these draw on Screen() with its text operations, so coordinates are relative to
// the clip window while one is active. Callers keep x2 >= x1 + 1 and y2 >= y1 + 1.

// A frame in borderAttr, the interior cleared in bodyAttr when asked, and the title in
// titleAttr. The title may start with placement codes: "<" left, "+" centred, ">" right;
// "^" top edge, "|" title bar under the top edge, "_" bottom edge. A title on the top
// edge keeps leftMargin and rightMargin cells away from the corners.
void DrawBox(int x1, int y1, int x2, int y2, int leftMargin, int rightMargin, uint8_t borderAttr,
             uint8_t titleAttr, uint8_t bodyAttr, FrameStyle style, bool clearInterior,
             const std::string& title);
// A frame only, in one attribute.
void FrameBox(int x1, int y1, int x2, int y2, uint8_t attr, FrameStyle style);
// A frame with its interior cleared, in one attribute.
void FilledBox(int x1, int y1, int x2, int y2, uint8_t attr, FrameStyle style);
// A line of the style's horizontal character from x1 to x2 on row y.
void HorizontalLine(int x1, int x2, int y, uint8_t attr, FrameStyle style);

// The rectangle widened by its shadow (Shadows()) and kept on the screen.
void ShadowCover(int x1, int y1, int x2, int y2, int& cx1, int& cy1, int& cx2, int& cy2);
// Shades the cells beside and below (as Shadows() says) the rectangle.
void DrawShadow(int x1, int y1, int x2, int y2);

}  // namespace zentrel
