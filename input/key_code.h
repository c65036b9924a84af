#pragma once
#include <cstdint>

namespace zentrel {

// One numbering of keystrokes, mouse clicks and window events:
//   1..255      the character byte of a keystroke (code page 437)
//   256 + scan  a keystroke whose character byte is 0
//   407..419    cursor-block keys 327..339 with Alt held
//   427..439    the same with Shift held (no Alt)
//   447..459    the same with Ctrl held (neither Alt nor Shift)
//   513..525    mouse clicks
//   600, 601    window events made by a window's event filter
using KeyCode = uint16_t;

inline constexpr KeyCode kKeyNone = 0;
inline constexpr KeyCode kKeyBackspace = 8;
inline constexpr KeyCode kKeyTab = 9;
inline constexpr KeyCode kKeyEnter = 13;
inline constexpr KeyCode kKeyEsc = 27;
inline constexpr KeyCode kKeyCtrlS = 19;
inline constexpr KeyCode kKeySpace = 32;

inline constexpr KeyCode kKeyExtended = 256;  // added to the scan code of a 0 byte
inline constexpr KeyCode kKeyShiftTab = 271;
inline constexpr KeyCode kKeyAltD = 288;
inline constexpr KeyCode kKeyF1 = 315;
inline constexpr KeyCode kKeyF2 = 316;
inline constexpr KeyCode kKeyF3 = 317;
inline constexpr KeyCode kKeyF4 = 318;
inline constexpr KeyCode kKeyF5 = 319;
inline constexpr KeyCode kKeyF6 = 320;
inline constexpr KeyCode kKeyF7 = 321;
inline constexpr KeyCode kKeyF8 = 322;
inline constexpr KeyCode kKeyF9 = 323;
inline constexpr KeyCode kKeyF10 = 324;
inline constexpr KeyCode kKeyHome = 327;
inline constexpr KeyCode kKeyUp = 328;
inline constexpr KeyCode kKeyPgUp = 329;
inline constexpr KeyCode kKeyLeft = 331;
inline constexpr KeyCode kKeyRight = 333;
inline constexpr KeyCode kKeyEnd = 335;
inline constexpr KeyCode kKeyDown = 336;
inline constexpr KeyCode kKeyPgDn = 337;
inline constexpr KeyCode kKeyIns = 338;
inline constexpr KeyCode kKeyDel = 339;
inline constexpr KeyCode kKeyCtrlF5 = 354;
inline constexpr KeyCode kKeyCtrlHome = 375;  // its own scan code 119, not adjusted

// The cursor block 327..339 and what a modifier adds to it.
inline constexpr KeyCode kKeyCursorFirst = 327;
inline constexpr KeyCode kKeyCursorLast = 339;
inline constexpr KeyCode kKeyAltOffset = 80;
inline constexpr KeyCode kKeyShiftOffset = 100;
inline constexpr KeyCode kKeyCtrlOffset = 120;
inline constexpr KeyCode kKeyShiftUp = kKeyUp + kKeyShiftOffset;  // 428

// Mouse clicks (mouse mode 2).
inline constexpr KeyCode kLeftClick = 513;
inline constexpr KeyCode kRightClick = 514;
inline constexpr KeyCode kMiddleClick = 515;
inline constexpr KeyCode kLeftRightClick = 516;
inline constexpr KeyCode kLeftMiddleClick = 517;
inline constexpr KeyCode kRightMiddleClick = 518;
inline constexpr KeyCode kAllButtonsClick = 519;
inline constexpr KeyCode kLeftDoubleClick = 523;
inline constexpr KeyCode kRightDoubleClick = 524;
inline constexpr KeyCode kMiddleDoubleClick = 525;

// Window events, produced by a window's event filter only.
inline constexpr KeyCode kWindowClosed = 600;
inline constexpr KeyCode kWindowMoved = 601;

}  // namespace zentrel
