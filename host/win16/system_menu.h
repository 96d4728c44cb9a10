// The system menu of the element on top: Move, always greyed, since nothing
// moves here, and Close (Alt+F4), greyed where Close does nothing. Alt+Space
// opens it; F10 enters menu mode on it, from which Enter or Down opens it.
#pragma once

#include "host/ui/frontend.h"

namespace host::win16 {

// True when `key` is the menu's: while it is open or in menu mode every key
// is, otherwise Alt+Space and F10.
bool SystemMenuTakesKey(const host::ui::SystemMenuView& menu, const host::ui::Key& key);

// A key for the menu (one SystemMenuTakesKey gives it). Open, Up and Down
// move the highlight, Enter or the item's letter chooses, Escape closes the
// popup back to menu mode and Alt+Space closes it altogether; in menu mode
// Enter, Down and Alt+Space open it, Escape and F10 leave; every other key
// does nothing (Tab included). True when Close was chosen (the menu is then
// closed). `menu.closeEnabled` is the caller's to set.
bool SystemMenuKey(host::ui::SystemMenuView& menu, const host::ui::Key& key);

}  // namespace host::win16
