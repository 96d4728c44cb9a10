// The copy gauge's keys, as the dialog manager takes them for its one
// button: Enter, Space, Escape and Alt+F4 press Cancel; letters do nothing
// (Cancel has no mnemonic); Alt+Space opens its system menu and F10 enters
// menu mode on it; the menu's Close is Cancel.
#pragma once

#include "host/ui/frontend.h"

namespace host::win16 {

// True when `key` presses the gauge's Cancel; `menu` is the gauge's system
// menu, opened and closed here.
bool GaugeKeyCancels(host::ui::SystemMenuView& menu, const host::ui::Key& key);

}  // namespace host::win16
