// The single-line edit control: its text, caret and selection, and the keys
// that change them, as a Windows edit control handles them.
#pragma once

#include <string>

#include "host/ui/frontend.h"
#include "host/win16/session_state.h"

namespace host::win16 {

enum class EditKeyOutcome {
  kNotEditKey,  // the key is the dialog manager's (Tab, Enter, Escape, Alt+...)
  kMoved,       // the caret or the selection moved; the text stayed
  kChanged,     // the text changed
  kRefused,     // the key would break the text limit: nothing changed, a beep
};

// What `key` does to the edit `edit`.
EditKeyOutcome EditControlKey(Window& edit, const host::ui::Key& key);

// The whole text selected, the caret at its end: focus that the dialog
// manager gives (Tab, a mnemonic, the first focus).
void SelectWholeText(Window& edit);
// The caret at the start, nothing selected: new text, or focus the program
// gives with SetFocus.
void CaretToStart(Window& edit);
// The text replaced as a whole (a response file's type), cut to the text
// limit; the caret after it.
void ReplaceEditText(Window& edit, const std::string& text);

}  // namespace host::win16
