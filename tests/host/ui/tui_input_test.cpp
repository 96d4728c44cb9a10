// The keyboard of the text front end: focus and tab order, radio groups,
// mnemonics, Enter, Escape, Close, the edit field, and message boxes.
#include "host/ui/tui_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/host/ui/tui_fixtures.h"

namespace host::ui::tui {
namespace {

using Kind = DialogAction::Kind;
using K = Key::Kind;

// Presses a key and collects every action it makes, applying each to the
// view as the stand-in would (clicks check radio buttons, focus moves,
// typing replaces the text) before asking for the next.
std::vector<DialogAction> Press(DialogInput& in, DialogView& view, const Key& key) {
  std::vector<DialogAction> out;
  // OnKey returns at most one action. When a key causes several, the rest wait in the DialogInput
  // and come out one by one through TakePending below.
  std::optional<DialogAction> a = in.OnKey(key);
  while (a) {
    out.push_back(*a);
    for (ControlView& c : view.controls) {
      // Exactly the control with the action's id ends up focused, so the view agrees with the
      // DialogInput at the next Show.
      if (a->kind == Kind::kFocus) c.focused = c.id == a->control;
      if (a->kind == Kind::kType && c.id == a->control) c.text = a->text;
      // The radio buttons of a view count as one group here: the clicked one gets 1 and the others
      // 0.
      if (a->kind == Kind::kClick && c.kind == ControlKind::kRadioButton) c.checkState = c.id == a->control;
    }
    // The changed view has to go back in before the next action is asked for, as it would in a
    // run. The false says it is the same dialog going on, where the tests pass true to start over
    // from the view's own focus.
    in.Show(view, false);
    a = in.TakePending();
  }
  return out;
}

// Joins the actions in order, so one comparison checks kinds, ids and sequence together: an arrow
// key gives "focus 107, click 107". An empty string means the keys made no action.
std::string Describe(const std::vector<DialogAction>& actions) {
  std::string s;
  for (const DialogAction& a : actions) {
    if (!s.empty()) s += ", ";
    switch (a.kind) {
      case Kind::kClick: s += "click " + std::to_string(a.control); break;
      case Kind::kType: s += "type " + std::to_string(a.control) + " " + a.text; break;
      case Kind::kFocus: s += "focus " + std::to_string(a.control); break;
      case Kind::kClose: s += "close"; break;
      case Kind::kAbort: s += "abort"; break;
      case Kind::kEnter: s += "enter"; break;
      case Kind::kEscape: s += "escape"; break;
    }
  }
  return s;
}

// Each test gets a new view and a new DialogInput. Within a test both carry over from one Keys
// call to the next, so an expectation depends on the keys pressed before it.
class MainMenuKeys : public ::testing::Test {
 protected:
  void SetUp() override { in.Show(view, true); }
  std::string Keys(std::initializer_list<Key> keys) {
    std::vector<DialogAction> all;
    for (const Key& k : keys) {
      // A key is followed through to its last pending action before the next key is pressed, so
      // actions of two keys cannot mix.
      std::vector<DialogAction> some = Press(in, view, k);
      all.insert(all.end(), some.begin(), some.end());
    }
    return Describe(all);
  }
  // focus() is an index into the view's controls, negative when nothing has the focus. The tests
  // compare ids, so it is translated here.
  int FocusId() const { return in.focus() < 0 ? -1 : view.controls[static_cast<std::size_t>(in.focus())].id; }
  DialogView view = tuitest::MainMenu();
  DialogInput in;
};

TEST_F(MainMenuKeys, TabVisitsEnabledTabStopsInTemplateOrder) {
  EXPECT_EQ(FocusId(), 1);  // where the program put it
  // The frame and the static text stand between Cancel and 106 in the template and are passed
  // over.
  EXPECT_EQ(Keys({Key::Of(K::kTab), Key::Of(K::kTab), Key::Of(K::kTab)}), "focus 2, focus 106, focus 107");
  // Going back from 107, the third Shift+Tab reaches OK, the first stop, and the fourth wraps to
  // 109, the last.
  EXPECT_EQ(Keys({Key::Of(K::kBackTab), Key::Of(K::kBackTab), Key::Of(K::kBackTab), Key::Of(K::kBackTab)}),
            "focus 106, focus 2, focus 1, focus 109");
}

TEST_F(MainMenuKeys, DisabledControlsAreSkippedAndRefused) {
  view.controls[4].enabled = false;  // 106, 107 as in run mode 1
  view.controls[5].enabled = false;
  in.Show(view, true);
  // 106 is still the checked button, but being disabled it is no stop, so Tab goes from Cancel to
  // 108.
  EXPECT_EQ(Keys({Key::Of(K::kTab), Key::Of(K::kTab)}), "focus 2, focus 108");
  EXPECT_EQ(Keys({Key::Alt('f'), Key::Char('c')}), "");  // mnemonics of disabled buttons do nothing
  // The first Down goes from 108 to 109. The second wraps past the disabled 106 and 107 and lands
  // on 108 again.
  EXPECT_EQ(Keys({Key::Of(K::kDown), Key::Of(K::kDown)}), "focus 109, click 109, focus 108, click 108");
}

TEST_F(MainMenuKeys, ArrowsMoveWithinTheRadioGroupAndCheck) {
  EXPECT_EQ(Keys({Key::Of(K::kTab), Key::Of(K::kTab)}), "focus 2, focus 106");
  // One arrow key makes two actions, the focus first and then the click that checks the button.
  // Press collects the second from TakePending.
  EXPECT_EQ(Keys({Key::Of(K::kDown)}), "focus 107, click 107");
  EXPECT_EQ(view.controls[5].checkState, 1);
  EXPECT_EQ(Keys({Key::Of(K::kUp), Key::Of(K::kUp)}), "focus 106, click 106, focus 109, click 109");  // wraps
  // Right does the same as Down: from 109, the last of the group, it wraps to 106 and does not go
  // on to OK or Cancel.
  EXPECT_EQ(Keys({Key::Of(K::kRight)}), "focus 106, click 106");
}

TEST_F(MainMenuKeys, MnemonicsSpaceEnterEscapeAndClose) {
  EXPECT_EQ(Keys({Key::Alt('n')}), "focus 108, click 108");
  // The label "Cancel" has no ampersand, so C belongs to "&Custom Install" alone. The capital
  // matches as well as a small letter would.
  EXPECT_EQ(Keys({Key::Char('C')}), "focus 107, click 107");  // no edit focused: a letter is a mnemonic
  // Space clicks the button that already has the focus, so no focus action comes before it, and
  // being checked already does not suppress the click.
  EXPECT_EQ(Keys({Key::Char(' ')}), "click 107");
  EXPECT_EQ(Keys({Key::Of(K::kEnter)}), "enter");
  // Enter is reported as a bare "enter" with no control. EnterTarget tells which button it
  // presses, as an index into the controls and not an id: 0 is OK.
  EXPECT_EQ(in.EnterTarget(), 0);  // from a radio button, Enter is the default button's
  EXPECT_EQ(Keys({Key::Of(K::kEscape)}), "escape");
  EXPECT_EQ(Keys({Key::Of(K::kF10), Key::Of(K::kAltF4)}), "close, close");
  EXPECT_EQ(Keys({Key::Of(K::kGone)}), "abort");
  EXPECT_EQ(Keys({Key::Alt('z'), Key::Char('9')}), "");
}

TEST_F(MainMenuKeys, EnterPressesTheFocusedPushButton) {
  EXPECT_EQ(Keys({Key::Of(K::kTab)}), "focus 2");
  // Index 1 is Cancel. A focused push button takes Enter over from the default button.
  EXPECT_EQ(in.EnterTarget(), 1);
  EXPECT_EQ(Keys({Key::Of(K::kEnter)}), "enter");
}

TEST_F(MainMenuKeys, EscapeWithoutCancelIsClose) {
  // Takes Cancel out, which moves every later control down by one index. Show is then called with
  // true, so the DialogInput starts afresh on the shorter list.
  view.controls.erase(view.controls.begin() + 1);
  in.Show(view, true);
  EXPECT_EQ(Keys({Key::Of(K::kEscape)}), "close");
  // A fresh MainMenu supplies the Cancel button again, put back at its old place so the indexes
  // match the template.
  view.controls.insert(view.controls.begin() + 1, tuitest::MainMenu().controls[1]);
  view.controls[1].enabled = false;
  in.Show(view, true);
  EXPECT_EQ(Keys({Key::Of(K::kEscape)}), "");  // a disabled Cancel: nothing
}

TEST_F(MainMenuKeys, TheProgramMovingTheFocusWins) {
  EXPECT_EQ(Keys({Key::Of(K::kTab), Key::Of(K::kTab)}), "focus 2, focus 106");
  // The stand-in's view still says 106; the user's focus stays.
  in.Show(view, false);
  EXPECT_EQ(FocusId(), 106);
  // Here the view's focus differs from what the last Show saw, and that change is what counts as
  // the program moving it.
  for (ControlView& c : view.controls) c.focused = c.id == 1;  // SetFocus(OK) by the program
  in.Show(view, false);
  EXPECT_EQ(FocusId(), 1);
  // A control that gets disabled under the focus gives it up.
  view.controls[0].enabled = false;
  // The view still marks OK as focused, yet a disabled control cannot keep the focus, so it passes
  // to the next stop, Cancel.
  in.Show(view, false);
  EXPECT_EQ(FocusId(), 2);
}

TEST(TuiDialogKeys, RadioGroupWithoutTabStopsIsReachedAtItsCheckedButton) {
  using CK = ControlKind;
  DialogView v;
  v.resource = "NETWORKMENU";
  v.cx = 424;
  v.cy = 280;
  v.controls = {
      tuitest::Control(1, CK::kDefPushButton, "OK", 54, 119, 24, 14, true, true),
      tuitest::Control(2, CK::kPushButton, "Cancel", 125, 119, 29, 14, true),
      tuitest::Control(-1, CK::kStaticText, "Fonts", 82, 35, 88, 8, false, true),
      tuitest::Control(105, CK::kRadioButton, "US Fonts", 91, 46, 84, 10),
      tuitest::Control(104, CK::kRadioButton, "Code Page 850 (European)", 91, 59, 99, 10),
  };
  v.controls[0].focused = true;
  // Checks 104, the second of the two buttons, so the test can tell the checked button from the
  // first one in the group.
  v.controls[4].checkState = 1;
  DialogInput in;
  in.Show(v, true);
  EXPECT_EQ(Describe(Press(in, v, Key::Of(K::kTab))), "focus 2");
  // The group is a single stop: Tab enters at the checked 104, passing 105 by, and the next Tab
  // leaves the group and wraps to OK.
  EXPECT_EQ(Describe(Press(in, v, Key::Of(K::kTab))), "focus 104");
  EXPECT_EQ(Describe(Press(in, v, Key::Of(K::kTab))), "focus 1");
}

class AskPathKeys : public ::testing::Test {
 protected:
  // Each test calls this first, since the view is empty until then and the text limit differs
  // between tests. With the limit 0 the tests type past the first 8 characters and nothing is
  // refused.
  void Start(int limit = 0) {
    view = tuitest::AskPath(limit);
    in.Show(view, true);
  }
  std::string Keys(std::initializer_list<Key> keys) {
    std::vector<DialogAction> all;
    for (const Key& k : keys) {
      std::vector<DialogAction> some = Press(in, view, k);
      all.insert(all.end(), some.begin(), some.end());
    }
    return Describe(all);
  }
  // Feeds the characters one key at a time and strings together what they cause. The result stays
  // empty as long as typing remains inside the edit.
  std::string Typing(const std::string& s) {
    std::string out;
    for (char c : s) out += Keys({Key::Char(c)});
    return out;
  }
  DialogView view;
  DialogInput in;
};

TEST_F(AskPathKeys, EditingIsLocalUntilEnterHandsTheTextOver) {
  Start();
  ASSERT_NE(in.edit(), nullptr);
  EXPECT_EQ(in.edit()->text, "c:\\zkwin");
  // The cursor starts behind the last of the 8 characters, so typing appends and Backspace removes
  // from the end.
  EXPECT_EQ(in.edit()->cursor, 8);
  // Letters go to the edit, not to the "&Path Name" mnemonic.
  EXPECT_EQ(Keys({Key::Of(K::kBackspace), Key::Of(K::kBackspace), Key::Of(K::kBackspace)}), "");
  EXPECT_EQ(Typing("pp"), "");
  // The three Backspaces and "pp" have left c:\zkpp. Home and Delete remove the c, d takes its
  // place, and End and Left put the cursor between the two p's, where the exclamation mark goes
  // in.
  EXPECT_EQ(Keys({Key::Of(K::kHome), Key::Of(K::kDelete), Key::Char('d'), Key::Of(K::kEnd), Key::Of(K::kLeft),
                  Key::Char('!')}),
            "");
  EXPECT_EQ(in.edit()->text, "d:\\zkp!p");
  EXPECT_EQ(view.controls[4].text, "c:\\zkwin");  // the dialog has not seen it yet
  // The text is sent before the Enter, so the dialog already holds the new path when it acts on
  // the key.
  EXPECT_EQ(Keys({Key::Of(K::kEnter)}), "type 156 d:\\zkp!p, enter");
  // Unchanged text is not sent again.
  EXPECT_EQ(Keys({Key::Of(K::kEnter)}), "enter");
}

TEST_F(AskPathKeys, LeavingTheEditSendsItsTextFirst) {
  Start();
  Typing("x");
  // The edit is the last tab stop, so Tab wraps to OK. The text goes first, while the edit still
  // has the focus.
  EXPECT_EQ(Keys({Key::Of(K::kTab)}), "type 156 c:\\zkwinx, focus 1");
  EXPECT_EQ(Keys({Key::Of(K::kTab), Key::Of(K::kTab)}), "focus 2, focus 156");
  Typing("y");
  // Even Escape hands the text over first.
  EXPECT_EQ(Keys({Key::Of(K::kEscape)}), "type 156 c:\\zkwinxy, escape");
  Typing("z");
  // The typed z stays unsent here, because a key without an action does not flush the edit. It
  // goes out with the F10 that follows.
  EXPECT_EQ(Keys({Key::Alt('o')}), "");  // no such mnemonic
  EXPECT_EQ(Keys({Key::Of(K::kF10)}), "type 156 c:\\zkwinxyz, close");
}

TEST_F(AskPathKeys, TextLimitAndTextSetByTheProgram) {
  Start(10);
  EXPECT_EQ(Typing("abc"), "");
  EXPECT_EQ(in.edit()->text, "c:\\zkwinab");  // 10 characters: the third is refused
  // Moves off the edit, which sends the typed text, so no unsent typing is left when the program's
  // own text arrives.
  Keys({Key::Of(K::kTab)});
  view.controls[4].text = "e:\\other";  // SetDlgItemText
  in.Show(view, false);
  EXPECT_EQ(Keys({Key::Alt('p')}), "focus 156");  // a label at the end names the control before it
  EXPECT_EQ(in.edit()->text, "e:\\other");
}

TEST_F(AskPathKeys, WordMovesStopAtTheStartOfEachWord) {
  Start(40);
  Keys({Key::Of(K::kHome)});
  // Deletes the 8 characters of the default path from the front, leaving an empty edit to type
  // into.
  for (int i = 0; i < 8; ++i) Keys({Key::Of(K::kDelete)});
  Typing("ab  cd ef");
  ASSERT_EQ(in.edit()->cursor, 9);
  // In "ab  cd ef" the words start at 0, 4 and 7 and the end is 9. From 4 a move left crosses both
  // spaces to 0, and at either end a further move stays put.
  struct Step {
    K key;
    int cursor;
  } steps[] = {{K::kWordLeft, 7},  {K::kWordLeft, 4},  {K::kWordLeft, 0}, {K::kWordLeft, 0},
               {K::kWordRight, 4}, {K::kWordRight, 7}, {K::kWordRight, 9}, {K::kWordRight, 9}};
  for (const Step& step : steps) {
    EXPECT_EQ(Keys({Key::Of(step.key)}), "");
    EXPECT_EQ(in.edit()->cursor, step.cursor);
  }
  EXPECT_EQ(in.edit()->text, "ab  cd ef");
}

// The bytes after an Escape, fed one by one (-1: none came within the
// escape delay), and the key they make.
struct Fed {
  Key key;
  std::size_t used = 0;  // bytes taken, counting the last one even when unread
  bool unread = false;   // the last byte fed is not part of the key
};

// Feeds a new EscapeReader until it returns a key. No value means it wants more bytes; a dropped
// sequence does return a key, of kind kNone.
Fed FeedAll(const std::vector<int>& bytes) {
  EscapeReader reader;
  Fed fed;
  for (int b : bytes) {
    // Counted before the byte is fed, so a byte handed back as unread is included: "[1" and a
    // carriage return make 3.
    ++fed.used;
    std::optional<Key> key = reader.Feed(b, &fed.unread);
    if (key) {
      fed.key = *key;
      return fed;
    }
  }
  ADD_FAILURE() << "no key after " << bytes.size() << " bytes";
  return fed;
}

std::vector<int> Bytes(const std::string& s, bool timeout = false) {
  // The cases use plain ASCII, so no byte turns into a negative number and passes for the -1 that
  // stands for the delay.
  std::vector<int> out(s.begin(), s.end());
  if (timeout) out.push_back(-1);
  return out;
}

TEST(TuiEscapeReader, WholeSequencesAreKeysAndUnknownOnesAreDropped) {
  // What has arrived before a sequence breaks off decides the result. A lone "[" is Alt+[, while
  // "[1" is already a sequence and is dropped. The byte that broke it off is marked unread, so a
  // carriage return or a new Escape is not lost.
  struct Case {
    std::vector<int> bytes;
    K kind;
    char ch;
    std::size_t used;
    bool unread;
  } cases[] = {
      {{-1}, K::kEscape, 0, 1, false},
      {Bytes("x"), K::kAlt, 'x', 1, false},
      {Bytes("[", true), K::kAlt, '[', 2, false},  // nothing followed within the delay
      {Bytes("O", true), K::kAlt, 'O', 2, false},
      {Bytes("[A"), K::kUp, 0, 2, false},
      {Bytes("OD"), K::kLeft, 0, 2, false},
      {Bytes("[1;5D"), K::kWordLeft, 0, 5, false},
      {Bytes("[1;5C"), K::kWordRight, 0, 5, false},
      {Bytes("O5D"), K::kWordLeft, 0, 3, false},
      {Bytes("[1;2C"), K::kRight, 0, 5, false},  // Shift+Right: a plain move
      {Bytes("[H"), K::kHome, 0, 2, false},
      {Bytes("[F"), K::kEnd, 0, 2, false},
      {Bytes("OH"), K::kHome, 0, 2, false},
      {Bytes("[1~"), K::kHome, 0, 3, false},
      {Bytes("[7~"), K::kHome, 0, 3, false},
      {Bytes("[4~"), K::kEnd, 0, 3, false},
      {Bytes("[8~"), K::kEnd, 0, 3, false},
      {Bytes("[3~"), K::kDelete, 0, 3, false},
      {Bytes("[Z"), K::kBackTab, 0, 2, false},
      {Bytes("[21~"), K::kF10, 0, 4, false},
      {Bytes("[1;3S"), K::kAltF4, 0, 5, false},
      {Bytes("OM"), K::kEnter, 0, 2, false},
      // Unknown or cut short: dropped whole, nothing typed.
      {Bytes("[99~"), K::kNone, 0, 4, false},
      {Bytes("[200~"), K::kNone, 0, 5, false},
      {Bytes("[1;5Q"), K::kNone, 0, 5, false},
      {Bytes("[?25h"), K::kNone, 0, 5, false},
      {Bytes("OX"), K::kNone, 0, 2, false},
      {Bytes("[1;5", true), K::kNone, 0, 5, false},
      {Bytes("[" + std::string(40, '1') + "~"), K::kNone, 0, 42, false},
      // A byte that cannot be part of a sequence ends it and is read again.
      {Bytes("[1\r"), K::kNone, 0, 3, true},
      {Bytes("[\x1b"), K::kAlt, '[', 2, true},
      {Bytes("\t"), K::kEscape, 0, 1, true},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The delay is spelled out in the trace, since -1 has no character to print.
    for (int b : c.bytes) shown += b < 0 ? std::string("<delay>") : std::string(1, static_cast<char>(b));
    SCOPED_TRACE(shown);
    Fed fed = FeedAll(c.bytes);
    EXPECT_EQ(fed.key.kind, c.kind);
    EXPECT_EQ(fed.key.ch, c.ch);
    EXPECT_EQ(fed.used, c.used);
    EXPECT_EQ(fed.unread, c.unread);
  }
}

TEST(TuiMessageKeys, ButtonsDefaultsAndShortcuts) {
  struct Case {
    MessageStyle style;
    std::vector<std::string> labels;
    // The answers to Enter on a new box, to Escape, and to Enter after one Tab. With a single
    // button Tab comes back to it, so second equals enter.
    int enter, escape, second;
  } cases[] = {
      {MessageStyle::kPlain, {"OK"}, kIdOk, kIdOk, kIdOk},
      {MessageStyle::kInformation, {"OK"}, kIdOk, kIdOk, kIdOk},
      {MessageStyle::kExclamation, {"OK"}, kIdOk, kIdOk, kIdOk},
      {MessageStyle::kOkCancel, {"OK", "Cancel"}, kIdOk, kIdCancel, kIdCancel},
      {MessageStyle::kYesNo, {"Yes", "No"}, kIdYes, kIdNo, kIdNo},
      {MessageStyle::kRetryCancel, {"Retry", "Cancel"}, kIdRetry, kIdCancel, kIdCancel},
  };
  for (const Case& c : cases) {
    MessageInput m(c.style);
    std::vector<std::string> labels;
    for (const auto& b : m.buttons()) labels.push_back(b.label);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(m.OnKey(Key::Of(K::kEnter)), c.enter);
    // MessageInput by itself answers Escape on a Yes/No box with No. Through RunMessageBox, as the
    // front end's own test shows, the same key leaves that box standing.
    EXPECT_EQ(m.OnKey(Key::Of(K::kEscape)), c.escape);
    EXPECT_EQ(m.OnKey(Key::Of(K::kTab)), std::nullopt);
    EXPECT_EQ(m.OnKey(Key::Of(K::kEnter)), c.second);
    EXPECT_EQ(m.OnKey(Key::Of(K::kGone)), -1);
  }
  // One box takes all the keys below, since an answer does not end a MessageInput. Letters match
  // with or without Alt and in either case, and the arrows give no answer but decide which button
  // Space presses.
  MessageInput yn(MessageStyle::kYesNo);
  EXPECT_EQ(yn.OnKey(Key::Char('n')), kIdNo);
  EXPECT_EQ(yn.OnKey(Key::Alt('Y')), kIdYes);
  EXPECT_EQ(yn.OnKey(Key::Char('q')), std::nullopt);
  EXPECT_EQ(yn.OnKey(Key::Of(K::kRight)), std::nullopt);
  EXPECT_EQ(yn.OnKey(Key::Char(' ')), kIdNo);
  EXPECT_EQ(yn.OnKey(Key::Of(K::kLeft)), std::nullopt);
  EXPECT_EQ(yn.OnKey(Key::Char(' ')), kIdYes);
}

}  // namespace
}  // namespace host::ui::tui
