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

// What the user did, as the manager decided it: to the transcript and the
// recording.
void Transcribe(const host::ui::DialogAction& action);
// A click on a control: the focus to it, an auto button's check, the
// notification; transcribed.
void ClickControl(HWND dialog, Window& control);
// A push button pressed by a key (Enter, Escape): the notification without
// a focus move; transcribed as its click.
void PressButton(HWND dialog, Window& button);
// The system-menu Close; transcribed.
void CloseDialog(HWND dialog);
// The focus as the dialog manager gives it: an edit's whole text selected.
void GiveFocus(HWND control);
// Text keyed into an edit goes to the transcript once, as one whole-text
// replace, when the next action that is no edit key comes.
void CommitTypedText(Window& dialog);

}  // namespace host::win16
