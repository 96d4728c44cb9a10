/*
 * Offers each key to the system menu first; only a key the menu does not take is tested against
 * the keys that press Cancel.
 */
#include "host/win16/gauge_keys.h"

#include "host/win16/system_menu.h"

namespace host::win16 {

bool GaugeKeyCancels(host::ui::SystemMenuView& menu, const host::ui::Key& key) {
  using K = host::ui::Key::Kind;
  if (SystemMenuTakesKey(menu, key)) {
    menu.closeEnabled = true;
    return SystemMenuKey(menu, key);
  }
  switch (key.kind) {
    case K::kEnter: case K::kEscape: case K::kAltF4: return true;
    case K::kChar: return key.ch == ' ';
    default: return false;
  }
}

}  // namespace host::win16
