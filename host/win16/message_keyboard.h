// Message boxes as the dialog manager runs them: the one table of their
// buttons, the keys that choose them, and the wait for the answer.
#pragma once

#include <vector>

#include "host/ui/frontend.h"

namespace host::win16 {

// The buttons of a box of `style`, in order, the first the default.
std::vector<host::ui::MessageButtonView> MessageButtons(host::ui::MessageStyle style);

// Fills the buttons, the focus and the Escape answer of a view that has
// its style.
void PrepareMessageView(host::ui::MessageView* view);

// One key in the box: the answer it gives, or 0 when it gives none (the
// focus or the system menu may have moved).
int MessageKey(host::ui::MessageView& view, const host::ui::Key& key);

// Shows the box and waits for its answer. `showLine` writes the box's line
// in the transcript (the disk prompt writes its own). The answer goes to
// the transcript and the recording. Throws host::ui::RunAborted when the
// front end gives up.
int RunMessageBox(host::ui::MessageView view, bool showLine);

}  // namespace host::win16
