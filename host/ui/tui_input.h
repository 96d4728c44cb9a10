// The keyboard of the text front end as a model: keys in, the user's
// actions out. Dialogs and message boxes keep their focus and the edit
// field's text here, apart from curses, so the rules can be tested alone.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/frontend.h"

namespace host::ui::tui {

using Key = host::ui::Key;

// Escape delay: how long the next byte of a key sent as a sequence may
// take; a longer gap ends the key.
inline constexpr int kEscapeDelayMs = 25;

// The bytes that follow an Escape, read as terminals send keys: ESC alone
// is Escape; ESC and a printable character is Alt+that character; ESC `[`
// or ESC `O` followed by more within the escape delay starts a control
// sequence (parameter bytes, then one final byte) that is read whole and is
// one key, or no key (kNone) when it names none here or is cut short. ESC
// `[` or ESC `O` with nothing after within the delay is Alt+`[` or Alt+O.
class EscapeReader {
 public:
  // The next byte (a curses key code above 255 is never part of a
  // sequence), or -1 when none came within the escape delay. Gives the key
  // once it is known; `unread` then says whether the byte just fed is not
  // part of it and is to be read again as a key of its own.
  std::optional<Key> Feed(int byte, bool* unread);

 private:
  enum class State { kStart, kIntroduced, kParameters };
  State state_ = State::kStart;
  char introducer_ = 0;
  std::string parameters_;
  bool overlong_ = false;
};

// The edit field that has the focus, as the user is changing it.
struct EditState {
  int control = -1;  // index of the edit in the view
  std::string text;
  int cursor = 0;
  int scroll = 0;
  bool dirty = false;  // differs from what the dialog holds
};

class DialogInput {
 public:
  // The dialog as the stand-in shows it now. `first` starts afresh (a new
  // dialog or a new showing); otherwise the focus the user moved stays
  // unless the program moved it.
  void Show(const DialogView& view, bool first);

  // One key. Gives the first action it makes, if any; a key can make
  // several (the edit's text, then a focus move, then a click), and the
  // rest wait here, one for each later call, since the dialog comes back
  // brought up to date after each.
  std::optional<DialogAction> OnKey(const Key& key);
  std::optional<DialogAction> TakePending();

  // The control Enter presses now (the focused push button, else the
  // default one); -1 for none. Its id names the kEnter action in a
  // response file.
  int EnterTarget() const;

  int focus() const { return focus_; }  // index in the view's controls, -1 for none
  const EditState* edit() const { return edit_.control >= 0 ? &edit_ : nullptr; }

 private:
  bool CanFocus(int index) const;
  bool IsTabStop(int index) const;
  int GroupStart(int index) const;
  int GroupEnd(int index) const;  // one past the last of the group
  void SetFocus(int index);
  int NextTabStop(int from, int step) const;
  int NextInGroup(int from, int step) const;
  int FindMnemonic(char letter) const;
  int LabelledControl(int label) const;
  int FindId(int id) const;
  int DefaultButton() const;
  // Queues the edit's text when it changed, then the focus move, then the
  // action; gives the first.
  std::optional<DialogAction> Emit(int focusTo, std::optional<DialogAction> action);
  std::optional<DialogAction> EditKey(const Key& key);

  DialogView view_;
  int focus_ = -1;
  int lastViewFocusId_ = -2;
  EditState edit_;
  std::deque<DialogAction> pending_;
};

// A message box's buttons and the keys that choose them.
class MessageInput {
 public:
  struct Button {
    std::string label;  // "OK", "Cancel", "Yes", "No", "Retry"
    int answer;         // kIdOk ...
  };
  explicit MessageInput(MessageStyle style);
  const std::vector<Button>& buttons() const { return buttons_; }
  int focus() const { return focus_; }
  // The answer the key gives, if it gives one.
  std::optional<int> OnKey(const Key& key);

 private:
  int Find(int answer) const;
  std::vector<Button> buttons_;
  int focus_ = 0;  // the first button is the default
};

}  // namespace host::ui::tui
