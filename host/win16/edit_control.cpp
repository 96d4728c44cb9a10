// Edit keys: characters replace the selection, Backspace and Delete take
// the selection or one character, the moves take the caret along and with
// Shift drag the selection behind it.
#include "host/win16/edit_control.h"

#include <algorithm>

namespace host::win16 {
namespace {

using host::ui::Key;

int Length(const Window& e) { return static_cast<int>(e.text.size()); }

// The program may have changed the text under the caret (SetDlgItemText).
void Clamp(Window& e) {
  e.caret = std::clamp(e.caret, 0, Length(e));
  e.anchor = std::clamp(e.anchor, 0, Length(e));
}

// Words are what blanks part, as in a Windows edit control: to the start
// of this word or of the one before, to the start of the next word.
int WordLeft(const std::string& t, int i) {
  while (i > 0 && t[static_cast<std::size_t>(i - 1)] == ' ') --i;
  while (i > 0 && t[static_cast<std::size_t>(i - 1)] != ' ') --i;
  return i;
}

int WordRight(const std::string& t, int i) {
  int len = static_cast<int>(t.size());
  while (i < len && t[static_cast<std::size_t>(i)] != ' ') ++i;
  while (i < len && t[static_cast<std::size_t>(i)] == ' ') ++i;
  return i;
}

void EraseSelection(Window& e, int lo, int hi) {
  e.text.erase(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
  e.caret = e.anchor = lo;
}

}  // namespace

EditKeyOutcome EditControlKey(Window& e, const Key& key) {
  Clamp(e);
  int lo = std::min(e.anchor, e.caret), hi = std::max(e.anchor, e.caret);
  bool selected = lo != hi;
  int len = Length(e);
  int to = e.caret;
  switch (key.kind) {
    case Key::Kind::kChar: {
      if (e.textLimit > 0 && len - (hi - lo) >= e.textLimit) return EditKeyOutcome::kRefused;
      EraseSelection(e, lo, hi);
      e.text.insert(static_cast<std::size_t>(lo), 1, key.ch);
      e.caret = e.anchor = lo + 1;
      return EditKeyOutcome::kChanged;
    }
    case Key::Kind::kBackspace:
      if (selected) EraseSelection(e, lo, hi);
      else if (e.caret > 0) EraseSelection(e, e.caret - 1, e.caret);
      else return EditKeyOutcome::kMoved;
      return EditKeyOutcome::kChanged;
    case Key::Kind::kDelete:
      if (selected) EraseSelection(e, lo, hi);
      else if (e.caret < len) EraseSelection(e, e.caret, e.caret + 1);
      else return EditKeyOutcome::kMoved;
      return EditKeyOutcome::kChanged;
    // A single-line edit takes Up and Down as Left and Right.
    case Key::Kind::kLeft:
    case Key::Kind::kUp:
      to = selected && !key.shift ? lo : std::max(0, e.caret - 1);
      break;
    case Key::Kind::kRight:
    case Key::Kind::kDown:
      to = selected && !key.shift ? hi : std::min(len, e.caret + 1);
      break;
    case Key::Kind::kHome: to = 0; break;
    case Key::Kind::kEnd: to = len; break;
    case Key::Kind::kWordLeft: to = WordLeft(e.text, e.caret); break;
    case Key::Kind::kWordRight: to = WordRight(e.text, e.caret); break;
    default:
      return EditKeyOutcome::kNotEditKey;
  }
  e.caret = to;
  if (!key.shift) e.anchor = to;
  return EditKeyOutcome::kMoved;
}

void SelectWholeText(Window& e) {
  e.anchor = 0;
  e.caret = Length(e);
}

void CaretToStart(Window& e) { e.caret = e.anchor = 0; }

void ReplaceEditText(Window& e, const std::string& text) {
  e.text = text;
  if (e.textLimit > 0 && e.text.size() > static_cast<std::size_t>(e.textLimit))
    e.text.resize(static_cast<std::size_t>(e.textLimit));
  e.caret = e.anchor = Length(e);
}

}  // namespace host::win16
