// The dialog manager over the setup program's real dialog templates.
#include <gtest/gtest.h>

#include <functional>

#include "host/win16/windows.h"
#include "setup/stf_ids.h"
#include "tests/support/fake_front_end.h"

namespace {

using Kind = host::ui::DialogAction::Kind;
using K = host::ui::Key::Kind;
using zktest::ControlIn;

// What the test's dialog procedure does and what it saw.
struct ProcScript {
  // Runs inside WM_INITDIALOG, before the front end is asked for its first action, so the first
  // recorded view shows what it set. It may be left empty.
  std::function<void(HWND)> onInit;
  // Returns true when the command is handled (the dialog then decides).
  std::function<bool(HWND, WPARAM)> onCommand;
  // The answer to WM_CLOSE. With false the dialog manager goes on to send IDCANCEL, which ends the
  // dialog; with true the dialog stays open and needs a further action to end.
  bool handleClose = false;
  bool initSetsFocus = false;  // WM_INITDIALOG then returns FALSE
  // The wParam of WM_COMMAND messages in order of arrival. They are stored before onCommand runs,
  // so commands it handles are listed too.
  std::vector<WPARAM> commands;
  int closes = 0;
} *gProc = nullptr;

// DialogBox takes a plain function, which cannot capture the test, so the procedure reaches its
// script through gProc. That pointer must be set for as long as a dialog can receive messages.
// Unless onCommand claims them, IDOK ends the dialog with 1 and IDCANCEL with 0.
BOOL TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (gProc->onInit) gProc->onInit(dialog);
      return gProc->initSetsFocus ? FALSE : TRUE;
    case WM_COMMAND:
      gProc->commands.push_back(wParam);
      // A handler that returns true skips the default ending below, so for IDOK or IDCANCEL it has
      // to call EndDialog itself or the dialog stays open.
      if (gProc->onCommand && gProc->onCommand(dialog, wParam)) return TRUE;
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(dialog, wParam == IDOK ? 1 : 0);
        return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      ++gProc->closes;
      return gProc->handleClose ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

// Joins a scripted dialog procedure to a fake front end. A test fills proc, queues the user's
// actions on fx.front and then calls Run, which plays the actions and leaves the views seen in
// fx.front.dialogs.
class DialogManagerTest : public ::testing::Test {
 protected:
  DialogManagerTest() { gProc = &proc; }
  ~DialogManagerTest() override { gProc = nullptr; }
  // Returns what EndDialog was given, or -1 when the dialog could not be made. The call is modal,
  // so the actions must be queued beforehand.
  int Run(const char* name, HWND owner = 0) {
    return DialogBox(fx.windows.instance(), name, owner, TestDialogProc);
  }
  ProcScript proc;
  zktest::WindowsFixture fx;
};

TEST_F(DialogManagerTest, AutoRadioButtonsAndCheckRadioButton) {
  proc.onInit = [](HWND d) { CheckRadioButton(d, IDC_FULL_INSTALL, IDC_DEINSTALL, IDC_NETWORK_INSTALL); };
  int seen = -1;
  proc.onCommand = [&](HWND d, WPARAM id) {
    // Reads the state from within the notification itself. If the command never came, seen would
    // keep its -1 and the check below would fail.
    if (id == IDC_CUSTOM_INSTALL) seen = static_cast<int>(IsDlgButtonChecked(d, IDC_CUSTOM_INSTALL));
    return false;
  };
  fx.front.Click(IDC_CUSTOM_INSTALL);
  fx.front.Click(IDOK);
  EXPECT_EQ(Run("MainMenu"), 1);
  // A view is recorded whenever the dialog waits for an action: dialogs[0] is the state before the
  // radio click, dialogs[1] the state after it and before OK.
  ASSERT_EQ(fx.front.dialogs.size(), 2u);
  EXPECT_EQ(ControlIn(fx.front.dialogs[0], IDC_NETWORK_INSTALL)->checkState, 1);
  EXPECT_EQ(seen, 1);  // checked before the procedure hears of the click
  const auto& after = fx.front.dialogs[1];
  for (int id : {IDC_FULL_INSTALL, IDC_NETWORK_INSTALL, IDC_DEINSTALL}) EXPECT_EQ(ControlIn(after, id)->checkState, 0);
  EXPECT_EQ(ControlIn(after, IDC_CUSTOM_INSTALL)->checkState, 1);
  EXPECT_EQ(proc.commands, (std::vector<WPARAM>{IDC_CUSTOM_INSTALL, IDOK}));
}

TEST_F(DialogManagerTest, AutoRadioButtonsStayWithinTheirGroup) {
  // NetworkMenu has two groups: the network option and the font pair.
  proc.onInit = [](HWND d) {
    // Sets one button in both groups, so that a click which cleared beyond its own group would
    // show up in the server button.
    CheckRadioButton(d, IDC_NET_SERVER, IDC_NET_WORKSTATION, IDC_NET_SERVER);
    CheckDlgButton(d, IDC_NET_FONT_US, 1);
  };
  fx.front.Click(IDC_NET_FONT_850);
  fx.front.Click(IDOK);
  Run("NetworkMenu");
  // The second view, taken after the font click and before OK.
  const auto& after = fx.front.dialogs[1];
  EXPECT_EQ(ControlIn(after, IDC_NET_FONT_850)->checkState, 1);
  EXPECT_EQ(ControlIn(after, IDC_NET_FONT_US)->checkState, 0);
  EXPECT_EQ(ControlIn(after, IDC_NET_SERVER)->checkState, 1);
}

TEST_F(DialogManagerTest, PlainCheckBoxOnlyNotifies) {
  // One box starts checked and the other unchecked, so a click that toggled by itself would be
  // caught in both directions.
  proc.onInit = [](HWND d) { CheckDlgButton(d, IDC_DOS_CAPTURE, 1); };
  fx.front.Click(IDC_DOS_CAPTURE);
  fx.front.Click(IDC_PCL);
  fx.front.Click(IDOK);
  Run("CustoMenu");
  const auto& after = fx.front.dialogs[2];
  // The clicks reached the procedure as commands but left both states as they were: 1 stays 1 and
  // 0 stays 0. Changing the state is up to the procedure.
  EXPECT_EQ(ControlIn(after, IDC_DOS_CAPTURE)->checkState, 1);
  EXPECT_EQ(ControlIn(after, IDC_PCL)->checkState, 0);
  EXPECT_EQ(proc.commands, (std::vector<WPARAM>{IDC_DOS_CAPTURE, IDC_PCL, IDOK}));
}

TEST_F(DialogManagerTest, UncheckAndDisableRefusesClicks) {
  UINT afterTwo = 99, afterZero = 99;
  proc.onInit = [&](HWND d) {
    CheckRadioButton(d, IDC_FULL_INSTALL, IDC_DEINSTALL, IDC_FULL_INSTALL);
    // The third state, 2, is kept and read back as 2 even on a radio button, rather than being
    // reduced to checked or unchecked.
    CheckDlgButton(d, IDC_FULL_INSTALL, 2);
    afterTwo = IsDlgButtonChecked(d, IDC_FULL_INSTALL);
    SendDlgItemMessage(d, IDC_FULL_INSTALL, BM_SETCHECK, 0, 0);
    afterZero = IsDlgButtonChecked(d, IDC_FULL_INSTALL);
    EnableWindow(GetDlgItem(d, IDC_FULL_INSTALL), FALSE);
  };
  fx.front.Click(IDC_FULL_INSTALL);  // refused
  // The refused click does not end the dialog, so a second action is needed. IDCANCEL gives the
  // result 0.
  fx.front.Click(IDCANCEL);
  EXPECT_EQ(Run("MainMenu"), 0);
  EXPECT_EQ(afterTwo, 2u);
  EXPECT_EQ(afterZero, 0u);
  const auto* full = ControlIn(fx.front.dialogs[0], IDC_FULL_INSTALL);
  EXPECT_FALSE(full->enabled);
  EXPECT_EQ(full->checkState, 0);
  // The view after the refused click. The button is still unchecked, and the command list below
  // has no entry for it.
  EXPECT_EQ(ControlIn(fx.front.dialogs[1], IDC_FULL_INSTALL)->checkState, 0);
  EXPECT_EQ(proc.commands, (std::vector<WPARAM>{IDCANCEL}));
}

TEST_F(DialogManagerTest, IdsTheDialogLacksPassWithoutEffect) {
  // These start values differ from the expected results, so the test can tell a call that wrote
  // its answer from one that left the variable alone.
  HWND item = 1;
  UINT checked = 9;
  char text[8] = "junk";
  proc.onInit = [&](HWND d) {
    item = GetDlgItem(d, IDC_CUSTOM_INSTALL);  // NOVXMainMenu has no custom install
    // The button to check is absent, but the range around it exists, so its buttons are still
    // cleared.
    CheckRadioButton(d, IDC_FULL_INSTALL, IDC_DEINSTALL, IDC_CUSTOM_INSTALL);
    CheckDlgButton(d, IDC_CUSTOM_INSTALL, 2);
    SendDlgItemMessage(d, IDC_CUSTOM_INSTALL, BM_SETCHECK, 0, 0);
    EnableWindow(GetDlgItem(d, IDC_CUSTOM_INSTALL), FALSE);
    SetDlgItemText(d, IDC_CUSTOM_INSTALL, "x");
    GetDlgItemText(d, IDC_CUSTOM_INSTALL, text, sizeof text);
    checked = IsDlgButtonChecked(d, IDC_CUSTOM_INSTALL);
  };
  fx.front.Click(IDOK);
  Run("NOVXMainMenu");
  EXPECT_EQ(item, 0);
  EXPECT_EQ(checked, 0u);
  EXPECT_STREQ(text, "");
  const auto& view = fx.front.dialogs[0];
  EXPECT_EQ(ControlIn(view, IDC_CUSTOM_INSTALL), nullptr);
  for (int id : {IDC_FULL_INSTALL, IDC_NETWORK_INSTALL, IDC_DEINSTALL}) {
    EXPECT_EQ(ControlIn(view, id)->checkState, 0) << id;  // the range was cleared, nothing else
    EXPECT_TRUE(ControlIn(view, id)->enabled) << id;
  }
}

TEST_F(DialogManagerTest, EditTextAndItsLimits) {
  // Longer than the 78-byte buffer below, so the copy has to be cut: 77 characters and the
  // terminator.
  std::string typed(100, 'x');
  char path[78];
  int got = -1;
  char limited[64];
  // WM_INITDIALOG then answers FALSE, which tells the dialog manager to leave the focus where
  // SetFocus put it.
  proc.initSetsFocus = true;
  proc.onInit = [](HWND d) {
    SetDlgItemText(d, IDC_PATH, "c:\\zkwin");
    SetFocus(GetDlgItem(d, IDC_PATH));
  };
  proc.onCommand = [&](HWND d, WPARAM id) {
    if (id == IDOK) got = GetDlgItemText(d, IDC_PATH, path, sizeof path);
    // This buffer holds 63 characters, far more than the limit of 10 used in the second run, so a
    // shorter text there comes from the edit control and not from the copy.
    if (id == IDCANCEL) GetDlgItemText(d, IDC_PATH, limited, sizeof limited);
    return false;
  };
  fx.front.Type(IDC_PATH, typed);
  fx.front.Click(IDOK);
  Run("ASKPATH");
  const auto* edit = ControlIn(fx.front.dialogs[0], IDC_PATH);
  EXPECT_EQ(edit->text, "c:\\zkwin");
  EXPECT_TRUE(edit->focused);
  EXPECT_EQ(got, 77);  // the buffer's size less the terminator
  EXPECT_EQ(std::string(path), std::string(77, 'x'));

  // A limit set by the program cuts what the user types.
  proc.onInit = [](HWND d) { SendDlgItemMessage(d, IDC_PATH, EM_LIMITTEXT, 10, 0); };
  fx.front.Type(IDC_PATH, "D:\\A_LONG_DIRECTORY");
  fx.front.Click(IDCANCEL);
  Run("ASKPATH");
  // The first ten of the nineteen typed characters, counting the drive letter, colon and
  // backslash.
  EXPECT_STREQ(limited, "D:\\A_LONG_");
}

TEST_F(DialogManagerTest, EnterEscapeAndClose) {
  struct Case {
    const char* name;
    // Queues the user's actions for the case; it runs before the dialog is opened.
    std::function<void(zktest::FakeFrontEnd&)> act;
    bool handleClose;
    std::vector<WPARAM> commands;
    int result;
  } cases[] = {
      {"Enter presses the default button", [](auto& f) { f.Press(K::kEnter); }, false, {IDOK}, 1},
      {"Enter presses the focused push button",
       [](auto& f) {
         // Moves the focus to Cancel first. Enter then goes to the focused push button instead of
         // the default one, so the result is 0 and not 1.
         f.Then({Kind::kFocus, IDCANCEL, {}});
         f.Press(K::kEnter);
       },
       false, {IDCANCEL}, 0},
      {"Escape is Cancel", [](auto& f) { f.Press(K::kEscape); }, false, {IDCANCEL}, 0},
      {"Close unhandled becomes Cancel", [](auto& f) { f.Close(); }, false, {IDCANCEL}, 0},
      {"Close handled stays",
       [](auto& f) {
         // The handled close leaves the dialog waiting, so OK has to follow. The command list
         // holds IDOK alone, which shows that no Cancel was made out of the close.
         f.Close();
         f.Click(IDOK);
       },
       true, {IDOK}, 1},
  };
  for (const Case& c : cases) {
    // The same proc serves all the cases, so what one case recorded must be cleared before the
    // next.
    proc.commands.clear();
    proc.closes = 0;
    proc.handleClose = c.handleClose;
    c.act(fx.front);
    EXPECT_EQ(Run("ASKPATH"), c.result) << c.name;
    EXPECT_EQ(proc.commands, c.commands) << c.name;
  }
}

TEST_F(DialogManagerTest, EscapeAndEnterOnDisabledButtonsDoNothing) {
  proc.onInit = [](HWND d) {
    // Close is affected as well as Escape: the Cancel it would turn into belongs to a disabled
    // button, so no command is sent.
    EnableWindow(GetDlgItem(d, IDCANCEL), FALSE);
    EnableWindow(GetDlgItem(d, IDOK), FALSE);
  };
  fx.front.Press(K::kEscape);
  fx.front.Press(K::kEnter);
  fx.front.Close();
  EXPECT_THROW(Run("MainMenu"), host::ui::RunAborted);  // the fake runs out of actions
  EXPECT_TRUE(proc.commands.empty());
  // One view for each of the three ineffective actions, and a fourth for the request that found
  // the queue empty and threw.
  EXPECT_EQ(fx.front.dialogs.size(), 4u);
}

// The main window of the tests: records the commands it receives.
std::vector<WPARAM>* gMainCommands = nullptr;
// Commands are swallowed while a test listens; other messages, and commands once gMainCommands is
// null, get the default handling.
LRESULT MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && gMainCommands) {
    gMainCommands->push_back(wParam);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Adds a main window to own the dialogs. The base class is constructed first, so the windowing
// fixture exists before the class is registered and the window created.
class ModalLoopTest : public DialogManagerTest {
 protected:
  ModalLoopTest() {
    gMainCommands = &mainCommands;
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "TestMain";
    RegisterClass(&wc);
    main = CreateWindowEx(0, "TestMain", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, 0, 0,
                          fx.windows.instance(), nullptr);
  }
  // Runs before mainCommands and the base fixture are destroyed, so a late message cannot be
  // recorded through a dangling pointer.
  ~ModalLoopTest() override { gMainCommands = nullptr; }
  std::vector<WPARAM> mainCommands;
  HWND main = 0;
};

TEST_F(ModalLoopTest, CommandPostedDuringDialogRunsInsideItsLoop) {
  std::vector<WPARAM> seenAtOk;
  proc.onCommand = [&](HWND, WPARAM id) {
    if (id == IDOK) seenAtOk = mainCommands;
    return false;
  };
  // Keeps the dialog open after the close action, so that the loop comes round to a second
  // request.
  proc.handleClose = true;
  proc.onInit = [&](HWND) {};
  // The procedure posts on Close and stays open; the command runs before
  // the user's next action.
  proc.onCommand = [&](HWND, WPARAM id) {
    if (id == IDOK) seenAtOk = mainCommands;
    return false;
  };
  // The callback runs when the dialog asks for an action, so the message is posted while the modal
  // loop is already running.
  fx.front.Then([&](const host::ui::DialogView&) {
    PostMessage(main, WM_COMMAND, 184, 0);
    return host::ui::DialogAction{Kind::kClose, 0, {}};
  });
  fx.front.Then([&](const host::ui::DialogView&) {
    // By the second request the posted command has been dispatched: the loop empties the queue
    // before it waits for the user again.
    EXPECT_EQ(mainCommands, (std::vector<WPARAM>{184}));
    return host::ui::DialogAction{Kind::kClick, IDOK, {}};
  });
  EXPECT_EQ(Run("ASKPATH", main), 1);
  EXPECT_EQ(seenAtOk, (std::vector<WPARAM>{184}));
}

TEST_F(ModalLoopTest, EndDialogEndsTheLoopAfterTheMessageAtHand) {
  proc.onCommand = [&](HWND d, WPARAM id) {
    if (id == IDOK) {
      // Posts on both sides of EndDialog, to show that neither an earlier nor a later message is
      // dispatched once the dialog is marked as ended.
      PostMessage(main, WM_COMMAND, 173, 0);
      EndDialog(d, 1);
      PostMessage(main, WM_COMMAND, 174, 0);
      // The dialog has been ended above, so the procedure's own IDOK branch must not run too.
      return true;
    }
    return false;
  };
  fx.front.Click(IDOK);
  EXPECT_EQ(Run("MainMenu", main), 1);
  EXPECT_TRUE(mainCommands.empty());  // nothing posted by OK ran inside the ended dialog
  EXPECT_EQ(fx.windows.queuedMessages(), 2);
  MSG msg;
  while (fx.windows.queuedMessages() > 0 && GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
  // The outer loop delivers both in the order they were posted, across the end of the dialog.
  EXPECT_EQ(mainCommands, (std::vector<WPARAM>{173, 174}));
  EXPECT_EQ(fx.front.ended, (std::vector<std::string>{"MAINMENU"}));
}

TEST_F(ModalLoopTest, QueuedMessagesBehindTheEndingOneWaitForTheOuterLoop) {
  HWND dialog = 0;
  proc.onInit = [&](HWND d) {
    // Kept to check after Run that the handle no longer names a window.
    dialog = d;
    PostMessage(d, WM_COMMAND, IDOK, 0);   // ends the dialog when dispatched
    PostMessage(main, WM_COMMAND, 175, 0);  // stays for the main loop
  };
  // The posted IDOK takes the same way through the procedure as a click, hence the same result.
  EXPECT_EQ(Run("MainMenu", main), 1);
  EXPECT_TRUE(fx.front.dialogs.empty());  // never waited for the user
  EXPECT_TRUE(mainCommands.empty());
  EXPECT_FALSE(IsWindow(dialog));
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
  DispatchMessage(&msg);
  EXPECT_EQ(mainCommands, (std::vector<WPARAM>{175}));
}

TEST_F(ModalLoopTest, DialogIsCentredByMoveWindowAndPlacedByItsTemplate) {
  RECT placed{}, main_rect{};
  proc.onInit = [&](HWND d) {
    // Taken before the move, so it holds the position the template gave.
    GetWindowRect(d, &placed);
    GetClientRect(main, &main_rect);
    RECT r;
    GetWindowRect(d, &r);
    int w = r.right - r.left, h = r.bottom - r.top;
    POINT centre{static_cast<std::int16_t>(main_rect.right / 2), static_cast<std::int16_t>(main_rect.bottom / 2)};
    ClientToScreen(main, &centre);
    MoveWindow(d, centre.x - w / 2, centre.y - h / 2, w, h, FALSE);
  };
  fx.front.Click(IDOK);
  Run("MainMenu", main);
  // 9,30 and 212x140 dialog units at 2 pixels each on a main window at 0,0.
  EXPECT_EQ(placed.left, 18);
  EXPECT_EQ(placed.top, 60);
  EXPECT_EQ(placed.right - placed.left, 424);
  EXPECT_EQ(placed.bottom - placed.top, 280);
  EXPECT_EQ(main_rect.right, 640);
  EXPECT_EQ(main_rect.bottom, 480);
  const auto& view = fx.front.dialogs[0];
  // Half the client size less half the dialog's: 640/2 - 424/2 = 108 across and 480/2 - 280/2 =
  // 100 down.
  EXPECT_EQ(view.x, 108);
  EXPECT_EQ(view.y, 100);
  EXPECT_EQ(view.owner, "main");
  EXPECT_EQ(ControlIn(view, IDOK)->x, 57);  // controls stay in dialog units
}

TEST_F(ModalLoopTest, MissingTemplateGivesMinusOne) {
  // -1 stands apart from the 0 and 1 with which the test procedure ends a dialog.
  EXPECT_EQ(Run("NoSuchDialog", main), -1);
  EXPECT_EQ(DialogBox(fx.windows.instance(), "mainmenu", 0x7777, TestDialogProc), -1);  // owner not a window
}

TEST_F(ModalLoopTest, TranscriptShowsTheDialogAfterItsSetUp) {
  proc.onInit = [](HWND d) {
    SetWindowText(d, "Zelkon Setup");
    CheckRadioButton(d, IDC_FULL_INSTALL, IDC_DEINSTALL, IDC_FULL_INSTALL);
    EnableWindow(GetDlgItem(d, IDC_DEINSTALL), FALSE);
  };
  fx.front.Click(IDC_NETWORK_INSTALL);
  fx.front.Press(K::kEnter);
  Run("MainMenu", main);
  // The dialog is written once, as it stood after WM_INITDIALOG, so Full Install is still the
  // checked one although 108 is clicked next. The Enter key is logged as the click on OK that it
  // causes.
  EXPECT_EQ(fx.out.str(),
            "dialog MAINMENU title=\"Zelkon Setup\" owner=main\n"
            "  control 1 button default enabled \"OK\"\n"
            "  control 2 button enabled \"Cancel\"\n"
            "  control 106 radio checked enabled \"&Full Install\"\n"
            "  control 107 radio enabled \"&Custom Install\"\n"
            "  control 108 radio enabled \"&Network Install\"\n"
            "  control 109 radio disabled \"&De-Install\"\n"
            "action click 108\n"
            "action click OK\n");
}

}  // namespace
