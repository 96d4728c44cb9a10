/*
 * Turns one key at a time into a change of the system menu's state, kept wholly in the caller's
 * view, and reports when Close is chosen.
 */
#include "host/win16/system_menu.h"

namespace host::win16 {

using host::ui::Key;

bool SystemMenuKey(host::ui::SystemMenuView& menu, const Key& key) {
  if (!menu.open) {
    if (key.kind == Key::Kind::kAltSpace) {
      menu.open = true;
      menu.highlighted = 0;
    }
    return false;
  }
  auto choose = [&](int item) {
    if (item != 1 || !menu.closeEnabled) return false;  // greyed items do nothing
    menu.open = false;
    return true;
  };
  switch (key.kind) {
    case Key::Kind::kAltSpace:
    case Key::Kind::kEscape:
      menu.open = false;
      return false;
    case Key::Kind::kUp:
    case Key::Kind::kDown:
      // With just two items, 0 for Move and 1 for Close, Up and Down both swap 0 and 1, wrapping
      // at either end.
      menu.highlighted = 1 - menu.highlighted;
      return false;
    case Key::Kind::kEnter:
      return choose(menu.highlighted);
    case Key::Kind::kChar:
    case Key::Kind::kAlt:
      if (key.ch == 'c' || key.ch == 'C') return choose(1);
      return false;
    default:
      return false;
  }
}

}  // namespace host::win16
