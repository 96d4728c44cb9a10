// The dialog manager's pieces shared by the files of host/win16: the view a
// front end is shown and the handling of a user action.
#pragma once

#include "host/ui/frontend.h"
#include "host/win16/session_state.h"

namespace host::win16 {

host::ui::DialogView BuildDialogView(const Window& dialog);
// Applies one action of the user to the dialog, as Windows 3.1 does.
void ApplyDialogAction(HWND dialog, const host::ui::DialogAction& action);
// A control message (BM_SETCHECK, BM_GETCHECK, EM_LIMITTEXT).
LRESULT ControlMessage(Window& control, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace host::win16
