/*
 * Replays terminal output through libvterm and answers questions about the resulting screen. Feed
 * pushes bytes into the emulator; the cell queries then fetch a fresh copy of a cell through
 * GetCell, which also converts the 1-based coordinates. Cursor visibility, shape and blink are not
 * polled: libvterm reports them through a callback during Feed or reset, and the object keeps the
 * last report. The cursor position is read from the emulator's state on demand.
 */
#include "support/vterm_screen.h"

#include <vterm.h>

namespace zentrel::test {

namespace {

// Encodes one code point in one to four bytes by its size. U+2554 takes the three-byte branch and
// becomes E2 95 94.
std::string Utf8(uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

VTermScreenCell GetCell(VTermScreen* screen, int column, int row) {
  VTermScreenCell cell{};
  // VTermPos holds the row first and counts from 0, so column 1, row 1 becomes {0, 0}.
  VTermPos pos{row - 1, column - 1};
  vterm_screen_get_cell(screen, pos, &cell);
  return cell;
}

int Index(const VTermColor& c) {
  // The default flag sits beside the indexed or RGB type in the same field, so it must be tested
  // first; otherwise a default colour could be returned as a palette index.
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;  // direct colour
}

// Takes the colour by value because libvterm converts it in place. Red AA, green 55 and blue 00
// pack to 0xAA5500.
int Rgb(VTermScreen* screen, VTermColor c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  vterm_screen_convert_color_to_rgb(screen, &c);
  return (c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue;
}

// Has the exact signature libvterm expects and passes on to the member, whose int and void
// pointers let the header do without vterm.h.
int OnSetTermProp(VTermProp prop, VTermValue* value, void* user) {
  return VtermScreen::SetTermProp(static_cast<int>(prop), value, user);
}

}  // namespace

int VtermScreen::SetTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<VtermScreen*>(user);
  auto* v = static_cast<VTermValue*>(value);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE: self->cursor_visible_ = v->boolean != 0; break;
    case VTERM_PROP_CURSORSHAPE: self->cursor_shape_ = v->number; break;
    case VTERM_PROP_CURSORBLINK: self->cursor_blink_ = v->boolean != 0; break;
    default: break;
  }
  return 1;
}

// vterm_new takes rows before columns. The callback table is static because libvterm keeps a
// pointer to it, and it is registered before the reset so that the cursor properties the reset
// reports reach this object.
VtermScreen::VtermScreen(int columns, int rows, bool utf8)
    : columns_(columns), rows_(rows), vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  screen_ = vterm_obtain_screen(vt_);
  static const VTermScreenCallbacks callbacks = {
      nullptr, nullptr, nullptr, &OnSetTermProp, nullptr, nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
}

void VtermScreen::EnableAlternateScreen() { vterm_screen_enable_altscreen(screen_, 1); }

// Frees the screen layer as well, so screen_ needs no release of its own.
VtermScreen::~VtermScreen() { vterm_free(vt_); }

void VtermScreen::Feed(std::string_view bytes) {
  // The parser keeps its state between calls, so an escape sequence may be split across two feeds.
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

std::string VtermScreen::CellText(int column, int row) const {
  VTermScreenCell cell = GetCell(screen_, column, row);
  // A cell never written holds no character; the space keeps the columns of Dump aligned.
  if (cell.chars[0] == 0) return " ";
  std::string out;
  // A cell can hold a base character followed by combining marks; the list ends at a zero or when
  // the array is full.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) out += Utf8(cell.chars[i]);
  return out;
}

int VtermScreen::Foreground(int column, int row) const { return Index(GetCell(screen_, column, row).fg); }
int VtermScreen::Background(int column, int row) const { return Index(GetCell(screen_, column, row).bg); }
int VtermScreen::ForegroundRgb(int column, int row) const {
  return Rgb(screen_, GetCell(screen_, column, row).fg);
}
int VtermScreen::BackgroundRgb(int column, int row) const {
  return Rgb(screen_, GetCell(screen_, column, row).bg);
}
bool VtermScreen::Bold(int column, int row) const { return GetCell(screen_, column, row).attrs.bold != 0; }
bool VtermScreen::Reverse(int column, int row) const { return GetCell(screen_, column, row).attrs.reverse != 0; }
bool VtermScreen::Underline(int column, int row) const { return GetCell(screen_, column, row).attrs.underline != 0; }
bool VtermScreen::Blink(int column, int row) const { return GetCell(screen_, column, row).attrs.blink != 0; }

int VtermScreen::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int VtermScreen::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

std::string VtermScreen::Dump() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) out += CellText(column, row);
    out += '\n';
  }
  return out;
}

}  // namespace zentrel::test
