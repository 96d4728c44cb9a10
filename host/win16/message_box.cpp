// USER: message boxes, answered after everything posted has been
// dispatched.
#include "host/win16/message_keyboard.h"
#include "host/win16/session_state.h"

namespace {

using host::ui::MessageStyle;

// An icon counts only with MB_OK: MB_YESNO | MB_ICONHAND gives plain kYesNo. Bits outside the two
// masks are ignored, and *out stays untouched on false.
bool StyleOf(UINT style, MessageStyle* out) {
  UINT icon = style & MB_ICONMASK;
  switch (style & MB_TYPEMASK) {
    case MB_OK:
      if (icon == MB_ICONEXCLAMATION || icon == MB_ICONHAND) *out = MessageStyle::kExclamation;
      else if (icon == MB_ICONASTERISK) *out = MessageStyle::kInformation;
      else *out = MessageStyle::kPlain;
      return true;
    case MB_OKCANCEL: *out = MessageStyle::kOkCancel; return true;
    case MB_YESNO: *out = MessageStyle::kYesNo; return true;
    case MB_RETRYCANCEL: *out = MessageStyle::kRetryCancel; return true;
    default: return false;  // abort/retry/ignore and yes/no/cancel boxes are not offered
  }
}

}  // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR title, UINT style) {
  host::win16::EndIfStopped();
  host::ui::MessageView view;
  // A refused style returns 0, which is no button's id, before anything is shown or dispatched.
  if (!StyleOf(style, &view.style)) return 0;
  view.text = text ? text : "";
  // Only a null title becomes "Error"; an empty one stays empty.
  view.title = title ? title : "Error";
  view.owner = host::win16::OwnerName(owner);
  return host::win16::RunMessageBox(view, true);
}
