// USER: modal dialogs from templates, and message delivery to windows,
// dialogs and controls.
#include <algorithm>
#include <cstring>

#include "host/ui/session.h"
#include "host/win16/dialog_keyboard.h"
#include "host/win16/dialog_manager.h"
#include "host/win16/edit_control.h"

namespace host::win16 {
namespace {

using host::ui::ControlKind;

// The low four style bits mean different things for each class, so the class is tested first.
// Three-state boxes share a kind with two-state ones, and ClickControl reads the style again to
// tell them apart. A class not known here becomes static text, which takes neither clicks nor
// focus.
ControlKind KindOf(const DialogItemResource& item) {
  std::string cls = item.className;
  DWORD low = item.style & 0x0F;
  if (SameText(cls, "BUTTON")) {
    switch (low) {
      case BS_DEFPUSHBUTTON: return ControlKind::kDefPushButton;
      case BS_CHECKBOX:
      case BS_3STATE: return ControlKind::kCheckBox;
      case BS_AUTOCHECKBOX:
      case BS_AUTO3STATE: return ControlKind::kAutoCheckBox;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return ControlKind::kRadioButton;
      case BS_GROUPBOX: return ControlKind::kGroupBox;
      default: return ControlKind::kPushButton;
    }
  }
  if (SameText(cls, "EDIT")) return ControlKind::kEdit;
  if (SameText(cls, "STATIC")) {
    if (low == SS_ICON) return ControlKind::kIcon;
    // The range covers the filled rectangles and the frames, which are all treated as one kind.
    if (low >= SS_BLACKRECT && low <= SS_WHITEFRAME) return ControlKind::kBlackFrame;
  }
  return ControlKind::kStaticText;
}

HWND CreateDialogWindow(const DialogResource& tmpl, HWND owner, DialogProcFn proc) {
  auto& s = Current();
  // Hands out the next unused handle, passing over 0, which means "no window", and handles still
  // in the table. When the counter wraps to 0 it starts again at 0x0100. The bounded number of
  // tries lets a full table give 0 instead of looping forever.
  auto newHandle = [&]() -> HWND {
    for (int tries = 0; tries < 0x10000; ++tries) {
      HWND h = s.nextHandle++;
      if (s.nextHandle == 0) s.nextHandle = 0x0100;
      if (h != 0 && !s.windows.count(h)) return h;
    }
    return 0;
  };
  HWND h = newHandle();
  if (h == 0) return 0;
  int originX = 0, originY = 0;
  // Without DS_ABSALIGN the template's position counts from the top-left corner of the owner's
  // window; with the style, or without an owner, it counts from the screen's corner.
  if (!(tmpl.style & DS_ABSALIGN)) {
    if (Window* o = FindWindow(owner)) {
      RECT r;
      GetWindowRect(owner, &r);
      originX = r.left;
      originY = r.top;
      (void)o;
    }
  }
  Window& d = s.windows[h];
  d.handle = h;
  d.kind = Window::Kind::kDialog;
  d.dialogProc = proc;
  d.className = "#32770";
  d.owner = owner;
  d.style = tmpl.style;
  d.exStyle = tmpl.exStyle;
  d.x = originX + tmpl.x * kPixelsPerDialogUnit;
  d.y = originY + tmpl.y * kPixelsPerDialogUnit;
  d.cx = tmpl.cx * kPixelsPerDialogUnit;
  d.cy = tmpl.cy * kPixelsPerDialogUnit;
  d.text = tmpl.caption;
  d.resource = tmpl.name;
  // The dialog is visible whatever its template says, while each control below follows its own
  // WS_VISIBLE bit.
  d.visible = true;
  for (std::size_t i = 0; i < tmpl.itemCount; ++i) {
    const DialogItemResource& item = tmpl.items[i];
    HWND c = newHandle();
    if (c == 0) return 0;
    Window& w = s.windows[c];
    w.handle = c;
    w.kind = Window::Kind::kControl;
    w.className = item.className;
    w.parent = h;
    w.style = item.style;
    w.exStyle = item.exStyle;
    w.id = item.id;
    // Control positions are relative to the dialog, so the owner's origin is not added.
    w.x = item.x * kPixelsPerDialogUnit;
    w.y = item.y * kPixelsPerDialogUnit;
    w.cx = item.cx * kPixelsPerDialogUnit;
    w.cy = item.cy * kPixelsPerDialogUnit;
    w.text = item.text;
    w.controlKind = KindOf(item);
    w.enabled = !(item.style & WS_DISABLED);
    w.visible = (item.style & WS_VISIBLE) != 0;
    w.alive = true;
    s.windows[h].controls.push_back(c);
  }
  return h;
}

// Where the dialog's owner chain has the dialog named: the front end's
// DialogEnded wants the last view.
int RunModalLoop(HWND h) {
  // A copy is kept because the window is already destroyed when DialogEnded needs its last view.
  host::ui::DialogView lastView;
  bool shown = false;
  while (true) {
    // Looked up afresh on each turn, since the message or action just handled may have destroyed
    // the window. The ended flag is tested before anything else is taken from the queue, so
    // messages left over go to the loop outside.
    Window* d = FindWindow(h);
    if (!d || d->ended) break;
    // One posted message at a time, so that the message which ends the
    // dialog is the last one it dispatches.
    auto& queue = Current().queue;
    if (!queue.empty() && queue.front().message == WM_QUIT) {
      // WM_QUIT ends the dialog; it stays queued for the main loop.
      d->ended = true;
      // WM_QUIT is only looked at, not taken, so each enclosing dialog loop finds it too and ends
      // in turn.
      d->result = 0;
      break;
    }
    MSG msg;
    if (TakeMessage(&msg)) {
      // Should TakeMessage still hand out a WM_QUIT, it goes back to the front and the check above
      // ends the dialog on the next turn.
      if (msg.message == WM_QUIT) {
        queue.push_front(msg);
        continue;
      }
      DispatchMessage(&msg);
      continue;
    }
    // Painting waits until the queue is empty, and the user is asked only when no paint is
    // pending, so the screen is up to date by then. After a paint the queue is checked again.
    if (DispatchPendingPaint()) continue;
    host::ui::DialogView view = BuildDialogView(*d);
    // The transcript and the recorder get the dialog once, at its first wait. One that ends during
    // WM_INITDIALOG or through a queued message never waits, so it is not logged and needs no
    // front end.
    bool first = !d->waited;
    d->waited = true;
    if (first) {
      if (host::ui::Transcript* t = host::ui::CurrentTranscript()) t->Dialog(view);
      if (host::ui::Recorder* r = host::ui::CurrentRecorder()) r->DialogShown(view);
    }
    host::ui::FrontEnd* front = host::ui::CurrentFrontEnd();
    if (!front) AbortRun("win16: dialog " + view.resource + " waits for the user, but there is no front end", 3);
    lastView = view;
    shown = true;
    host::ui::DialogAction action = front->NextDialogAction(view, first);
    // The exception leaves this loop and any dialog loops around it at once, carrying the front
    // end's exit status.
    if (action.kind == host::ui::DialogAction::Kind::kAbort) throw host::ui::RunAborted{front->AbortStatus()};
    ApplyDialogAction(h, action);
  }
  int result = 0;
  // The result is read before DestroyWindow, and from the table itself. If the entry is already
  // gone the dialog returns 0.
  auto& windows = Current().windows;
  auto it = windows.find(h);
  if (it != windows.end()) result = it->second.result;
  if (FindWindow(h)) DestroyWindow(h);
  if (shown)
    if (host::ui::FrontEnd* front = host::ui::CurrentFrontEnd()) front->DialogEnded(lastView);
  return result;
}

}  // namespace

// Builds a snapshot for the front end, transcript and recorder. The dialog's own rectangle stays
// in pixels, while control rectangles are divided back into the template's dialog units.
host::ui::DialogView BuildDialogView(const Window& dialog) {
  host::ui::DialogView view;
  view.resource = dialog.resource;
  view.title = dialog.text;
  view.x = dialog.x;
  view.y = dialog.y;
  view.cx = dialog.cx;
  view.cy = dialog.cy;
  view.owner = OwnerName(dialog.owner);
  HWND focus = Current().focus;
  for (HWND c : dialog.controls) {
    Window* w = FindWindow(c);
    // A control that is gone is left out. FillKeyboardFacts pairs controls by index, so it then
    // finds the counts unequal and adds no keyboard facts.
    if (!w) continue;
    host::ui::ControlView cv;
    cv.id = w->id;
    cv.kind = w->controlKind;
    cv.text = w->text;
    cv.x = w->x / kPixelsPerDialogUnit;
    cv.y = w->y / kPixelsPerDialogUnit;
    cv.cx = w->cx / kPixelsPerDialogUnit;
    cv.cy = w->cy / kPixelsPerDialogUnit;
    cv.enabled = w->enabled;
    cv.visible = w->visible;
    cv.tabStop = (w->style & WS_TABSTOP) != 0;
    cv.group = (w->style & WS_GROUP) != 0;
    cv.checkState = w->check;
    cv.textLimit = w->textLimit;
    cv.focused = focus == c;
    cv.caret = w->caret;
    cv.anchor = w->anchor;
    // The low two bits give 0 left, 1 centred, 2 right. The remainder folds 3 to left: SS_SIMPLE
    // is 0x0B, its low bits are 3, and 3 % 3 is 0.
    if (cv.kind == ControlKind::kStaticText) cv.align = static_cast<int>(w->style & 0x03) % 3;
    view.controls.push_back(cv);
  }
  FillKeyboardFacts(dialog, &view);
  view.refused = dialog.refused;
  view.systemMenu = dialog.systemMenu;
  return view;
}

// The first match in template order wins, so of several controls sharing an id only the first can
// be reached this way.
Window* FindControl(Window& dialog, int id) {
  for (HWND c : dialog.controls) {
    Window* w = FindWindow(c);
    if (w && w->id == id) return w;
  }
  return nullptr;
}

// Runs the receiver at once, without the queue. Plain windows use their own procedure or
// DefWindowProc, controls go to ControlMessage, and a dialog procedure that returns nonzero has
// handled the message, with that value as the result.
LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = FindWindow(hwnd);
  if (!w) return 0;
  switch (w->kind) {
    case Window::Kind::kPlain:
      return w->wndProc ? w->wndProc(hwnd, message, wParam, lParam) : DefWindowProc(hwnd, message, wParam, lParam);
    case Window::Kind::kControl:
      return ControlMessage(*w, message, wParam, lParam);
    case Window::Kind::kDialog: {
      DialogProcFn proc = w->dialogProc;
      BOOL handled = proc ? proc(hwnd, message, wParam, lParam) : FALSE;
      if (handled) return handled;
      // The default dialog handling: Close becomes the Cancel button.
      if (message == WM_CLOSE) {
        // Looked up again because the procedure has just run and may have destroyed the dialog.
        Window* d = FindWindow(hwnd);
        if (!d) return 0;
        Window* cancel = FindControl(*d, IDCANCEL);
        // A disabled Cancel button blocks closing. A dialog with no Cancel button still gets
        // IDCANCEL, with 0 as the control's handle.
        if (cancel && !cancel->enabled) return 0;
        Deliver(hwnd, WM_COMMAND, IDCANCEL, MAKELONG(cancel ? cancel->handle : 0, BN_CLICKED));
      }
      return 0;
    }
  }
  return 0;
}

}  // namespace host::win16

using host::win16::Current;
using host::win16::FindWindow;
using host::win16::Window;

// Runs the dialog to its end before returning. It gives -1 when the template name is null or
// unknown, the owner is not a window or no handle is left; otherwise the value passed to
// EndDialog, or 0 if WM_QUIT ended it.
int DialogBox(HINSTANCE, LPCSTR templateName, HWND owner, DialogProcFn dialogProc) {
  host::win16::EndIfStopped();
  auto& s = Current();
  std::string name;
  if (!templateName) return -1;
  // A numeric resource id is turned into the "#" form that names it: MAKEINTRESOURCE(100) looks up
  // "#100".
  if (IS_INTRESOURCE(templateName))
    name = "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(templateName)));
  else
    name = templateName;
  const host::win16::DialogResource* tmpl = host::win16::FindDialog(*s.resources, name.c_str());
  if (!tmpl) return -1;
  if (owner != 0 && !FindWindow(owner)) return -1;
  HWND h = host::win16::CreateDialogWindow(*tmpl, owner, dialogProc);
  if (h == 0) return -1;
  Window& d = s.windows[h];
  d.alive = true;
  // WM_INITDIALOG carries this handle in wParam. A nonzero answer asks for the focus to be put
  // there; zero means the procedure has placed it itself.
  HWND firstTab = host::win16::FirstTabTarget(d);
  // Saved before WM_INITDIALOG, whose handler may already move the focus.
  HWND previousFocus = s.focus;
  // The first focus, when the procedure leaves it to the dialog manager, is
  // the manager's: an edit's whole text selected.
  if (host::win16::Deliver(h, WM_INITDIALOG, firstTab, 0) && firstTab) host::win16::GiveFocus(firstTab);
  int result = host::win16::RunModalLoop(h);
  // The earlier focus window may have been destroyed while the dialog ran, and then it is not
  // restored.
  if (FindWindow(previousFocus)) s.focus = previousFocus;
  return result;
}

// The cast checks nothing, so the function passed must really have the signature of DialogProcFn.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc) {
  return DialogBox(instance, templateName, owner, reinterpret_cast<DialogProcFn>(dialogProc));
}

// Only marks the dialog. RunModalLoop destroys it once the running handler has returned, so the
// handler can still read its controls after this call. A second call replaces the result.
void EndDialog(HWND dialog, int result) {
  Window* d = FindWindow(dialog);
  if (!d || d->kind != Window::Kind::kDialog) return;
  d->ended = true;
  d->result = result;
}

namespace {

// Gives null for a missing window, a handle that is no dialog or an unknown id, which lets the
// functions below ignore such calls or return 0.
Window* DialogControl(HWND dialog, int id) {
  Window* d = FindWindow(dialog);
  if (!d || d->kind != Window::Kind::kDialog) return nullptr;
  return host::win16::FindControl(*d, id);
}

}  // namespace

HWND GetDlgItem(HWND dialog, int id) {
  Window* c = DialogControl(dialog, id);
  return c ? c->handle : 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  if (Window* c = DialogControl(dialog, id)) {
    c->text = text ? text : "";
    // The old caret and selection could lie past the end of a shorter text.
    if (c->controlKind == host::ui::ControlKind::kEdit) host::win16::CaretToStart(*c);
  }
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Terminated before the lookup, so a missing control leaves an empty string in the caller's
  // buffer.
  buffer[0] = 0;
  Window* c = DialogControl(dialog, id);
  if (!c) return 0;
  return GetWindowText(c->handle, buffer, size);
}

// Works on the range of ids, not on WS_GROUP: with 10, 12 and 11 it sets 10 to 0, 11 to 1 and 12
// to 0. Gaps in the range are skipped, and a checkId outside it clears them all. The procedure
// gets no BN_CLICKED.
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id)
    if (Window* c = DialogControl(dialog, id)) host::win16::ControlMessage(*c, BM_SETCHECK, id == checkId ? 1 : 0, 0);
}

void CheckDlgButton(HWND dialog, int id, UINT check) {
  if (Window* c = DialogControl(dialog, id)) host::win16::ControlMessage(*c, BM_SETCHECK, check, 0);
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  Window* c = DialogControl(dialog, id);
  return c ? static_cast<UINT>(host::win16::ControlMessage(*c, BM_GETCHECK, 0, 0)) : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* c = DialogControl(dialog, id);
  return c ? host::win16::ControlMessage(*c, message, wParam, lParam) : 0;
}
