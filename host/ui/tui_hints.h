// The key-hint line of the text front end: what the keys do on the element
// on top, worked out from the view the dialog manager hands over. Pure, so
// it can be tested without a terminal.
#pragma once

#include <string>
#include <vector>

#include "host/ui/frontend.h"

namespace host::ui::tui {

// A dialog: Tab and Shift+Tab, Enter naming the push button it presses,
// Escape where the dialog has a usable Cancel, Alt+letter where a control
// has a mnemonic, and Space unless the focus is in an edit field (where
// Space is typed).
std::vector<std::string> DialogHints(const DialogView& view);

// A message box: the buttons' letters, Tab where there is more than one
// button, Enter naming the focused button, Escape where the box has Cancel.
std::vector<std::string> MessageHints(const MessageView& message);

// The copy gauge.
std::vector<std::string> GaugeHints();

// The system menu, open or in menu mode.
std::vector<std::string> SystemMenuHints();

// The line for a terminal `cols` wide: as many of the hints as fit whole,
// in order, two blanks apart.
std::string HintLine(const std::vector<std::string>& hints, int cols);

}  // namespace host::ui::tui
