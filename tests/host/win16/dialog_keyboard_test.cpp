// The dialog manager's keyboard over the setup program's dialog templates:
// Tab order, arrows within the template's groups, mnemonics, Enter and
// Escape, the edit field's caret and selection, the system menu, and what
// reaches the transcript.
#include <gtest/gtest.h>

#include <functional>

#include "host/win16/windows.h"
#include "setup/stf_ids.h"
#include "tests/support/fake_front_end.h"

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

// The set-up of a row: radio buttons checked as the procedures check them
// (CheckRadioButton over their pair or range, so the others are unchecked),
// some controls disabled, the focus put by the procedure.
struct Prepared {
  std::vector<int> checked;
  std::vector<int> disabled;
  int focus;
};

void CheckAsTheProceduresDo(HWND d, int id) {
  struct Range {
    int first, last;
  } ranges[] = {{IDC_FULL_INSTALL, IDC_DEINSTALL}, {IDC_NET_SERVER, IDC_NET_WORKSTATION},
                {IDC_NET_FONT_850, IDC_NET_FONT_US}};
  for (const Range& r : ranges)
    if (id >= r.first && id <= r.last) return CheckRadioButton(d, r.first, r.last, id);
  if (id == IDC_CUSTOM_FONT_850 || id == IDC_CUSTOM_FONT_US) {
    CheckDlgButton(d, IDC_CUSTOM_FONT_850, id == IDC_CUSTOM_FONT_850);
    CheckDlgButton(d, IDC_CUSTOM_FONT_US, id == IDC_CUSTOM_FONT_US);
  }
}

// One row of a key table: the dialog, its set-up, the keys, and after each
// key the focus and the radio button checked among `radios` (0: none).
struct KeyRow {
  const char* dialog;
  Prepared setUp;
  std::vector<Key> keys;
  std::vector<int> focus;
  std::vector<int> radios;
  std::vector<int> checked;  // empty: not asked
};

std::string Describe(const KeyRow& r) {
  std::string out = std::string(r.dialog) + " from " + std::to_string(r.setUp.focus) + ", keys";
  for (const Key& k : r.keys) out += " " + std::to_string(static_cast<int>(k.kind)) + (k.ch ? std::string(1, k.ch) : "");
  return out;
}

class KeyTableTest : public KeysTest {
 protected:
  void RunRows(const std::vector<KeyRow>& rows) {
    for (const KeyRow& r : rows) {
      SCOPED_TRACE(Describe(r));
      fx.front.dialogs.clear();
      gInitSetsFocus = true;
      Prepared setUp = r.setUp;
      init = [setUp](HWND d) {
        for (int id : setUp.checked) CheckAsTheProceduresDo(d, id);
        for (int id : setUp.disabled) EnableWindow(GetDlgItem(d, id), FALSE);
        SetFocus(GetDlgItem(d, setUp.focus));
      };
      std::vector<Key> keys = r.keys;
      for (const Key& k : keys) fx.front.Press(k);
      try {
        DialogBox(fx.windows.instance(), r.dialog, 0, KeyTestProc);
      } catch (const host::ui::RunAborted&) {
      }
      ASSERT_EQ(views().size(), r.keys.size() + 1);
      EXPECT_EQ(Focus(views()[0]), r.setUp.focus);
      std::vector<int> focus, checked;
      for (std::size_t k = 1; k < views().size(); ++k) {
        focus.push_back(Focus(views()[k]));
        int on = 0;
        for (int id : r.radios)
          if (const auto* c = ControlIn(views()[k], id); c && c->checkState) on = id;
        checked.push_back(on);
      }
      EXPECT_EQ(focus, r.focus);
      if (!r.checked.empty()) {
        EXPECT_EQ(checked, r.checked);
      }
    }
  }
};

std::vector<Key> Times(int n, K kind) { return std::vector<Key>(static_cast<std::size_t>(n), Key::Of(kind)); }

const std::vector<int> kInstall = {IDC_FULL_INSTALL, IDC_CUSTOM_INSTALL, IDC_NETWORK_INSTALL, IDC_DEINSTALL};
const std::vector<int> kNetFonts = {IDC_NET_FONT_US, IDC_NET_FONT_850};
const std::vector<int> kNetOption = {IDC_NET_SERVER, IDC_NET_WORKSTATION};
const std::vector<int> kCustomFonts = {IDC_CUSTOM_FONT_US, IDC_CUSTOM_FONT_850};

// Every check of a radio button sets its tab stop and every uncheck clears
// it, so Tab reaches a radio group at its checked button only, in both
// directions; Tab only moves the focus, it checks nothing.
TEST_F(KeyTableTest, TabLandsOnTheCheckedRadioButtonOnly) {
  const int OK = IDOK, CANCEL = IDCANCEL;
  RunRows({
      {"MainMenu", {{IDC_FULL_INSTALL}, {}, OK}, Times(3, K::kTab), {CANCEL, IDC_FULL_INSTALL, OK}, kInstall,
       {IDC_FULL_INSTALL, IDC_FULL_INSTALL, IDC_FULL_INSTALL}},
      {"MainMenu", {{IDC_FULL_INSTALL}, {}, OK}, Times(3, K::kBackTab), {IDC_FULL_INSTALL, CANCEL, OK}, kInstall, {}},
      // A check by the keyboard moves the tab stop with it.
      {"MainMenu", {{IDC_FULL_INSTALL}, {}, OK}, {Key::Alt('c'), Key::Of(K::kTab), Key::Of(K::kBackTab)},
       {IDC_CUSTOM_INSTALL, OK, IDC_CUSTOM_INSTALL}, kInstall, {}},
      {"NOVXMainMenu", {{IDC_FULL_INSTALL}, {}, OK}, Times(3, K::kTab), {CANCEL, IDC_FULL_INSTALL, OK}, kInstall, {}},
      {"NOVXMainMenu", {{IDC_DEINSTALL}, {}, OK}, Times(3, K::kBackTab), {IDC_DEINSTALL, CANCEL, OK}, kInstall, {}},
      // Before any check the template's tab stops stand: its order is the
      // buttons' order, 106, 109, 108.
      {"NOVXMainMenu", {{}, {}, OK}, Times(5, K::kTab),
       {CANCEL, IDC_FULL_INSTALL, IDC_DEINSTALL, IDC_NETWORK_INSTALL, OK}, kInstall, {}},
      {"NetworkMenu", {{IDC_NET_SERVER, IDC_NET_FONT_US}, {}, OK}, Times(4, K::kTab),
       {CANCEL, IDC_NET_SERVER, IDC_NET_FONT_US, OK}, kNetOption, {}},
      {"NetworkMenu", {{IDC_NET_WORKSTATION, IDC_NET_FONT_850}, {}, OK}, Times(4, K::kBackTab),
       {IDC_NET_FONT_850, IDC_NET_WORKSTATION, CANCEL, OK}, kNetOption, {}},
      {"NOVXNetworkMenu", {{IDC_NET_SERVER}, {}, OK}, Times(3, K::kTab), {CANCEL, IDC_NET_SERVER, OK}, kNetOption, {}},
      {"NOVXNetworkMenu", {{IDC_NET_WORKSTATION}, {}, OK}, Times(3, K::kBackTab),
       {IDC_NET_WORKSTATION, CANCEL, OK}, kNetOption, {}},
      {"CustoMenu", {{IDC_CUSTOM_FONT_US}, {}, OK}, Times(7, K::kTab),
       {CANCEL, IDC_DOS_CAPTURE, IDC_PCL, IDC_SAMPLES, IDC_WORDPERFECT, IDC_CUSTOM_FONT_US, OK}, kCustomFonts, {}},
      {"CustoMenu", {{IDC_CUSTOM_FONT_850}, {}, OK}, Times(2, K::kBackTab), {IDC_CUSTOM_FONT_850, IDC_WORDPERFECT},
       kCustomFonts, {}},
      {"ASKPATH", {{}, {}, IDC_PATH}, Times(3, K::kTab), {OK, CANCEL, IDC_PATH}, {}, {}},
      {"ASKPATHCD", {{}, {}, IDC_PATH}, Times(3, K::kBackTab), {CANCEL, OK, IDC_PATH}, {}, {}},
  });
}

TEST_F(KeysTest, TabTabTabSpacePressesOk) {
  gInitSetsFocus = true;
  init = [](HWND d) {
    CheckRadioButton(d, IDC_FULL_INSTALL, IDC_DEINSTALL, IDC_FULL_INSTALL);
    SetFocus(GetDlgItem(d, IDOK));
  };
  EXPECT_EQ(Run("MainMenu", {Key::Of(K::kTab), Key::Of(K::kTab), Key::Of(K::kTab), Key::Char(' ')}), 1);
  EXPECT_EQ(commands, (std::vector<WPARAM>{IDOK}));
}

// A group runs from the last WS_GROUP control at or before a control to the
// one before the next, wrapping past the template's end, so the push
// buttons share the last group. The arrows go round it, passing over
// statics and disabled controls and checking an auto radio button reached.
TEST_F(KeyTableTest, ArrowsGoRoundTheGroupPastTheTemplatesEnd) {
  const int OK = IDOK, CANCEL = IDCANCEL;
  const int FULL = IDC_FULL_INSTALL, CUSTOM = IDC_CUSTOM_INSTALL, NET = IDC_NETWORK_INSTALL, DE = IDC_DEINSTALL;
  RunRows({
      {"MainMenu", {{FULL}, {DE}, OK}, Times(5, K::kUp), {NET, CUSTOM, FULL, CANCEL, OK}, kInstall,
       {NET, CUSTOM, FULL, FULL, FULL}},
      {"MainMenu", {{FULL}, {DE}, CANCEL}, Times(5, K::kDown), {FULL, CUSTOM, NET, OK, CANCEL}, kInstall,
       {FULL, CUSTOM, NET, NET, NET}},
      {"MainMenu", {{FULL}, {}, OK}, {Key::Of(K::kUp)}, {DE}, kInstall, {DE}},
      {"MainMenu", {{DE}, {}, DE}, {Key::Of(K::kRight)}, {OK}, kInstall, {DE}},
      {"MainMenu", {{FULL}, {}, OK}, {Key::Of(K::kLeft)}, {DE}, kInstall, {DE}},
      {"NOVXMainMenu", {{FULL}, {DE}, OK}, Times(3, K::kUp), {NET, FULL, CANCEL}, kInstall, {NET, FULL, FULL}},
      {"NOVXMainMenu", {{FULL}, {DE}, CANCEL}, Times(3, K::kDown), {FULL, NET, OK}, kInstall, {FULL, NET, NET}},
      {"NOVXMainMenu", {{FULL}, {}, FULL}, Times(2, K::kDown), {DE, NET}, kInstall, {DE, NET}},
      {"CustoMenu", {{IDC_CUSTOM_FONT_US}, {}, OK}, Times(3, K::kUp), {IDC_CUSTOM_FONT_850, IDC_CUSTOM_FONT_US, CANCEL},
       kCustomFonts, {IDC_CUSTOM_FONT_850, IDC_CUSTOM_FONT_US, IDC_CUSTOM_FONT_US}},
      {"CustoMenu", {{IDC_CUSTOM_FONT_US}, {}, CANCEL}, Times(3, K::kDown),
       {IDC_CUSTOM_FONT_US, IDC_CUSTOM_FONT_850, OK}, kCustomFonts,
       {IDC_CUSTOM_FONT_US, IDC_CUSTOM_FONT_850, IDC_CUSTOM_FONT_850}},
      // The check boxes' group: round past its two labels; a check box
      // reached is only focused.
      {"CustoMenu", {{IDC_CUSTOM_FONT_US}, {}, IDC_DOS_CAPTURE}, {Key::Of(K::kUp), Key::Of(K::kDown)},
       {IDC_WORDPERFECT, IDC_DOS_CAPTURE}, {IDC_DOS_CAPTURE, IDC_WORDPERFECT}, {0, 0}},
      {"NetworkMenu", {{IDC_NET_SERVER, IDC_NET_FONT_US}, {IDC_NET_WORKSTATION}, OK}, Times(3, K::kUp),
       {IDC_NET_FONT_850, IDC_NET_FONT_US, CANCEL}, kNetFonts, {IDC_NET_FONT_850, IDC_NET_FONT_US, IDC_NET_FONT_US}},
      {"NetworkMenu", {{IDC_NET_SERVER, IDC_NET_FONT_US}, {IDC_NET_WORKSTATION}, CANCEL}, Times(3, K::kDown),
       {IDC_NET_FONT_US, IDC_NET_FONT_850, OK}, kNetFonts, {IDC_NET_FONT_US, IDC_NET_FONT_850, IDC_NET_FONT_850}},
      // The option pair: the workstation disabled, nothing else to go to.
      {"NetworkMenu", {{IDC_NET_SERVER, IDC_NET_FONT_US}, {IDC_NET_WORKSTATION}, IDC_NET_SERVER},
       {Key::Of(K::kDown), Key::Of(K::kUp)}, {IDC_NET_SERVER, IDC_NET_SERVER}, kNetOption,
       {IDC_NET_SERVER, IDC_NET_SERVER}},
      {"NetworkMenu", {{IDC_NET_SERVER, IDC_NET_FONT_US}, {}, IDC_NET_SERVER}, Times(2, K::kDown),
       {IDC_NET_WORKSTATION, IDC_NET_SERVER}, kNetOption, {IDC_NET_WORKSTATION, IDC_NET_SERVER}},
      {"NOVXNetworkMenu", {{IDC_NET_SERVER}, {}, OK}, Times(3, K::kUp), {IDC_NET_WORKSTATION, IDC_NET_SERVER, CANCEL},
       kNetOption, {IDC_NET_WORKSTATION, IDC_NET_SERVER, IDC_NET_SERVER}},
      {"NOVXNetworkMenu", {{IDC_NET_SERVER}, {IDC_NET_WORKSTATION}, OK}, {Key::Of(K::kUp)}, {IDC_NET_SERVER},
       kNetOption, {IDC_NET_SERVER}},
      {"NOVXNetworkMenu", {{IDC_NET_WORKSTATION}, {}, CANCEL}, Times(3, K::kDown),
       {IDC_NET_SERVER, IDC_NET_WORKSTATION, OK}, kNetOption, {IDC_NET_SERVER, IDC_NET_WORKSTATION, IDC_NET_WORKSTATION}},
      // The buttons' group holds "&Path Name" and the frame: passed over.
      {"ASKPATH", {{}, {}, OK}, Times(2, K::kUp), {CANCEL, OK}, {}, {}},
      {"ASKPATHCD", {{}, {}, CANCEL}, Times(2, K::kDown), {OK, CANCEL}, {}, {}},
  });
}

// The group of every control, as the view gives it, from the template's
// WS_GROUP bits alone: the controls before the first WS_GROUP control
// belong to the last group.
TEST_F(KeysTest, EveryTemplatesGroupsWrapPastItsEnd) {
  for (const char* name : {"MainMenu", "NOVXMainMenu", "ASKPATH", "ASKPATHCD", "CustoMenu", "NetworkMenu",
                           "NOVXNetworkMenu"}) {
    SCOPED_TRACE(name);
    fx.front.dialogs.clear();
    Run(name, {});
    ASSERT_EQ(views().size(), 1u);
    const auto& controls = views()[0].controls;
    int lastStart = -1;
    for (std::size_t i = 0; i < controls.size(); ++i)
      if (controls[i].group) lastStart = static_cast<int>(i);
    ASSERT_GE(lastStart, 0);
    int start = lastStart;
    for (std::size_t i = 0; i < controls.size(); ++i) {
      if (controls[i].group) start = static_cast<int>(i);
      EXPECT_EQ(controls[i].groupIndex, start) << "control " << i << " (" << controls[i].text << ")";
    }
    EXPECT_EQ(ControlIn(views()[0], IDOK)->groupIndex, lastStart);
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
  // Checking 108 took 109's tab stop; Cancel is passed over.
  EXPECT_EQ(Focus(views()[4]), IDOK);
  EXPECT_EQ(Focus(views()[5]), 108);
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
  EXPECT_EQ(Focus(views()[3]), IDOK);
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

// "&Path Name" is the template's last control: its mnemonic goes on past
// the end to OK, the first control after it that takes the focus, and only
// focuses it. From the field Alt+P is needed; elsewhere P alone does.
TEST_F(PathKeysTest, TheLabelsMnemonicGoesPastTheEndToOk) {
  for (const char* name : {"ASKPATH", "ASKPATHCD"}) {
    SCOPED_TRACE(name);
    fx.front.dialogs.clear();
    commands.clear();
    Run(name, {Key::Alt('p'), Key::Of(K::kTab), Key::Char('P'), Key::Of(K::kBackTab), Key::Char('p')});
    ASSERT_EQ(views().size(), 6u);
    EXPECT_EQ(ControlIn(views()[0], IDOK)->mnemonic, 'P');
    EXPECT_EQ(ControlIn(views()[0], IDC_PATH)->mnemonic, 0);
    EXPECT_EQ(Focus(views()[1]), IDOK);
    EXPECT_EQ(Focus(views()[2]), IDCANCEL);
    EXPECT_EQ(Focus(views()[3]), IDOK);
    EXPECT_EQ(Focus(views()[4]), IDC_PATH);
    EXPECT_EQ(ControlIn(views()[5], IDC_PATH)->text, "p");  // in the field P is typed
    EXPECT_EQ(commands, (std::vector<WPARAM>{IDC_PATH}));  // its change; no button was pressed
  }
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

// F10 enters menu mode on the system menu and never closes the dialog:
// Enter or Down opens the menu, Escape closes it back to menu mode and a
// second Escape leaves; Tab does nothing meanwhile.
TEST_F(KeysTest, F10EntersMenuModeOnTheSystemMenu) {
  Start({106}, IDOK);
  EXPECT_EQ(Run("MainMenu", {Key::Of(K::kF10), Key::Of(K::kTab), Key::Of(K::kEnter), Key::Of(K::kTab),
                             Key::Of(K::kEscape), Key::Of(K::kTab), Key::Of(K::kEscape), Key::Of(K::kTab),
                             Key::Of(K::kF10), Key::Of(K::kF10), Key::Of(K::kF10), Key::Of(K::kDown),
                             Key::Of(K::kDown), Key::Of(K::kEnter)}),
            0);
  struct Seen {
    bool selected, open;
    int focus;
  };
  std::vector<Seen> want = {{false, false, IDOK}, {true, false, IDOK},  {true, false, IDOK},     {true, true, IDOK},
                            {true, true, IDOK},   {true, false, IDOK},  {true, false, IDOK},     {false, false, IDOK},
                            {false, false, IDCANCEL}, {true, false, IDCANCEL}, {false, false, IDCANCEL},
                            {true, false, IDCANCEL},  {true, true, IDCANCEL},  {true, true, IDCANCEL}};
  ASSERT_EQ(views().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(views()[i].systemMenu.selected, want[i].selected);
    EXPECT_EQ(views()[i].systemMenu.open, want[i].open);
    EXPECT_EQ(Focus(views()[i]), want[i].focus);
  }
  EXPECT_EQ(views()[3].systemMenu.highlighted, 0);
  EXPECT_EQ(views()[13].systemMenu.highlighted, 1);
  std::string t = fx.out.str();
  EXPECT_EQ(t.substr(t.find("action")), "action close\n");  // Close from the menu, nothing before
}

TEST_F(PathKeysTest, InMenuModeTheFieldTakesNoKeys) {
  Run("ASKPATH", {Key::Of(K::kF10), Key::Char('x'), Key::Of(K::kF10), Key::Char('x')});
  ASSERT_EQ(views().size(), 5u);
  EXPECT_EQ(ControlIn(views()[2], IDC_PATH)->text, "c:\\zkwin");
  EXPECT_EQ(ControlIn(views()[4], IDC_PATH)->text, "xc:\\zkwin");
}

}  // namespace
