// Focus, tab order, radio groups, mnemonics and the edit field, as the
// Windows 3.1 dialog manager handles the keyboard.
#include "host/ui/tui_input.h"

#include <cctype>
#include <cstdlib>

#include "host/ui/tui_layout.h"

namespace host::ui::tui {
namespace {

bool IsButtonLike(ControlKind k) {
  return k == ControlKind::kPushButton || k == ControlKind::kDefPushButton ||
         k == ControlKind::kRadioButton || k == ControlKind::kCheckBox || k == ControlKind::kAutoCheckBox;
}

bool IsPushButton(ControlKind k) { return k == ControlKind::kPushButton || k == ControlKind::kDefPushButton; }

DialogAction Click(int id) { return DialogAction{DialogAction::Kind::kClick, id, {}}; }

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Longest parameter text a sequence keys use may carry; longer ones are
// read to their end and dropped.
constexpr std::size_t kMaxParameters = 16;

// The numbers of a parameter text ("1;5"), empty ones as 0.
std::vector<int> Numbers(const std::string& parameters) {
  std::vector<int> out;
  std::size_t start = 0;
  while (true) {
    std::size_t semicolon = parameters.find(';', start);
    std::string part = parameters.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
    out.push_back(part.empty() ? 0 : std::atoi(part.c_str()));
    if (semicolon == std::string::npos) return out;
    start = semicolon + 1;
  }
}

// The key of a whole sequence: ESC, the introducer ('[' or 'O'), the
// parameters and the final byte. The modifier is xterm's: 1 + (Shift 1,
// Alt 2, Ctrl 4), the second number after '[' or the only one after 'O'.
Key DecodeSequence(char introducer, const std::string& parameters, char final) {
  for (char c : parameters)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == ';')) return Key::Of(Key::Kind::kNone);  // private (?25h)
  std::vector<int> numbers = Numbers(parameters);
  int modifier = 1;
  if (introducer == '[' && numbers.size() >= 2) modifier = numbers[1];
  if (introducer == 'O' && !parameters.empty()) modifier = numbers.back();
  if (introducer == '[' && numbers.size() > 2) return Key::Of(Key::Kind::kNone);
  bool ctrl = modifier > 1 && ((modifier - 1) & 4) != 0;
  bool alt = modifier > 1 && ((modifier - 1) & 2) != 0;
  using K = Key::Kind;
  switch (final) {
    case 'A': return Key::Of(K::kUp);
    case 'B': return Key::Of(K::kDown);
    case 'C': return Key::Of(ctrl ? K::kWordRight : K::kRight);
    case 'D': return Key::Of(ctrl ? K::kWordLeft : K::kLeft);
    case 'H': return Key::Of(K::kHome);
    case 'F': return Key::Of(K::kEnd);
    case 'Z': return Key::Of(introducer == '[' ? K::kBackTab : K::kNone);
    case 'M': return Key::Of(introducer == 'O' ? K::kEnter : K::kNone);
    case 'S': return Key::Of(alt && !ctrl ? K::kAltF4 : K::kNone);  // F4
    case '~':
      if (introducer != '[') return Key::Of(K::kNone);
      switch (numbers[0]) {
        case 1: case 7: return Key::Of(K::kHome);
        case 4: case 8: return Key::Of(K::kEnd);
        case 3: return Key::Of(K::kDelete);
        case 21: return Key::Of(K::kF10);
        default: return Key::Of(K::kNone);
      }
    default:
      return Key::Of(K::kNone);
  }
}

bool IsParameterByte(int b) { return b >= 0x20 && b <= 0x3F; }
bool IsFinalByte(int b) { return b >= 0x40 && b <= 0x7E; }

}  // namespace

std::optional<Key> EscapeReader::Feed(int byte, bool* unread) {
  *unread = false;
  switch (state_) {
    case State::kStart:
      if (byte < 0 || byte == 27) return Key::Of(Key::Kind::kEscape);  // a second ESC: one Escape
      if (byte == '[' || byte == 'O') {
        introducer_ = static_cast<char>(byte);
        state_ = State::kIntroduced;
        return std::nullopt;
      }
      if (byte >= 32 && byte < 127) return Key::Alt(static_cast<char>(byte));
      *unread = true;
      return Key::Of(Key::Kind::kEscape);
    case State::kIntroduced:
      if (byte < 0) return Key::Alt(introducer_);
      if (IsParameterByte(byte)) {
        parameters_ += static_cast<char>(byte);
        state_ = State::kParameters;
        return std::nullopt;
      }
      if (IsFinalByte(byte)) return DecodeSequence(introducer_, parameters_, static_cast<char>(byte));
      *unread = true;
      return Key::Alt(introducer_);
    case State::kParameters:
      if (byte < 0) return Key::Of(Key::Kind::kNone);  // cut short
      if (IsParameterByte(byte)) {
        if (parameters_.size() < kMaxParameters) parameters_ += static_cast<char>(byte);
        else overlong_ = true;
        return std::nullopt;
      }
      if (IsFinalByte(byte)) {
        if (overlong_) return Key::Of(Key::Kind::kNone);
        return DecodeSequence(introducer_, parameters_, static_cast<char>(byte));
      }
      *unread = true;
      return Key::Of(Key::Kind::kNone);
  }
  return Key::Of(Key::Kind::kNone);
}

bool DialogInput::CanFocus(int i) const {
  if (i < 0 || i >= static_cast<int>(view_.controls.size())) return false;
  const ControlView& c = view_.controls[static_cast<std::size_t>(i)];
  return c.visible && c.enabled && (IsButtonLike(c.kind) || c.kind == ControlKind::kEdit);
}

int DialogInput::GroupStart(int i) const {
  while (i > 0 && !view_.controls[static_cast<std::size_t>(i)].group) --i;
  return i;
}

int DialogInput::GroupEnd(int i) const {
  int n = static_cast<int>(view_.controls.size());
  ++i;
  while (i < n && !view_.controls[static_cast<std::size_t>(i)].group) ++i;
  return i;
}

bool DialogInput::IsTabStop(int i) const {
  if (!CanFocus(i)) return false;
  const ControlView& c = view_.controls[static_cast<std::size_t>(i)];
  if (c.tabStop) return true;
  if (c.kind != ControlKind::kRadioButton) return false;
  // A radio group whose template gives no tab stop is still reached by Tab:
  // at its checked button, else at its first enabled one. Otherwise its
  // buttons could not be reached from the keyboard at all.
  int gs = GroupStart(i), ge = GroupEnd(i);
  int checked = -1, firstRadio = -1;
  for (int j = gs; j < ge; ++j) {
    const ControlView& o = view_.controls[static_cast<std::size_t>(j)];
    if (o.tabStop && CanFocus(j)) return false;
    if (o.kind != ControlKind::kRadioButton || !CanFocus(j)) continue;
    if (firstRadio < 0) firstRadio = j;
    if (o.checkState && checked < 0) checked = j;
  }
  return i == (checked >= 0 ? checked : firstRadio);
}

int DialogInput::NextTabStop(int from, int step) const {
  int n = static_cast<int>(view_.controls.size());
  if (n == 0) return -1;
  int i = from < 0 ? (step > 0 ? -1 : n) : from;
  for (int k = 0; k < n; ++k) {
    i = ((i + step) % n + n) % n;
    if (IsTabStop(i)) return i;
  }
  return -1;
}

int DialogInput::NextInGroup(int from, int step) const {
  if (from < 0) return -1;
  int gs = GroupStart(from), ge = GroupEnd(from);
  int size = ge - gs;
  int i = from;
  for (int k = 1; k < size; ++k) {
    i = gs + ((i - gs + step) % size + size) % size;
    if (CanFocus(i)) return i;
  }
  return -1;
}

int DialogInput::FindId(int id) const {
  for (std::size_t i = 0; i < view_.controls.size(); ++i)
    if (view_.controls[i].id == id) return static_cast<int>(i);
  return -1;
}

int DialogInput::DefaultButton() const {
  for (std::size_t i = 0; i < view_.controls.size(); ++i)
    if (view_.controls[i].kind == ControlKind::kDefPushButton && CanFocus(static_cast<int>(i)))
      return static_cast<int>(i);
  int ok = FindId(kIdOk);
  return ok >= 0 && CanFocus(ok) && IsPushButton(view_.controls[static_cast<std::size_t>(ok)].kind) ? ok : -1;
}

int DialogInput::FindMnemonic(char letter) const {
  int n = static_cast<int>(view_.controls.size());
  letter = Upper(letter);
  for (int k = 1; k <= n; ++k) {
    int i = ((focus_ < 0 ? -1 : focus_) + k) % n;
    const ControlView& c = view_.controls[static_cast<std::size_t>(i)];
    if (!c.visible || c.kind == ControlKind::kEdit) continue;
    if (ParseLabel(c.text).mnemonic != letter) continue;
    if (c.kind == ControlKind::kStaticText || c.kind == ControlKind::kGroupBox) {
      // A label hands its mnemonic on to the control after it; a label at
      // the end of the template names the control before it.
      int target = LabelledControl(i);
      if (target >= 0 && CanFocus(target)) return target;
      continue;
    }
    if (CanFocus(i)) return i;
  }
  return -1;
}

int DialogInput::LabelledControl(int label) const {
  auto isLabel = [&](int j) {
    ControlKind k = view_.controls[static_cast<std::size_t>(j)].kind;
    return k == ControlKind::kStaticText || k == ControlKind::kBlackFrame || k == ControlKind::kGroupBox ||
           !view_.controls[static_cast<std::size_t>(j)].visible;
  };
  int n = static_cast<int>(view_.controls.size());
  for (int j = label + 1; j < n; ++j)
    if (!isLabel(j)) return j;
  for (int j = label - 1; j >= 0; --j)
    if (!isLabel(j)) return j;
  return -1;
}

void DialogInput::SetFocus(int index) {
  focus_ = index;
  if (CanFocus(index) && view_.controls[static_cast<std::size_t>(index)].kind == ControlKind::kEdit) {
    if (edit_.control != index) {
      edit_ = EditState{};
      edit_.control = index;
      edit_.text = view_.controls[static_cast<std::size_t>(index)].text;
      edit_.cursor = static_cast<int>(edit_.text.size());
    }
  } else {
    edit_ = EditState{};
  }
}

void DialogInput::Show(const DialogView& view, bool first) {
  int viewFocus = -1;
  for (std::size_t i = 0; i < view.controls.size(); ++i)
    if (view.controls[i].focused) viewFocus = static_cast<int>(i);
  bool fresh = first || view.resource != view_.resource || view.controls.size() != view_.controls.size();
  view_ = view;
  if (fresh) {
    pending_.clear();
    edit_ = EditState{};
    focus_ = -1;
    SetFocus(CanFocus(viewFocus) ? viewFocus : NextTabStop(-1, 1));
  } else if (viewFocus != lastViewFocusId_ && CanFocus(viewFocus)) {
    SetFocus(viewFocus);  // the program moved the focus
  } else if (!CanFocus(focus_)) {
    SetFocus(NextTabStop(focus_, 1));
  }
  lastViewFocusId_ = viewFocus;
  // Text the user has not handed over yet stays; otherwise the edit shows
  // what the dialog holds (the program may have set it).
  if (edit_.control >= 0 && !edit_.dirty) {
    const std::string& now = view_.controls[static_cast<std::size_t>(edit_.control)].text;
    if (edit_.text != now) {
      edit_.text = now;
      edit_.cursor = static_cast<int>(now.size());
      edit_.scroll = 0;
    }
  }
}

std::optional<DialogAction> DialogInput::TakePending() {
  if (pending_.empty()) return std::nullopt;
  DialogAction out = pending_.front();
  pending_.pop_front();
  return out;
}

int DialogInput::EnterTarget() const {
  if (CanFocus(focus_) && IsPushButton(view_.controls[static_cast<std::size_t>(focus_)].kind)) return focus_;
  return DefaultButton();
}

std::optional<DialogAction> DialogInput::Emit(int focusTo, std::optional<DialogAction> action) {
  if (edit_.control >= 0 && edit_.dirty && (action || (focusTo >= 0 && focusTo != focus_))) {
    pending_.push_back(DialogAction{DialogAction::Kind::kType,
                                    view_.controls[static_cast<std::size_t>(edit_.control)].id, edit_.text});
    edit_.dirty = false;
  }
  if (focusTo >= 0 && focusTo != focus_) {
    SetFocus(focusTo);
    pending_.push_back(DialogAction{DialogAction::Kind::kFocus, view_.controls[static_cast<std::size_t>(focusTo)].id, {}});
  }
  if (action) pending_.push_back(*action);
  return TakePending();
}

std::optional<DialogAction> DialogInput::EditKey(const Key& key) {
  const ControlView& c = view_.controls[static_cast<std::size_t>(edit_.control)];
  std::string& t = edit_.text;
  int len = static_cast<int>(t.size());
  switch (key.kind) {
    case Key::Kind::kChar:
      if (c.textLimit > 0 && len >= c.textLimit) return std::nullopt;  // full: Windows beeps
      t.insert(static_cast<std::size_t>(edit_.cursor), 1, key.ch);
      ++edit_.cursor;
      edit_.dirty = true;
      break;
    case Key::Kind::kBackspace:
      if (edit_.cursor > 0) {
        t.erase(static_cast<std::size_t>(--edit_.cursor), 1);
        edit_.dirty = true;
      }
      break;
    case Key::Kind::kDelete:
      if (edit_.cursor < len) {
        t.erase(static_cast<std::size_t>(edit_.cursor), 1);
        edit_.dirty = true;
      }
      break;
    case Key::Kind::kLeft: if (edit_.cursor > 0) --edit_.cursor; break;
    case Key::Kind::kRight: if (edit_.cursor < len) ++edit_.cursor; break;
    case Key::Kind::kHome: edit_.cursor = 0; break;
    case Key::Kind::kEnd: edit_.cursor = len; break;
    case Key::Kind::kWordLeft: {
      // To the start of this word, or of the one before: words are what
      // blanks part, as in a Windows edit control.
      int i = edit_.cursor;
      while (i > 0 && t[static_cast<std::size_t>(i - 1)] == ' ') --i;
      while (i > 0 && t[static_cast<std::size_t>(i - 1)] != ' ') --i;
      edit_.cursor = i;
      break;
    }
    case Key::Kind::kWordRight: {
      int i = edit_.cursor;
      while (i < len && t[static_cast<std::size_t>(i)] != ' ') ++i;
      while (i < len && t[static_cast<std::size_t>(i)] == ' ') ++i;
      edit_.cursor = i;
      break;
    }
    default: break;
  }
  return std::nullopt;
}

std::optional<DialogAction> DialogInput::OnKey(const Key& key) {
  bool inEdit = edit_.control >= 0 && edit_.control == focus_;
  auto id = [&](int index) { return view_.controls[static_cast<std::size_t>(index)].id; };
  using K = Key::Kind;
  switch (key.kind) {
    case K::kGone:
      pending_.clear();
      return DialogAction{DialogAction::Kind::kAbort, 0, {}};
    case K::kTab:
      return Emit(NextTabStop(focus_, 1), std::nullopt);
    case K::kBackTab:
      return Emit(NextTabStop(focus_, -1), std::nullopt);
    case K::kUp:
    case K::kDown:
    case K::kLeft:
    case K::kRight: {
      if (inEdit) return EditKey(key);
      int step = key.kind == K::kUp || key.kind == K::kLeft ? -1 : 1;
      int next = NextInGroup(focus_, step);
      if (next < 0) return std::nullopt;
      // An auto radio button is checked by the focus coming to it.
      if (view_.controls[static_cast<std::size_t>(next)].kind == ControlKind::kRadioButton)
        return Emit(next, Click(id(next)));
      return Emit(next, std::nullopt);
    }
    case K::kEnter:
      if (EnterTarget() < 0) return std::nullopt;
      return Emit(-1, DialogAction{DialogAction::Kind::kEnter, 0, {}});
    case K::kEscape: {
      int cancel = FindId(kIdCancel);
      if (cancel < 0) return Emit(-1, DialogAction{DialogAction::Kind::kClose, 0, {}});
      if (!CanFocus(cancel)) return std::nullopt;  // a disabled Cancel: Escape does nothing
      return Emit(-1, DialogAction{DialogAction::Kind::kEscape, 0, {}});
    }
    case K::kF10:
    case K::kAltF4:
      return Emit(-1, DialogAction{DialogAction::Kind::kClose, 0, {}});
    case K::kChar:
      if (inEdit) return EditKey(key);
      if (key.ch == ' ') {
        if (!CanFocus(focus_)) return std::nullopt;
        return Emit(-1, Click(id(focus_)));
      }
      [[fallthrough]];  // without an edit to type in, a letter is a mnemonic
    case K::kAlt: {
      int target = FindMnemonic(key.ch);
      if (target < 0) return std::nullopt;
      ControlKind kind = view_.controls[static_cast<std::size_t>(target)].kind;
      if (kind == ControlKind::kEdit) return Emit(target, std::nullopt);
      if (IsPushButton(kind)) return Emit(-1, Click(id(target)));
      return Emit(target, Click(id(target)));
    }
    case K::kHome:
    case K::kEnd:
    case K::kWordLeft:
    case K::kWordRight:
    case K::kBackspace:
    case K::kDelete:
      if (inEdit) return EditKey(key);
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

MessageInput::MessageInput(MessageStyle style) {
  switch (style) {
    case MessageStyle::kOkCancel: buttons_ = {{"OK", kIdOk}, {"Cancel", kIdCancel}}; break;
    case MessageStyle::kYesNo: buttons_ = {{"Yes", kIdYes}, {"No", kIdNo}}; break;
    case MessageStyle::kRetryCancel: buttons_ = {{"Retry", kIdRetry}, {"Cancel", kIdCancel}}; break;
    default: buttons_ = {{"OK", kIdOk}}; break;
  }
}

int MessageInput::Find(int answer) const {
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].answer == answer) return static_cast<int>(i);
  return -1;
}

std::optional<int> MessageInput::OnKey(const Key& key) {
  int n = static_cast<int>(buttons_.size());
  switch (key.kind) {
    case Key::Kind::kGone: return -1;
    case Key::Kind::kTab: case Key::Kind::kRight: case Key::Kind::kDown:
      focus_ = (focus_ + 1) % n;
      return std::nullopt;
    case Key::Kind::kBackTab: case Key::Kind::kLeft: case Key::Kind::kUp:
      focus_ = (focus_ + n - 1) % n;
      return std::nullopt;
    case Key::Kind::kEnter:
      return buttons_[static_cast<std::size_t>(focus_)].answer;
    case Key::Kind::kEscape: case Key::Kind::kF10: case Key::Kind::kAltF4: {
      for (int answer : {static_cast<int>(kIdCancel), static_cast<int>(kIdNo)})
        if (Find(answer) >= 0) return answer;
      if (n == 1) return buttons_[0].answer;
      return std::nullopt;
    }
    case Key::Kind::kChar: case Key::Kind::kAlt:
      if (key.ch == ' ') return buttons_[static_cast<std::size_t>(focus_)].answer;
      for (const Button& b : buttons_)
        if (Upper(b.label[0]) == Upper(key.ch)) return b.answer;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace host::ui::tui
