// USER: message boxes, answered by the front end after everything posted
// has been dispatched.
#include "host/ui/session.h"
#include "host/win16/session_state.h"

namespace {

using host::ui::MessageStyle;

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

bool Answers(MessageStyle style, int answer) {
  switch (style) {
    case MessageStyle::kOkCancel: return answer == IDOK || answer == IDCANCEL;
    case MessageStyle::kYesNo: return answer == IDYES || answer == IDNO;
    case MessageStyle::kRetryCancel: return answer == IDRETRY || answer == IDCANCEL;
    default: return answer == IDOK;
  }
}

}  // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR title, UINT style) {
  host::win16::EndIfStopped();
  host::ui::MessageView view;
  if (!StyleOf(style, &view.style)) return 0;
  view.text = text ? text : "";
  view.title = title ? title : "Error";
  view.owner = host::win16::OwnerName(owner);
  if (host::ui::Transcript* t = host::ui::CurrentTranscript()) t->Message(view);
  // The box is up: what is posted runs before the user answers.
  host::win16::DispatchPosted();
  host::ui::FrontEnd* front = host::ui::CurrentFrontEnd();
  if (!front) host::win16::AbortRun("win16: a message box waits for the user, but there is no front end", 3);
  int answer = front->MessageBoxAnswer(view);
  if (answer == -1) throw host::ui::RunAborted{front->AbortStatus()};
  if (!Answers(view.style, answer))
    host::win16::AbortRun("win16: the front end answered a message box with button " + std::to_string(answer) +
                              ", which it does not have",
                          3);
  if (host::ui::Transcript* t = host::ui::CurrentTranscript()) t->MessageAnswered(answer);
  return answer;
}
