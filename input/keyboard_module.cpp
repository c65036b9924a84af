#include "input/keyboard_module.h"

#include <memory>

#include "input/char_classes.h"
#include "input/key_input.h"
#include "input/mouse_device.h"
#include "text/string_utils.h"

namespace zentrel {

namespace {
std::unique_ptr<CharClasses> g_chars;
std::unique_ptr<MouseDevice> g_mouse;
std::unique_ptr<KeyInput> g_keys;
}  // namespace

CharClasses& Chars() { return *g_chars; }
MouseDevice& Mouse() { return *g_mouse; }
KeyInput& Keys() { return *g_keys; }

void StartKeyboard() {
  // KeyInput reads the mouse's presence when it is made, so the old one goes first.
  g_keys.reset();
  g_chars = std::make_unique<CharClasses>();
  SetCaseProcedures(CaseProcedures{g_chars->UpCase, g_chars->LowCase});
  g_mouse = std::make_unique<MouseDevice>();
  g_keys = std::make_unique<KeyInput>();
}

}  // namespace zentrel
