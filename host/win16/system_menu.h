// The system menu of the element on top (Alt+Space): Move, always greyed,
// since nothing moves here, and Close, greyed where Close does nothing.
#pragma once

#include "host/ui/frontend.h"

namespace host::win16 {

// A key for the menu: Alt+Space opens it and, open, closes it again; open,
// Up and Down move the highlight, Enter or the item's letter chooses,
// Escape closes it, and other keys do nothing. True when Close was chosen
// (the menu is then closed). `menu.closeEnabled` is the caller's to set.
bool SystemMenuKey(host::ui::SystemMenuView& menu, const host::ui::Key& key);

}  // namespace host::win16
