// The dialog manager's keyboard: the Tab order, the groups the arrow keys
// move in, the mnemonics, the Enter and Escape targets, and what a key does
// in the dialog on top.
#pragma once

#include "host/ui/frontend.h"
#include "host/win16/session_state.h"

namespace host::win16 {

// The push button Enter presses: the focused one, else the default one
// (else OK); null when there is none that can be pressed.
Window* EnterTarget(const Window& dialog);
// The button Escape presses: a usable Cancel; null for none.
Window* EscapeTarget(const Window& dialog);
// The group `control` belongs to, in template order from its first: from
// the last WS_GROUP control at or before it to the one before the next,
// wrapping past the template's end. Empty when the dialog lacks it.
std::vector<HWND> GroupOf(const Window& dialog, HWND control);
// The first control Tab reaches; 0 for none.
HWND FirstTabTarget(const Window& dialog);

// Fills what the keyboard rules give each control (tab index, group,
// mnemonic) and the dialog (Enter and Escape targets).
void FillKeyboardFacts(const Window& dialog, host::ui::DialogView* view);

// One key pressed in the dialog.
void DialogKey(HWND dialog, const host::ui::Key& key);

}  // namespace host::win16
