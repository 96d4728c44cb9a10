// Keys in a message box: Tab and the arrows move the focus among the
// buttons, Enter and Space press the focused one, Escape and Alt+F4 give
// Cancel (or OK on a box that has nothing else; nothing on a Yes/No box),
// Yes, No and Retry answer to their first letters; OK and Cancel have no
// mnemonic. Alt+Space and F10 go to the system menu.
#include "host/win16/message_keyboard.h"

#include <cctype>

#include "host/ui/session.h"
#include "host/win16/session_state.h"
#include "host/win16/system_menu.h"

namespace host::win16 {
namespace {

using host::ui::Key;
using host::ui::MessageAction;
using host::ui::MessageButtonView;
using host::ui::MessageStyle;
using host::ui::MessageView;

// The last field is the mnemonic, 0 for none. It must be upper case, because MessageKey folds the
// typed letter before comparing.
const MessageButtonView kOk{"OK", IDOK, 0};
const MessageButtonView kCancel{"Cancel", IDCANCEL, 0};
const MessageButtonView kYes{"Yes", IDYES, 'Y'};
const MessageButtonView kNo{"No", IDNO, 'N'};
const MessageButtonView kRetry{"Retry", IDRETRY, 'R'};

bool Has(const MessageView& view, int id) {
  for (const MessageButtonView& b : view.buttons)
    if (b.id == id) return true;
  return false;
}

}  // namespace

std::vector<MessageButtonView> MessageButtons(MessageStyle style) {
  switch (style) {
    case MessageStyle::kOkCancel: return {kOk, kCancel};
    case MessageStyle::kYesNo: return {kYes, kNo};
    case MessageStyle::kRetryCancel: return {kRetry, kCancel};
    default: return {kOk};
  }
}

void PrepareMessageView(MessageView* view) {
  view->buttons = MessageButtons(view->style);
  view->focus = 0;
  // Cancel wins, then the only button there is, else -1: kOkCancel gives IDCANCEL, a lone OK gives
  // IDOK, kYesNo gives -1, which also disables Close in the system menu.
  view->escapeId = Has(*view, IDCANCEL) ? IDCANCEL : view->buttons.size() == 1 ? view->buttons[0].id : -1;
  view->systemMenu = host::ui::SystemMenuView{};
  view->systemMenu.closeEnabled = view->escapeId >= 0;
}

int MessageKey(MessageView& view, const Key& key) {
  if (SystemMenuTakesKey(view.systemMenu, key))
    return SystemMenuKey(view.systemMenu, key) ? view.escapeId : 0;
  int n = static_cast<int>(view.buttons.size());
  if (n == 0) return 0;
  switch (key.kind) {
    case Key::Kind::kTab: case Key::Kind::kRight: case Key::Kind::kDown:
      view.focus = (view.focus + 1) % n;
      return 0;
    case Key::Kind::kBackTab: case Key::Kind::kLeft: case Key::Kind::kUp:
      view.focus = (view.focus + n - 1) % n;
      return 0;
    case Key::Kind::kEnter:
      return view.buttons[static_cast<std::size_t>(view.focus)].id;
    case Key::Kind::kEscape: case Key::Kind::kAltF4:
      return view.escapeId > 0 ? view.escapeId : 0;
    case Key::Kind::kChar: case Key::Kind::kAlt: {
      if (key.ch == ' ' && key.kind == Key::Kind::kChar) return view.buttons[static_cast<std::size_t>(view.focus)].id;
      char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(key.ch)));
      for (const MessageButtonView& b : view.buttons)
        if (b.mnemonic != 0 && b.mnemonic == letter) return b.id;
      return 0;
    }
    default:
      return 0;
  }
}

int RunMessageBox(MessageView view, bool showLine) {
  PrepareMessageView(&view);
  host::ui::Transcript* transcript = host::ui::CurrentTranscript();
  if (showLine && transcript) transcript->Message(view);
  // The box is up: what is posted runs before the user answers.
  if (showLine) DispatchPosted();
  host::ui::FrontEnd* front = host::ui::CurrentFrontEnd();
  if (!front) AbortRun("win16: a message box waits for the user, but there is no front end", 3);
  int answer = 0;
  while (answer == 0) {
    MessageAction action = front->NextMessageAction(view);
    switch (action.kind) {
      case MessageAction::Kind::kAbort:
        throw host::ui::RunAborted{front->AbortStatus()};
      case MessageAction::Kind::kKey:
        answer = MessageKey(view, action.key);
        break;
      case MessageAction::Kind::kClose:
        view.systemMenu.open = false;
        view.systemMenu.selected = false;
        answer = view.escapeId > 0 ? view.escapeId : 0;
        break;
      case MessageAction::Kind::kFocus:
        // Held down on a button: it takes the focus before it is let go.
        view.systemMenu.open = false;
        view.systemMenu.selected = false;
        for (std::size_t i = 0; i < view.buttons.size(); ++i)
          if (view.buttons[i].id == action.button) view.focus = static_cast<int>(i);
        break;
      case MessageAction::Kind::kClick:
        if (!Has(view, action.button))
          AbortRun("win16: the front end answered a message box with button " + std::to_string(action.button) +
                       ", which it does not have",
                   3);
        answer = action.button;
        break;
    }
  }
  front->MessageEnded(view);
  if (transcript) transcript->MessageAnswered(answer);
  if (host::ui::Recorder* r = host::ui::CurrentRecorder()) r->MessageAnswered(view, answer);
  return answer;
}

}  // namespace host::win16
