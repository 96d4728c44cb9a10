#include "host/win16/system_menu.h"

namespace host::win16 {

using host::ui::Key;

bool SystemMenuTakesKey(const host::ui::SystemMenuView& menu, const Key& key) {
  return menu.open || menu.selected || key.kind == Key::Kind::kAltSpace || key.kind == Key::Kind::kF10;
}

bool SystemMenuKey(host::ui::SystemMenuView& menu, const Key& key) {
  auto openPopup = [&] {
    menu.open = true;
    menu.selected = true;
    menu.highlighted = 0;
  };
  auto leave = [&] {
    menu.open = false;
    menu.selected = false;
  };
  if (!menu.open) {
    if (key.kind == Key::Kind::kAltSpace) {
      openPopup();
    } else if (!menu.selected) {
      if (key.kind == Key::Kind::kF10) menu.selected = true;
    } else if (key.kind == Key::Kind::kEnter || key.kind == Key::Kind::kDown) {
      openPopup();
    } else if (key.kind == Key::Kind::kEscape || key.kind == Key::Kind::kF10) {
      leave();
    }
    return false;
  }
  auto choose = [&](int item) {
    if (item != 1 || !menu.closeEnabled) return false;  // greyed items do nothing
    leave();
    return true;
  };
  switch (key.kind) {
    case Key::Kind::kAltSpace:
    case Key::Kind::kF10:
      leave();
      return false;
    case Key::Kind::kEscape:
      menu.open = false;  // back to menu mode; a second Escape leaves it
      return false;
    case Key::Kind::kUp:
    case Key::Kind::kDown:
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
