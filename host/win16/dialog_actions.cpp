// The dialog manager's answer to the user: clicks, typing, Enter, Escape,
// Close and focus moves, and the button and edit control messages.
#include "host/ui/session.h"
#include "host/win16/dialog_manager.h"

namespace host::win16 {
namespace {

using host::ui::ControlKind;
using host::ui::DialogAction;

bool Usable(const Window* c) { return c && c->enabled && c->visible; }

void Notify(HWND dialog, const Window& control, WORD code) {
  Deliver(dialog, WM_COMMAND, static_cast<WPARAM>(control.id), MAKELONG(control.handle, code));
}

// The controls of one group: from the nearest WS_GROUP control at or
// before `control` up to the next one, in template order.
std::vector<HWND> GroupOf(const Window& dialog, HWND control) {
  const std::vector<HWND>& all = dialog.controls;
  int n = static_cast<int>(all.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (all[static_cast<std::size_t>(i)] == control) at = i;
  if (at < 0) return {};
  auto groupStart = [&](int i) {
    Window* w = FindWindow(all[static_cast<std::size_t>(i)]);
    return w && (w->style & WS_GROUP);
  };
  int start = at;
  while (start > 0 && !groupStart(start)) --start;
  std::vector<HWND> group;
  for (int i = start; i < n; ++i) {
    if (i > start && groupStart(i)) break;
    group.push_back(all[static_cast<std::size_t>(i)]);
  }
  return group;
}

void Transcribe(const DialogAction& action) {
  if (host::ui::Transcript* t = host::ui::CurrentTranscript()) t->DialogActionTaken(action);
}

void Click(HWND dialogHandle, Window& control) {
  HWND c = control.handle;
  switch (control.controlKind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton:
    case ControlKind::kCheckBox:
      SetFocus(c);
      Notify(dialogHandle, control, BN_CLICKED);
      return;
    case ControlKind::kRadioButton: {
      SetFocus(c);
      if ((control.style & 0x0F) == BS_AUTORADIOBUTTON) {
        Window* dialog = FindWindow(dialogHandle);
        if (!dialog) return;
        for (HWND other : GroupOf(*dialog, c)) {
          Window* w = FindWindow(other);
          if (w && w->controlKind == ControlKind::kRadioButton && (w->style & 0x0F) == BS_AUTORADIOBUTTON)
            w->check = other == c ? 1 : 0;
        }
      }
      if (Window* w = FindWindow(c)) Notify(dialogHandle, *w, BN_CLICKED);
      return;
    }
    case ControlKind::kAutoCheckBox: {
      SetFocus(c);
      bool threeState = (control.style & 0x0F) == BS_AUTO3STATE;
      control.check = threeState ? (control.check + 1) % 3 : (control.check ? 0 : 1);
      Notify(dialogHandle, control, BN_CLICKED);
      return;
    }
    case ControlKind::kEdit:
      SetFocus(c);
      return;
    default:
      return;  // static controls take no clicks
  }
}

// The push button Enter presses: the focused one, else the default one.
Window* EnterTarget(Window& dialog, int* id) {
  Window* focused = FindWindow(Current().focus);
  if (focused && focused->parent == dialog.handle &&
      (focused->controlKind == ControlKind::kPushButton || focused->controlKind == ControlKind::kDefPushButton)) {
    *id = focused->id;
    return focused;
  }
  for (HWND c : dialog.controls) {
    Window* w = FindWindow(c);
    if (w && w->controlKind == ControlKind::kDefPushButton) {
      *id = w->id;
      return w;
    }
  }
  *id = IDOK;
  return FindControl(dialog, IDOK);
}

}  // namespace

void ApplyDialogAction(HWND dialogHandle, const DialogAction& action) {
  Window* dialog = FindWindow(dialogHandle);
  if (!dialog) return;
  switch (action.kind) {
    case DialogAction::Kind::kClick: {
      Window* c = FindControl(*dialog, action.control);
      if (!Usable(c)) return;  // disabled and missing controls refuse clicks
      Transcribe(action);
      Click(dialogHandle, *c);
      return;
    }
    case DialogAction::Kind::kType: {
      Window* c = FindControl(*dialog, action.control);
      if (!Usable(c) || c->controlKind != ControlKind::kEdit) return;
      Transcribe(action);
      SetFocus(c->handle);
      std::string text = action.text;
      if (c->textLimit > 0 && text.size() > static_cast<std::size_t>(c->textLimit))
        text.resize(static_cast<std::size_t>(c->textLimit));
      c->text = text;
      Notify(dialogHandle, *c, EN_CHANGE);
      return;
    }
    case DialogAction::Kind::kClose:
      Transcribe(action);
      Deliver(dialogHandle, WM_CLOSE, 0, 0);
      return;
    case DialogAction::Kind::kEnter: {
      int id = IDOK;
      Window* target = EnterTarget(*dialog, &id);
      if (target && !Usable(target)) return;
      DialogAction click{DialogAction::Kind::kClick, id, {}};
      Transcribe(click);
      Deliver(dialogHandle, WM_COMMAND, static_cast<WPARAM>(id), MAKELONG(target ? target->handle : 0, BN_CLICKED));
      return;
    }
    case DialogAction::Kind::kEscape: {
      Window* cancel = FindControl(*dialog, IDCANCEL);
      if (cancel && !Usable(cancel)) return;
      Transcribe(DialogAction{DialogAction::Kind::kClick, IDCANCEL, {}});
      Deliver(dialogHandle, WM_COMMAND, IDCANCEL, MAKELONG(cancel ? cancel->handle : 0, BN_CLICKED));
      return;
    }
    case DialogAction::Kind::kFocus: {
      Window* c = FindControl(*dialog, action.control);
      if (Usable(c)) SetFocus(c->handle);
      return;
    }
    case DialogAction::Kind::kAbort:
      return;
  }
}

LRESULT ControlMessage(Window& control, UINT message, WPARAM wParam, LPARAM) {
  bool checkable = control.controlKind == ControlKind::kRadioButton ||
                   control.controlKind == ControlKind::kCheckBox ||
                   control.controlKind == ControlKind::kAutoCheckBox;
  switch (message) {
    case BM_SETCHECK:
      if (checkable) control.check = wParam > 2 ? 1 : wParam;
      return 0;
    case BM_GETCHECK:
      return checkable ? control.check : 0;
    case EM_LIMITTEXT:
      if (control.controlKind == ControlKind::kEdit) control.textLimit = wParam;
      return 0;
    default:
      return 0;
  }
}

}  // namespace host::win16
