// The dialog manager's answer to the user: clicks, typing, Close, focus
// moves and keys, and the button and edit control messages.
#include "host/ui/session.h"
#include "host/win16/dialog_keyboard.h"
#include "host/win16/dialog_manager.h"
#include "host/win16/edit_control.h"

namespace host::win16 {
namespace {

using host::ui::ControlKind;
using host::ui::DialogAction;

bool Usable(const Window* c) { return c && c->enabled && c->visible; }

// Packed as in 16-bit Windows: the control id in wParam, the control's handle in the low word of
// lParam and the notification code in the high word.
void Notify(HWND dialog, const Window& control, WORD code) {
  Deliver(dialog, WM_COMMAND, static_cast<WPARAM>(control.id), MAKELONG(control.handle, code));
}

}  // namespace

void Transcribe(const DialogAction& action) {
  if (host::ui::Transcript* t = host::ui::CurrentTranscript()) t->DialogActionTaken(action);
  if (host::ui::Recorder* r = host::ui::CurrentRecorder()) r->DialogActed(action);
}

// The selection comes after SetFocus, so the whole text ends up selected wherever SetFocus left
// the caret.
void GiveFocus(HWND control) {
  SetFocus(control);
  Window* w = FindWindow(control);
  if (w && w->controlKind == ControlKind::kEdit) SelectWholeText(*w);
}

// DialogKey sets `editTyped` at each change but records nothing; the text is read here, so typing
// a, b, c into an empty edit gives one kType entry "abc". The mark is cleared first, so a second
// call does nothing.
void CommitTypedText(Window& dialog) {
  if (dialog.editTyped == 0) return;
  Window* edit = FindWindow(dialog.editTyped);
  dialog.editTyped = 0;
  if (edit) Transcribe(DialogAction{DialogAction::Kind::kType, edit->id, edit->text});
}

void ClickControl(HWND dialogHandle, Window& control) {
  HWND c = control.handle;
  if (control.controlKind == ControlKind::kEdit) {
    GiveFocus(c);
    return;
  }
  if (control.controlKind == ControlKind::kStaticText || control.controlKind == ControlKind::kBlackFrame ||
      control.controlKind == ControlKind::kGroupBox || control.controlKind == ControlKind::kIcon)
    return;  // static controls take no clicks
  // Recorded before the focus moves and the program is notified, so the click stands ahead of
  // whatever they set off.
  Transcribe(DialogAction{DialogAction::Kind::kClick, control.id, {}});
  SetFocus(c);
  switch (control.controlKind) {
    case ControlKind::kRadioButton:
      // The low four style bits hold the button type. A radio button of another type keeps its
      // check here and only sends BN_CLICKED.
      if ((control.style & 0x0F) == BS_AUTORADIOBUTTON) {
        Window* dialog = FindWindow(dialogHandle);
        if (!dialog) return;
        for (HWND other : GroupOf(*dialog, c)) {
          Window* w = FindWindow(other);
          // BM_SETCHECK moves WS_TABSTOP along with the check, which leaves the clicked button as
          // the group's tab stop.
          if (w && w->controlKind == ControlKind::kRadioButton && (w->style & 0x0F) == BS_AUTORADIOBUTTON)
            ControlMessage(*w, BM_SETCHECK, other == c ? 1 : 0, 0);
        }
      }
      break;
    case ControlKind::kAutoCheckBox: {
      bool threeState = (control.style & 0x0F) == BS_AUTO3STATE;
      // Three states go 0, 1, 2 and back to 0; with two, any nonzero check becomes 0.
      control.check = threeState ? (control.check + 1) % 3 : (control.check ? 0 : 1);
      break;
    }
    default:
      break;
  }
  if (Window* w = FindWindow(c)) Notify(dialogHandle, *w, BN_CLICKED);
}

void PressButton(HWND dialogHandle, Window& button) {
  Transcribe(DialogAction{DialogAction::Kind::kClick, button.id, {}});
  Notify(dialogHandle, button, BN_CLICKED);
}

void CloseDialog(HWND dialogHandle) {
  Transcribe(DialogAction{DialogAction::Kind::kClose, 0, {}});
  Deliver(dialogHandle, WM_CLOSE, 0, 0);
}

void ApplyDialogAction(HWND dialogHandle, const DialogAction& action) {
  Window* dialog = FindWindow(dialogHandle);
  if (!dialog) return;
  dialog->refused = false;
  // Keys leave before the commit below: DialogKey commits by itself, and only once a key is not
  // the edit's, so a run of typing stays together.
  if (action.kind == DialogAction::Kind::kKey) {
    DialogKey(dialogHandle, action.key);
    return;
  }
  dialog->systemMenu.open = false;
  dialog->systemMenu.selected = false;
  // Text typed earlier must enter the transcript ahead of the action that follows it.
  CommitTypedText(*dialog);
  switch (action.kind) {
    case DialogAction::Kind::kClick: {
      Window* c = FindControl(*dialog, action.control);
      if (!Usable(c)) return;  // disabled and missing controls refuse clicks
      ClickControl(dialogHandle, *c);
      return;
    }
    case DialogAction::Kind::kType: {
      Window* c = FindControl(*dialog, action.control);
      if (!Usable(c) || c->controlKind != ControlKind::kEdit) return;
      // The transcript gets the text as asked for; ReplaceEditText may then cut it to the edit's
      // limit.
      Transcribe(action);
      SetFocus(c->handle);
      ReplaceEditText(*c, action.text);
      Notify(dialogHandle, *c, EN_CHANGE);
      return;
    }
    case DialogAction::Kind::kClose:
      CloseDialog(dialogHandle);
      return;
    case DialogAction::Kind::kFocus: {
      Window* c = FindControl(*dialog, action.control);
      if (Usable(c)) GiveFocus(c->handle);
      return;
    }
    case DialogAction::Kind::kAbort:
    case DialogAction::Kind::kKey:
      return;
  }
}

LRESULT ControlMessage(Window& control, UINT message, WPARAM wParam, LPARAM) {
  bool checkable = control.controlKind == ControlKind::kRadioButton ||
                   control.controlKind == ControlKind::kCheckBox ||
                   control.controlKind == ControlKind::kAutoCheckBox;
  switch (message) {
    case BM_SETCHECK:
      // 0, 1 and 2 are kept, anything higher counts as 1; controls without a check ignore the
      // message.
      if (checkable) control.check = wParam > 2 ? 1 : wParam;
      // As the Windows button control does: Tab reaches a radio group at
      // its checked button only.
      if (control.controlKind == ControlKind::kRadioButton) {
        if (control.check) control.style |= WS_TABSTOP;
        else control.style &= ~static_cast<DWORD>(WS_TABSTOP);
      }
      return 0;
    case BM_GETCHECK:
      return checkable ? control.check : 0;
    case EM_LIMITTEXT:
      // A limit of 0 means none to the edit code. Text already longer is not cut here.
      if (control.controlKind == ControlKind::kEdit) control.textLimit = wParam;
      return 0;
    case WM_SETTEXT:
      // New text: the caret at its start, nothing selected.
      if (control.controlKind == ControlKind::kEdit) CaretToStart(control);
      return 0;
    default:
      return 0;
  }
}

}  // namespace host::win16
