// Focus moves, groups, mnemonics, Enter and Escape, as the Windows 3.1
// dialog manager handles the keyboard.
#include "host/win16/dialog_keyboard.h"

#include <cctype>

#include "host/win16/dialog_manager.h"
#include "host/win16/edit_control.h"
#include "host/win16/system_menu.h"

namespace host::win16 {
namespace {

using host::ui::ControlKind;
using host::ui::Key;

std::vector<Window*> Controls(const Window& dialog) {
  std::vector<Window*> out;
  for (HWND c : dialog.controls) out.push_back(FindWindow(c));
  return out;
}

bool Usable(const Window* c) { return c && c->enabled && c->visible; }

bool IsPushButton(const Window* c) {
  return c && (c->controlKind == ControlKind::kPushButton || c->controlKind == ControlKind::kDefPushButton);
}

bool IsLabel(const Window* c) {
  return !c || !c->visible || c->controlKind == ControlKind::kStaticText ||
         c->controlKind == ControlKind::kBlackFrame || c->controlKind == ControlKind::kGroupBox ||
         c->controlKind == ControlKind::kIcon;
}

// Buttons of every kind and edits take the focus; statics and frames never.
bool TakesFocus(const Window* c) { return Usable(c) && !IsLabel(c); }

bool StartsGroup(const Window* c) { return c && (c->style & WS_GROUP); }

// A group's first control: the last WS_GROUP control at or before `i`,
// looking past the template's start to its end; the first control when no
// control starts a group.
int GroupStart(const std::vector<Window*>& all, int i) {
  int n = static_cast<int>(all.size());
  for (int k = 0; k < n; ++k) {
    int j = ((i - k) % n + n) % n;
    if (StartsGroup(all[static_cast<std::size_t>(j)])) return j;
  }
  return 0;
}

// The group of control `i` in template order from its first control, up to
// the control before the next WS_GROUP one, wrapping past the template's
// end to its start.
std::vector<int> GroupAt(const std::vector<Window*>& all, int i) {
  int n = static_cast<int>(all.size());
  std::vector<int> group;
  if (i < 0 || i >= n) return group;
  int start = GroupStart(all, i);
  for (int k = 0; k < n; ++k) {
    int j = (start + k) % n;
    if (k > 0 && StartsGroup(all[static_cast<std::size_t>(j)])) break;
    group.push_back(j);
  }
  return group;
}

// Tab stops are the WS_TABSTOP bits alone; a radio button's follow its
// check mark (see ControlMessage).
bool IsTabTarget(const std::vector<Window*>& all, int i) {
  Window* c = all[static_cast<std::size_t>(i)];
  return TakesFocus(c) && (c->style & WS_TABSTOP);
}

int IndexOf(const Window& dialog, HWND control) {
  for (std::size_t i = 0; i < dialog.controls.size(); ++i)
    if (dialog.controls[i] == control && control != 0) return static_cast<int>(i);
  return -1;
}

int NextTabTarget(const std::vector<Window*>& all, int from, int step) {
  int n = static_cast<int>(all.size());
  if (n == 0) return -1;
  int i = from < 0 ? (step > 0 ? -1 : n) : from;
  for (int k = 0; k < n; ++k) {
    i = ((i + step) % n + n) % n;
    if (IsTabTarget(all, i)) return i;
  }
  return -1;
}

// The previous or next control of the group that takes the focus, going
// round the group and passing over statics, disabled and hidden controls;
// -1 when no other one does.
int NextInGroup(const std::vector<Window*>& all, int from, int step) {
  std::vector<int> group = GroupAt(all, from);
  int size = static_cast<int>(group.size());
  int at = 0;
  while (at < size && group[static_cast<std::size_t>(at)] != from) ++at;
  for (int k = 1; k < size; ++k) {
    int j = group[static_cast<std::size_t>(((at + k * step) % size + size) % size)];
    if (TakesFocus(all[static_cast<std::size_t>(j)])) return j;
  }
  return -1;
}

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The letter after a single '&' ("&&" is a literal ampersand); 0 for none.
char MnemonicLetter(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return Upper(text[i + 1]);
  }
  return 0;
}

// The control a label's mnemonic reaches: the first after it that takes
// the focus, looking past the template's end to its start.
int LabelledControl(const std::vector<Window*>& all, int label) {
  int n = static_cast<int>(all.size());
  for (int k = 1; k < n; ++k) {
    int j = (label + k) % n;
    if (TakesFocus(all[static_cast<std::size_t>(j)])) return j;
  }
  return -1;
}

bool IsLabelText(const Window* c) {
  return c->controlKind == ControlKind::kStaticText || c->controlKind == ControlKind::kGroupBox;
}

// The control a control's mnemonic reaches (itself, or for a label the one
// it names); -1 for none. Edits have no mnemonic of their own.
int MnemonicTarget(const std::vector<Window*>& all, int i) {
  Window* c = all[static_cast<std::size_t>(i)];
  if (!c || !c->visible || c->controlKind == ControlKind::kEdit || MnemonicLetter(c->text) == 0) return -1;
  if (IsLabelText(c)) return LabelledControl(all, i);
  return i;
}

struct MnemonicHit {
  int target = -1;
  bool byLabel = false;  // a label's: the focus moves, nothing is pressed
};

// The control `letter` reaches, searched from the one after the focus.
MnemonicHit FindMnemonic(const std::vector<Window*>& all, int focus, char letter) {
  int n = static_cast<int>(all.size());
  letter = Upper(letter);
  for (int k = 1; k <= n; ++k) {
    int i = ((focus < 0 ? -1 : focus) + k) % n;
    Window* c = all[static_cast<std::size_t>(i)];
    if (!c || MnemonicLetter(c->text) != letter) continue;
    int target = MnemonicTarget(all, i);
    if (target >= 0 && TakesFocus(all[static_cast<std::size_t>(target)])) return {target, IsLabelText(c)};
  }
  return {};
}

bool IsAutoRadio(const Window* c) {
  return c->controlKind == ControlKind::kRadioButton && (c->style & 0x0F) == BS_AUTORADIOBUTTON;
}

}  // namespace

Window* EnterTarget(const Window& dialog) {
  Window* focused = FindWindow(Current().focus);
  if (focused && focused->parent == dialog.handle && IsPushButton(focused) && Usable(focused)) return focused;
  for (HWND c : dialog.controls) {
    Window* w = FindWindow(c);
    if (w && w->controlKind == ControlKind::kDefPushButton) return Usable(w) ? w : nullptr;
  }
  Window* ok = FindControl(const_cast<Window&>(dialog), IDOK);
  return IsPushButton(ok) && Usable(ok) ? ok : nullptr;
}

Window* EscapeTarget(const Window& dialog) {
  Window* cancel = FindControl(const_cast<Window&>(dialog), IDCANCEL);
  return Usable(cancel) && !IsLabel(cancel) ? cancel : nullptr;
}

std::vector<HWND> GroupOf(const Window& dialog, HWND control) {
  std::vector<Window*> all = Controls(dialog);
  std::vector<HWND> group;
  for (int i : GroupAt(all, IndexOf(dialog, control))) group.push_back(dialog.controls[static_cast<std::size_t>(i)]);
  return group;
}

HWND FirstTabTarget(const Window& dialog) {
  std::vector<Window*> all = Controls(dialog);
  int i = NextTabTarget(all, -1, 1);
  return i < 0 ? 0 : all[static_cast<std::size_t>(i)]->handle;
}

void FillKeyboardFacts(const Window& dialog, host::ui::DialogView* view) {
  std::vector<Window*> all = Controls(dialog);
  if (view->controls.size() != all.size()) return;
  int n = static_cast<int>(all.size());
  int tab = 0;
  for (int i = 0; i < n; ++i) {
    host::ui::ControlView& cv = view->controls[static_cast<std::size_t>(i)];
    cv.groupIndex = GroupStart(all, i);
    cv.tabIndex = IsTabTarget(all, i) ? tab++ : -1;
  }
  for (int i = 0; i < n; ++i) {
    int target = MnemonicTarget(all, i);
    if (target < 0) continue;
    host::ui::ControlView& t = view->controls[static_cast<std::size_t>(target)];
    if (t.mnemonic == 0) t.mnemonic = MnemonicLetter(all[static_cast<std::size_t>(i)]->text);
  }
  Window* enter = EnterTarget(dialog);
  Window* escape = EscapeTarget(dialog);
  view->enterId = enter ? enter->id : -1;
  view->escapeId = escape ? escape->id : -1;
}

void DialogKey(HWND dialogHandle, const Key& key) {
  Window* dialog = FindWindow(dialogHandle);
  if (!dialog) return;
  if (SystemMenuTakesKey(dialog->systemMenu, key)) {
    dialog->systemMenu.closeEnabled = true;
    if (SystemMenuKey(dialog->systemMenu, key)) {
      CommitTypedText(*dialog);
      CloseDialog(dialogHandle);
    }
    return;
  }
  Window* focused = FindWindow(Current().focus);
  if (focused && focused->parent != dialogHandle) focused = nullptr;
  if (focused && focused->controlKind == ControlKind::kEdit && Usable(focused)) {
    EditKeyOutcome outcome = EditControlKey(*focused, key);
    if (outcome == EditKeyOutcome::kRefused) dialog->refused = true;
    if (outcome == EditKeyOutcome::kChanged) {
      dialog->editTyped = focused->handle;
      Deliver(dialogHandle, WM_COMMAND, static_cast<WPARAM>(focused->id), MAKELONG(focused->handle, EN_CHANGE));
    }
    if (outcome != EditKeyOutcome::kNotEditKey) return;
  }
  // Any other key hands the typed text over first.
  CommitTypedText(*dialog);
  dialog = FindWindow(dialogHandle);
  if (!dialog) return;
  std::vector<Window*> all = Controls(*dialog);
  int focus = IndexOf(*dialog, focused ? focused->handle : 0);
  auto at = [&](int i) { return all[static_cast<std::size_t>(i)]; };
  switch (key.kind) {
    case Key::Kind::kTab:
    case Key::Kind::kBackTab: {
      int next = NextTabTarget(all, focus, key.kind == Key::Kind::kTab ? 1 : -1);
      if (next >= 0) GiveFocus(at(next)->handle);
      return;
    }
    case Key::Kind::kUp:
    case Key::Kind::kLeft:
    case Key::Kind::kDown:
    case Key::Kind::kRight: {
      int step = key.kind == Key::Kind::kUp || key.kind == Key::Kind::kLeft ? -1 : 1;
      int next = NextInGroup(all, focus, step);
      if (next < 0) return;
      // An auto radio button is checked by the focus coming to it.
      if (IsAutoRadio(at(next))) ClickControl(dialogHandle, *at(next));
      else GiveFocus(at(next)->handle);
      return;
    }
    case Key::Kind::kEnter:
      if (Window* target = EnterTarget(*dialog)) PressButton(dialogHandle, *target);
      return;
    case Key::Kind::kEscape:
      if (Window* target = EscapeTarget(*dialog)) PressButton(dialogHandle, *target);
      return;
    case Key::Kind::kAltF4:
      CloseDialog(dialogHandle);
      return;
    case Key::Kind::kChar:
      if (key.ch == ' ') {
        if (TakesFocus(focused) && focused->controlKind != ControlKind::kEdit) ClickControl(dialogHandle, *focused);
        return;
      }
      [[fallthrough]];  // a letter is a mnemonic where no edit takes it
    case Key::Kind::kAlt: {
      MnemonicHit hit = FindMnemonic(all, focus, key.ch);
      if (hit.target < 0) return;
      Window* target = at(hit.target);
      if (hit.byLabel || target->controlKind == ControlKind::kEdit) GiveFocus(target->handle);
      else ClickControl(dialogHandle, *target);
      return;
    }
    default:
      return;
  }
}

}  // namespace host::win16
