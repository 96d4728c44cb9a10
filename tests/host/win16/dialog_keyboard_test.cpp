// The dialog manager's keyboard over the setup program's dialog templates:
// Tab order, arrows within the template's groups, mnemonics, Enter and
// Escape, the edit field's caret and selection, the system menu, and what
// reaches the transcript.
#include <gtest/gtest.h>

#include <functional>

#include "host/win16/windows.h"
#include "setup/stf_ids.h"
#include "tests/host/win16/fake_front_end.h"

namespace {

using host::ui::DialogView;
using host::ui::Key;
using K = Key::Kind;
using zktest::ControlIn;

std::function<void(HWND)>* gInit = nullptr;
bool gInitSetsFocus = false;
std::vector<WPARAM>* gCommands = nullptr;

// The setup program's way: the procedure sets up the dialog, ends it on OK
// and Cancel, and Close becomes Cancel.
BOOL KeyTestProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (gInit && *gInit) (*gInit)(dialog);
      return gInitSetsFocus ? FALSE : TRUE;
    case WM_COMMAND:
      if (gCommands) gCommands->push_back(wParam);
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(dialog, wParam == IDOK ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

class KeysTest : public ::testing::Test {
 protected:
  KeysTest() {
    gInit = &init;
    gCommands = &commands;
  }
  ~KeysTest() override {
    gInit = nullptr;
    gCommands = nullptr;
    gInitSetsFocus = false;
  }
  // Runs the dialog with the keys; views[k] is the dialog after k keys.
  // Gives the dialog's result, or -2 when the keys ran out first.
  int Run(const char* name, std::initializer_list<Key> keys) {
    for (const Key& k : keys) fx.front.Press(k);
    try {
      return DialogBox(fx.windows.instance(), name, 0, KeyTestProc);
    } catch (const host::ui::RunAborted&) {
      return -2;
    }
  }
  // The procedure's set-up: these checked, the focus on `focus` (by the
  // procedure, which then returns FALSE).
  void Start(std::vector<int> checked, int focus) {
    gInitSetsFocus = true;
    init = [checked, focus](HWND d) {
      for (int id : checked) CheckDlgButton(d, id, 1);
      SetFocus(GetDlgItem(d, focus));
    };
  }
  const std::vector<DialogView>& views() const { return fx.front.dialogs; }
  static int Focus(const DialogView& v) {
    for (const auto& c : v.controls)
      if (c.focused) return c.id;
    return 0;
  }
  static int Checked(const DialogView& v, std::initializer_list<int> ids) {
    for (int id : ids)
      if (ControlIn(v, id)->checkState) return id;
    return 0;
  }
  std::function<void(HWND)> init;
  std::vector<WPARAM> commands;
  zktest::WindowsFixture fx;
};

TEST_F(KeysTest, TabVisitsTabStopsInTemplateOrderBothWays) {
  Start({IDC_FULL_INSTALL}, IDOK);
  Run("MainMenu", {Key::Of(K::kTab), Key::Of(K::kTab), Key::Of(K::kTab), Key::Of(K::kTab), Key::Of(K::kTab),
                   Key::Of(K::kTab), Key::Of(K::kBackTab), Key::Of(K::kBackTab)});
  std::vector<int> focus;
  for (const DialogView& v : views()) focus.push_back(Focus(v));
  EXPECT_EQ(focus, (std::vector<int>{IDOK, IDCANCEL, 106, 107, 108, 109, IDOK, 109, 108}));
  // Tab only moves the focus: no radio button was checked by it.
  EXPECT_EQ(Checked(views().back(), {106, 107, 108, 109}), 106);
  const DialogView& v = views()[0];
  std::vector<int> tabIndex;
  for (int id : {IDOK, IDCANCEL, 106, 107, 108, 109}) tabIndex.push_back(ControlIn(v, id)->tabIndex);
  EXPECT_EQ(tabIndex, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// Arrows move within the template's group; the label that starts a group
// cannot take the focus, so at the group's ends nothing moves.
TEST_F(KeysTest, ArrowsStayInTheGroupAndStopAtItsLabel) {
  struct Case {
    const char* dialog;
    std::vector<int> checked;
    int focus;
    Key key;
    int focusAfter;
    std::vector<int> group;  // the radio buttons or check boxes of the group
    int checkedAfter;        // of `group`
  } cases[] = {
      {"MainMenu", {106}, 106, Key::Of(K::kUp), 106, {106, 107, 108, 109}, 106},
      {"MainMenu", {109}, 109, Key::Of(K::kDown), 109, {106, 107, 108, 109}, 109},
      {"MainMenu", {106}, 106, Key::Of(K::kDown), 107, {106, 107, 108, 109}, 107},
      {"MainMenu", {108}, 108, Key::Of(K::kUp), 107, {106, 107, 108, 109}, 107},
      {"MainMenu", {106}, 106, Key::Of(K::kRight), 107, {106, 107, 108, 109}, 107},
      {"MainMenu", {106}, IDOK, Key::Of(K::kRight), IDCANCEL, {106, 107, 108, 109}, 106},
      {"MainMenu", {106}, IDCANCEL, Key::Of(K::kDown), IDCANCEL, {106, 107, 108, 109}, 106},  // the frame
      {"NetworkMenu", {101, 105}, 101, Key::Of(K::kUp), 101, {101, 102}, 101},
      {"NetworkMenu", {102, 105}, 102, Key::Of(K::kDown), 102, {101, 102}, 102},
      {"NetworkMenu", {101, 105}, 101, Key::Of(K::kDown), 102, {101, 102}, 102},
      {"NetworkMenu", {101, 105}, 105, Key::Of(K::kUp), 105, {104, 105}, 105},
      {"NetworkMenu", {101, 104}, 104, Key::Of(K::kDown), 104, {104, 105}, 104},
      {"NetworkMenu", {101, 105}, 105, Key::Of(K::kDown), 104, {104, 105}, 104},
      {"CustoMenu", {117}, IDC_DOS_CAPTURE, Key::Of(K::kUp), IDC_DOS_CAPTURE, {110, 111, 116, 114}, 0},
      {"CustoMenu", {117}, IDC_WORDPERFECT, Key::Of(K::kDown), IDC_WORDPERFECT, {110, 111, 116, 114}, 0},
      // A check box reached is only focused.
      {"CustoMenu", {117}, IDC_DOS_CAPTURE, Key::Of(K::kDown), IDC_PCL, {110, 111, 116, 114}, 0},
      {"CustoMenu", {117}, 117, Key::Of(K::kUp), 117, {117, 113}, 117},
      {"CustoMenu", {113}, 113, Key::Of(K::kDown), 113, {117, 113}, 113},
      {"CustoMenu", {117}, 117, Key::Of(K::kDown), 113, {117, 113}, 113},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialog) + " from " + std::to_string(c.focus));
    fx.front.dialogs.clear();
    Start(c.checked, c.focus);
    Run(c.dialog, {c.key});
    ASSERT_EQ(views().size(), 2u);
    EXPECT_EQ(Focus(views()[0]), c.focus);
    EXPECT_EQ(Focus(views()[1]), c.focusAfter);
    int checked = 0;
    for (int id : c.group)
      if (ControlIn(views()[1], id)->checkState) checked = id;
    EXPECT_EQ(checked, c.checkedAfter);
  }
}

TEST_F(KeysTest, DisabledControlsArePassedOverAndRefused) {
  Start({106}, 106);
  init = [prev = init](HWND d) {
    prev(d);
    EnableWindow(GetDlgItem(d, IDC_CUSTOM_INSTALL), FALSE);
    EnableWindow(GetDlgItem(d, IDCANCEL), FALSE);
  };
  Run("MainMenu", {Key::Of(K::kDown), Key::Char('c'), Key::Of(K::kEscape), Key::Of(K::kTab), Key::Of(K::kTab)});
  EXPECT_EQ(Focus(views()[1]), 108);
  EXPECT_EQ(Checked(views()[1], {106, 107, 108, 109}), 108);
  EXPECT_EQ(Focus(views()[2]), 108);  // the mnemonic of a disabled button does nothing
  EXPECT_EQ(views()[2].escapeId, -1);  // a disabled Cancel: Escape does nothing
  EXPECT_EQ(Focus(views()[4]), 109);
  EXPECT_EQ(Focus(views()[5]), IDOK);  // Cancel is passed over
  EXPECT_TRUE(commands.size() == 1 && commands[0] == 108);
}

// A control the procedure destroyed is gone from the dialog: the keys and
// the view go on over the controls left.
TEST_F(KeysTest, ADestroyedControlIsPassedOver) {
  Start({106}, IDOK);
  init = [prev = init](HWND d) {
    prev(d);
    DestroyWindow(GetDlgItem(d, IDC_CUSTOM_INSTALL));
  };
  Run("MainMenu", {Key::Char('n'), Key::Of(K::kUp), Key::Of(K::kTab)});
  ASSERT_EQ(views().size(), 4u);
  EXPECT_EQ(ControlIn(views()[0], IDC_CUSTOM_INSTALL), nullptr);
  EXPECT_EQ(ControlIn(views()[0], 108)->mnemonic, 'N');
  EXPECT_EQ(views()[0].enterId, IDOK);
  EXPECT_EQ(Checked(views()[1], {106, 108, 109}), 108);
  EXPECT_EQ(Focus(views()[2]), 106);  // Up from Network Install to Full Install
  EXPECT_EQ(Focus(views()[3]), 108);
}

TEST_F(KeysTest, RadioGroupWithoutTabStopsIsReachedAtItsCheckedButton) {
  Start({101, 104}, IDOK);
  Run("NetworkMenu", {Key::Of(K::kTab), Key::Of(K::kTab), Key::Of(K::kTab), Key::Of(K::kTab)});
  std::vector<int> focus;
  for (const DialogView& v : views()) focus.push_back(Focus(v));
  EXPECT_EQ(focus, (std::vector<int>{IDOK, IDCANCEL, 101, 104, IDOK}));
}

TEST_F(KeysTest, MnemonicsSpaceEnterAndEscape) {
  Start({106}, 106);
  Run("MainMenu", {Key::Alt('n'), Key::Char('C'), Key::Char(' '), Key::Alt('z'), Key::Of(K::kEnter)});
  EXPECT_EQ(ControlIn(views()[0], 108)->mnemonic, 'N');
  EXPECT_EQ(ControlIn(views()[0], IDOK)->mnemonic, 0);
  EXPECT_EQ(Checked(views()[1], {106, 107, 108, 109}), 108);
  EXPECT_EQ(Focus(views()[2]), 107);  // no edit has the focus: a letter is a mnemonic
  EXPECT_EQ(views()[2].enterId, IDOK);  // from a radio button, Enter is the default button's
  EXPECT_EQ(views()[0].escapeId, IDCANCEL);
  EXPECT_EQ(commands, (std::vector<WPARAM>{108, 107, 107, IDOK}));
  EXPECT_EQ(fx.out.str().substr(fx.out.str().find("action")),
            "action click 108\naction click 107\naction click 107\naction click OK\n");
}

TEST_F(KeysTest, EnterPressesTheFocusedPushButtonAndCloseKeysClose) {
  Start({106}, IDOK);
  EXPECT_EQ(Run("MainMenu", {Key::Of(K::kTab), Key::Of(K::kEnter)}), 0);
  EXPECT_EQ(views()[1].enterId, IDCANCEL);
  fx.front.dialogs.clear();
  EXPECT_EQ(Run("MainMenu", {Key::Of(K::kAltF4)}), 0);  // Close, which is Cancel here
}

// ASKPATH's procedure sets the text and gives the field the focus itself.
class PathKeysTest : public KeysTest {
 protected:
  void SetUp() override {
    gInitSetsFocus = true;
    init = [this](HWND d) {
      if (limit) SendDlgItemMessage(d, IDC_PATH, EM_LIMITTEXT, limit, 0);
      SetDlgItemText(d, IDC_PATH, "c:\\zkwin");
      SetFocus(GetDlgItem(d, IDC_PATH));
    };
  }
  static std::string Selected(const host::ui::ControlView& c) {
    int lo = std::min(c.anchor, c.caret), hi = std::max(c.anchor, c.caret);
    return c.text.substr(static_cast<std::size_t>(lo), static_cast<std::size_t>(hi - lo));
  }
  int limit = 0;
};

TEST_F(PathKeysTest, TheProceduresFocusPutsTheCaretAtTheStart) {
  Run("ASKPATH", {Key::Char('d')});
  const auto* edit = ControlIn(views()[0], IDC_PATH);
  EXPECT_TRUE(edit->focused);
  EXPECT_EQ(edit->caret, 0);
  EXPECT_EQ(edit->anchor, 0);
  EXPECT_EQ(ControlIn(views()[1], IDC_PATH)->text, "dc:\\zkwin");
}

TEST_F(PathKeysTest, TabRoundToTheFieldSelectsItSoTypingReplacesIt) {
  std::vector<Key> keys = {Key::Of(K::kTab), Key::Of(K::kTab), Key::Of(K::kTab)};
  for (char c : std::string("D:\\ZK")) keys.push_back(Key::Char(c));
  keys.push_back(Key::Of(K::kEnter));
  for (const Key& k : keys) fx.front.Press(k);
  EXPECT_EQ(DialogBox(fx.windows.instance(), "ASKPATH", 0, KeyTestProc), 1);
  EXPECT_EQ(Selected(*ControlIn(views()[3], IDC_PATH)), "c:\\zkwin");
  EXPECT_EQ(ControlIn(views().back(), IDC_PATH)->text, "D:\\ZK");
  // The typed text reaches the transcript once, as the manager commits it.
  std::string t = fx.out.str();
  EXPECT_EQ(t.substr(t.find("action")), "action type 156 \"D:\\\\ZK\"\naction click OK\n");
}

TEST_F(PathKeysTest, EditKeysWorkOnTheSelectionAndTheCaret) {
  struct Step {
    Key key;
    const char* text;
    int caret;
    const char* selected;
  } steps[] = {
      {Key::Of(K::kEnd), "c:\\zkwin", 8, ""},
      {Key::Shifted(K::kLeft), "c:\\zkwin", 7, "n"},
      {Key::Shifted(K::kWordLeft), "c:\\zkwin", 0, "c:\\zkwin"},
      {Key::Of(K::kRight), "c:\\zkwin", 8, ""},  // a move without Shift drops the selection at its end
      {Key::Shifted(K::kHome), "c:\\zkwin", 0, "c:\\zkwin"},
      {Key::Char('e'), "e", 1, ""},
      {Key::Char(' '), "e ", 2, ""},
      {Key::Char('f'), "e f", 3, ""},
      {Key::Of(K::kWordLeft), "e f", 2, ""},
      {Key::Of(K::kWordLeft), "e f", 0, ""},
      {Key::Shifted(K::kWordRight), "e f", 2, "e "},
      {Key::Of(K::kDelete), "f", 0, ""},
      {Key::Of(K::kEnd), "f", 1, ""},
      {Key::Of(K::kBackspace), "", 0, ""},
      {Key::Of(K::kBackspace), "", 0, ""},
  };
  std::vector<Key> keys;
  for (const Step& s : steps) fx.front.Press(s.key);
  Run("ASKPATH", {});
  ASSERT_EQ(views().size(), std::size(steps) + 1);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    const auto* e = ControlIn(views()[i + 1], IDC_PATH);
    EXPECT_EQ(e->text, steps[i].text);
    EXPECT_EQ(e->caret, steps[i].caret);
    EXPECT_EQ(Selected(*e), steps[i].selected);
  }
}

TEST_F(PathKeysTest, TheTextLimitRefusesCharactersWithABeep) {
  limit = 10;
  Run("ASKPATH", {Key::Of(K::kEnd), Key::Char('a'), Key::Char('b'), Key::Char('c'), Key::Shifted(K::kLeft),
                  Key::Char('z')});
  EXPECT_EQ(ControlIn(views()[3], IDC_PATH)->text, "c:\\zkwinab");
  EXPECT_FALSE(views()[3].refused);
  EXPECT_EQ(ControlIn(views()[4], IDC_PATH)->text, "c:\\zkwinab");
  EXPECT_TRUE(views()[4].refused);
  EXPECT_FALSE(views()[5].refused);
  EXPECT_EQ(ControlIn(views()[6], IDC_PATH)->text, "c:\\zkwinaz");  // typing over the selection fits
}

TEST_F(PathKeysTest, TheLabelsMnemonicReachesTheFieldAndSelectsIt) {
  Run("ASKPATH", {Key::Of(K::kTab), Key::Alt('p')});
  EXPECT_EQ(ControlIn(views()[0], IDC_PATH)->mnemonic, 'P');
  EXPECT_EQ(Focus(views()[1]), IDOK);
  EXPECT_EQ(Focus(views()[2]), IDC_PATH);
  EXPECT_EQ(Selected(*ControlIn(views()[2], IDC_PATH)), "c:\\zkwin");
}

TEST_F(KeysTest, TheSystemMenuOpensMovesAndCloses) {
  Start({106}, IDOK);
  EXPECT_EQ(Run("MainMenu", {Key::Of(K::kAltSpace), Key::Of(K::kDown), Key::Of(K::kUp), Key::Of(K::kEnter),
                             Key::Of(K::kEscape), Key::Of(K::kAltSpace), Key::Of(K::kAltSpace),
                             Key::Of(K::kAltSpace), Key::Char('c')}),
            0);
  EXPECT_FALSE(views()[0].systemMenu.open);
  EXPECT_TRUE(views()[1].systemMenu.open);
  EXPECT_EQ(views()[1].systemMenu.highlighted, 0);
  EXPECT_EQ(views()[2].systemMenu.highlighted, 1);
  EXPECT_EQ(views()[3].systemMenu.highlighted, 0);
  EXPECT_TRUE(views()[4].systemMenu.open);  // Enter on the greyed Move: nothing
  EXPECT_FALSE(views()[5].systemMenu.open);  // Escape closes the menu, not the dialog
  EXPECT_TRUE(views()[6].systemMenu.open);
  EXPECT_FALSE(views()[7].systemMenu.open);  // Alt+Space again
  std::string t = fx.out.str();
  EXPECT_EQ(t.substr(t.find("action")), "action close\n");
}

}  // namespace
