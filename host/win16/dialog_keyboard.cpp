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

int GroupStart(const std::vector<Window*>& all, int i) {
  while (i > 0 && !StartsGroup(all[static_cast<std::size_t>(i)])) --i;
  return i;
}

int GroupEnd(const std::vector<Window*>& all, int i) {  // one past the last of the group
  int n = static_cast<int>(all.size());
  ++i;
  while (i < n && !StartsGroup(all[static_cast<std::size_t>(i)])) ++i;
  return i;
}

bool IsTabTarget(const std::vector<Window*>& all, int i) {
  Window* c = all[static_cast<std::size_t>(i)];
  if (!TakesFocus(c)) return false;
  if (c->style & WS_TABSTOP) return true;
  if (c->controlKind != ControlKind::kRadioButton) return false;
  // A radio group whose template gives no tab stop is still reached by Tab:
  // at its checked button, else at its first usable one. Otherwise its
  // buttons could not be reached from the keyboard at all.
  int gs = GroupStart(all, i), ge = GroupEnd(all, i);
  int checked = -1, firstRadio = -1;
  for (int j = gs; j < ge; ++j) {
    Window* o = all[static_cast<std::size_t>(j)];
    if (!TakesFocus(o)) continue;
    if (o->style & WS_TABSTOP) return false;
    if (o->controlKind != ControlKind::kRadioButton) continue;
    if (firstRadio < 0) firstRadio = j;
    if (o->check && checked < 0) checked = j;
  }
  return i == (checked >= 0 ? checked : firstRadio);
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

// The previous or next control of the group, wrapping within it and
// passing over disabled and hidden ones; -1 when the one reached cannot
// take the focus (a label, a frame) or none is left.
int NextInGroup(const std::vector<Window*>& all, int from, int step) {
  if (from < 0) return -1;
  int gs = GroupStart(all, from), ge = GroupEnd(all, from);
  int size = ge - gs;
  int i = from;
  for (int k = 1; k < size; ++k) {
    i = gs + ((i - gs + step) % size + size) % size;
    Window* c = all[static_cast<std::size_t>(i)];
    if (!c || !c->visible || !c->enabled) continue;
    return TakesFocus(c) ? i : -1;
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

// The control a label's mnemonic reaches: the first after it that is no
// label; for a label at the end of the template, the one before it.
int LabelledControl(const std::vector<Window*>& all, int label) {
  int n = static_cast<int>(all.size());
  for (int j = label + 1; j < n; ++j)
    if (!IsLabel(all[static_cast<std::size_t>(j)])) return j;
  for (int j = label - 1; j >= 0; --j)
    if (!IsLabel(all[static_cast<std::size_t>(j)])) return j;
  return -1;
}

// The control a control's mnemonic reaches (itself, or for a label the one
// it names); -1 for none. Edits have no mnemonic of their own.
int MnemonicTarget(const std::vector<Window*>& all, int i) {
  Window* c = all[static_cast<std::size_t>(i)];
  if (!c || !c->visible || c->controlKind == ControlKind::kEdit || MnemonicLetter(c->text) == 0) return -1;
  if (c->controlKind == ControlKind::kStaticText || c->controlKind == ControlKind::kGroupBox)
    return LabelledControl(all, i);
  return i;
}

// The control `letter` reaches, searched from the one after the focus.
int FindMnemonic(const std::vector<Window*>& all, int focus, char letter) {
  int n = static_cast<int>(all.size());
  letter = Upper(letter);
  for (int k = 1; k <= n; ++k) {
    int i = ((focus < 0 ? -1 : focus) + k) % n;
    if (MnemonicLetter(all[static_cast<std::size_t>(i)]->text) != letter) continue;
    int target = MnemonicTarget(all, i);
    if (target >= 0 && TakesFocus(all[static_cast<std::size_t>(target)])) return target;
  }
  return -1;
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

HWND FirstTabTarget(const Window& dialog) {
  std::vector<Window*> all = Controls(dialog);
  int i = NextTabTarget(all, -1, 1);
  return i < 0 ? 0 : all[static_cast<std::size_t>(i)]->handle;
}

void FillKeyboardFacts(const Window& dialog, host::ui::DialogView* view) {
  std::vector<Window*> all = Controls(dialog);
  if (view->controls.size() != all.size()) return;
  int n = static_cast<int>(all.size());
  int tab = 0, group = -1;
  for (int i = 0; i < n; ++i) {
    host::ui::ControlView& cv = view->controls[static_cast<std::size_t>(i)];
    if (i == 0 || StartsGroup(all[static_cast<std::size_t>(i)])) ++group;
    cv.groupIndex = group;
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
  if (dialog->systemMenu.open || key.kind == Key::Kind::kAltSpace) {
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
    case Key::Kind::kF10:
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
      int target = FindMnemonic(all, focus, key.ch);
      if (target < 0) return;
      if (at(target)->controlKind == ControlKind::kEdit) GiveFocus(at(target)->handle);
      else ClickControl(dialogHandle, *at(target));
      return;
    }
    default:
      return;
  }
}

}  // namespace host::win16
