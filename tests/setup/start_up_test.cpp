// Start-up pieces the end-to-end runs cannot reach or see: trimming the
// rest of the command line, the NOVX CD-ROM path taken from the source
// directory, the main window's class, creation and handle checks, and the
// centring of the dialogs on the hidden main window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/ui/session.h"
#include "host/win16/session.h"
#include "setup/option_dialogs.h"
#include "setup/resources.h"
#include "setup/setup_commands.h"
#include "setup/setup_state.h"
#include "setup/start_up.h"
#include "setup/string_loader.h"
#include "tests/support/virtual_pc.h"

namespace {

// Answers message boxes with OK and a dialog's first wait with Cancel,
// keeping what it was shown.
class RecordingFrontEnd : public host::ui::FrontEnd {
 public:
  void ShowFrame(const std::string&) override {}
  void HideFrame() override {}
  host::ui::DialogAction NextDialogAction(const host::ui::DialogView& view, bool) override {
    dialogs.push_back(view);
    return host::ui::DialogAction{host::ui::DialogAction::Kind::kClick, host::ui::kIdCancel, {}};
  }
  void DialogEnded(const host::ui::DialogView&) override {}
  host::ui::MessageAction NextMessageAction(const host::ui::MessageView& m) override {
    messages.push_back(m);
    return host::ui::MessageAction(host::ui::MessageAction::Kind::kClick, host::ui::kIdOk);
  }
  void CopyBegin(int, std::uint64_t) override {}
  host::ui::GaugeAction CopyProgressed(const host::ui::CopyProgress&) override { return {}; }
  void CopyEnd(int) override {}

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : messages) texts.push_back(m.text);
    return texts;
  }

  std::vector<host::ui::DialogView> dialogs;
  std::vector<host::ui::MessageView> messages;
};

class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest() : ui(&front, nullptr), windows(ZelkonResources()) {
    ResetSetupState();
    gSetupState.hInstance = windows.instance();
    std::strcpy(szNotFoundText, "Cannot find resource string");
    std::strcpy(szTooLongText, "Resource string too long");
    gSetupState.pszCaption = "Zelkon Installation";
  }

  // The main window as start-up makes it, with the CMD_START that its
  // creation posts taken off the queue (so nothing runs behind the test).
  HWND MakeMainWindow() {
    EXPECT_EQ(CreateMainWindow(gSetupState.hInstance, 0, nullptr, 0), 0);
    MSG msg;
    EXPECT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_COMMAND);
    EXPECT_EQ(msg.wParam, CMD_START);
    return gSetupState.hwndMain;
  }

  zktest::VirtualPc pc;
  RecordingFrontEnd front;
  host::ui::UiSession ui;
  host::win16::WindowsSession windows;
};

TEST(TrimBlanksTest, CutsBlanksTabsAndLineFeedsAtBothEnds) {
  struct Case {
    const char* source;
    const char* trimmed;
  } cases[] = {
      {"\t  x y \n", "x y"}, {"", ""}, {" \t\n ", ""}, {"x", "x"}, {"  D:\\ZKWIN  ", "D:\\ZKWIN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    char dest[78] = "old";
    EXPECT_EQ(TrimBlanks(c.source, dest, sizeof dest), 0);
    EXPECT_STREQ(dest, c.trimmed);
  }
}

TEST_F(StartUpTest, NovxTakesTheCdRomPathFromTheSourceDrive) {
  pc.AddDrive('E');
  pc.Boot();
  struct Case {
    const char* commandLine;
    bool marker;  // E:\family.plq exists
    const char* cdPath;
    int cdCheck;
  } cases[] = {
      {"E:\\SETUP", true, "E:", 2},
      {"E:\\SETUP D:\\X", true, "E:", 2},
      {"E:\\SETUP", false, "", 0},
      {"SETUP", true, "", 0},  // no drive in the source directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.commandLine) + (c.marker ? " with the marker" : ""));
    std::filesystem::remove(pc.Root('E') / "family.plq");
    if (c.marker) pc.WriteFile('E', "family.plq", "x");
    gSetupState.nVariant = 11;
    gSetupState.nCdCheck = 0;
    std::strcpy(gSetupState.szCdPath, "old");
    ASSERT_EQ(ParseSourceDir(c.commandLine), 0);
    EXPECT_STREQ(gSetupState.szCdPath, c.cdPath);
    EXPECT_EQ(gSetupState.nCdCheck, c.cdCheck);
  }
  // The Zelkon build leaves the CD-ROM path alone.
  gSetupState.nVariant = 8;
  gSetupState.szCdPath[0] = '\0';
  ASSERT_EQ(ParseSourceDir("E:\\SETUP"), 0);
  EXPECT_STREQ(gSetupState.szSourceDir, "E:\\SETUP");
  EXPECT_STREQ(gSetupState.szCdPath, "");
  EXPECT_EQ(gSetupState.nCdCheck, 0);
}

TEST_F(StartUpTest, ClassIsRegisteredOnceAndASecondCopySkipsIt) {
  HWND hwnd = MakeMainWindow();
  ASSERT_NE(hwnd, 0);
  EXPECT_TRUE(front.messages.empty());
  // The class exists now: registering it again fails with message 1,
  // shown without owner under the caption; a second copy skips it.
  EXPECT_NE(CreateMainWindow(gSetupState.hInstance, 0, nullptr, 0), 0);
  ASSERT_EQ(front.messages.size(), 1u);
  EXPECT_EQ(front.messages[0].text, "Error registering window class");
  EXPECT_EQ(front.messages[0].owner, "none");
  EXPECT_EQ(front.messages[0].title, "Zelkon Installation");
  EXPECT_EQ(front.messages[0].style, host::ui::MessageStyle::kExclamation);
  gSetupState.hwndMain = 0;  // a second copy has its own setup state
  EXPECT_EQ(CreateMainWindow(gSetupState.hInstance, gSetupState.hInstance, nullptr, 0), 0);
  EXPECT_NE(gSetupState.hwndMain, 0);
  EXPECT_NE(gSetupState.hwndMain, hwnd);
  EXPECT_EQ(front.messages.size(), 1u);
}

TEST_F(StartUpTest, HandleChecksReportAndHandlingGoesOn) {
  HWND hwnd = MakeMainWindow();
  ASSERT_NE(hwnd, 0);
  const HWND kBogus = 0x7777;
  // A command number the wizard does not know still reaches DefWindowProc.
  EXPECT_EQ(WNDPROC(kBogus, WM_COMMAND, 188, 0), 0);
  EXPECT_EQ(front.Texts(), (std::vector<std::string>{"Invalid Handle Passed",
                                                     "Window Handle different from Main Window Handle"}));
  for (const auto& m : front.messages) EXPECT_EQ(m.owner, "none");
  front.messages.clear();
  EXPECT_EQ(WNDPROC(hwnd, WM_COMMAND, 188, 0), 0);
  EXPECT_TRUE(front.messages.empty());

  DestroyWindow(hwnd);
  front.messages.clear();
  WNDPROC(hwnd, WM_COMMAND, 188, 0);
  EXPECT_EQ(front.Texts(), (std::vector<std::string>{"Invalid Handle Passed", "Main Window Handle Corrupted"}));
}

TEST_F(StartUpTest, DialogsAreCentredOnTheMainWindowAndTitledWithTheCaption) {
  ASSERT_NE(MakeMainWindow(), 0);
  gSetupState.pszCaption = gSetupState.szSetupCaption;
  std::strcpy(gSetupState.szSetupCaption, "Zelkon Setup");
  std::strcpy(gSetupState.szDestDir, "C:\\ZKWIN");
  // ASKPATH is 212x140 units, 424x280 pixels, on a 640x480 main window;
  // NOVXNetworkMenu is 187x101 units, 374x202 pixels.
  struct Case {
    const char* name;
    DialogProcFn proc;
    int x, y;
  } cases[] = {
      {"ASKPATH", PATHDBOXMSGPROC, 108, 100},
      {"NOVXNetworkMenu", NETWORKDBOXMSGPROC, 133, 139},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    front.dialogs.clear();
    DialogBox(gSetupState.hInstance, c.name, gSetupState.hwndMain, c.proc);
    ASSERT_FALSE(front.dialogs.empty());
    EXPECT_EQ(front.dialogs[0].x, c.x);
    EXPECT_EQ(front.dialogs[0].y, c.y);
    EXPECT_EQ(front.dialogs[0].title, "Zelkon Setup");
  }
}

// The Zelkon build refuses a Windows older than 3 with message 71; the
// variable offers no such version, so the version is set here directly.
TEST(StartUpVersionTest, ZelkonRefusesAWindowsOlderThanThree) {
  struct Case {
    int major, minor;
    bool refused;
  } cases[] = {{2, 0, true}, {2, 99, true}, {3, 0, false}, {3, 11, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    zktest::VirtualPc pc;
    RecordingFrontEnd front;
    host::ui::UiSession ui(&front, nullptr);
    host::win16::WindowsSession windows(ZelkonResources(), host::win16::WindowsConfig{c.major, c.minor, "C:\\WINDOWS"});
    ResetSetupState();
    gSetupState.hInstance = windows.instance();
    std::strcpy(szNotFoundText, "Cannot find resource string");
    std::strcpy(szTooLongText, "Resource string too long");
    InitSetupState();
    gSetupState.pszCaption = "Zelkon Installation";
    ASSERT_EQ(CreateMainWindow(gSetupState.hInstance, 0, nullptr, 0), 0);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    ASSERT_EQ(msg.wParam, CMD_START);
    RunSetupCommand(gSetupState.hwndMain, CMD_START);
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.wParam, c.refused ? CMD_ERROR_EXIT : CMD_ASK_PATH);
    EXPECT_EQ(front.Texts(), c.refused ? std::vector<std::string>{"Requires Windows 3.0 or better!"}
                                       : std::vector<std::string>{});
  }
}

}  // namespace
