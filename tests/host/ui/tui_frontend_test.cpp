// The text front end drawing on a pseudo-terminal in this process: message
// boxes, a dialog's states, the copy gauge, the disk prompt, recording, and
// a terminal that goes away.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>

#include "host/ui/session.h"
#include "host/ui/tui.h"
#include "host/win16/message_keyboard.h"
#include "tests/host/ui/tui_fixtures.h"
#include "tests/support/pty.h"
#include "tests/support/virtual_pc.h"

namespace host::ui {
namespace {

using namespace std::chrono_literals;

class TuiOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    // The size comes from the terminal, not from the environment.
    unsetenv("LINES");
    unsetenv("COLUMNS");
    Open(24, 80);
  }
  void Open(int rows, int cols) {
    fe.reset();
    term = std::make_unique<zktest::PtyTerminal>(rows, cols);
    TuiOptions o;
    o.inputFd = o.outputFd = term->program();
    o.terminalType = "xterm";
    o.installSignalHandlers = false;  // the test runner's own
    fe = CreateTuiFrontEnd(o);
    ASSERT_NE(fe, nullptr);
  }
  void TearDown() override {
    fe.reset();
    term.reset();
  }
  // Waits for the call running on another thread; the screen is read in
  // the meantime.
  template <class T>
  T Result(std::future<T>& f) {
    while (f.wait_for(0ms) != std::future_status::ready) term->Pump(20);
    return f.get();
  }
  const zktest::Screen& screen() const { return term->screen(); }

  std::unique_ptr<zktest::PtyTerminal> term;
  std::unique_ptr<FrontEnd> fe;
};

// The keys go through the dialog manager's message-box rules, as in a run.
TEST_F(TuiOnPty, MessageBoxesShowTheirTextIconAndButtons) {
  struct Case {
    MessageStyle style;
    const char* icon;
    const char* buttons;
    std::vector<const char*> ignored;  // keys that do nothing on this box
    const char* key;
    int answer;
    const char* hints;  // the bottom row while the box waits
  } cases[] = {
      {MessageStyle::kPlain, nullptr, "[ OK ]", {"o", "c"}, zktest::keys::kEnter, kIdOk, "Enter OK"},
      {MessageStyle::kExclamation, "(!)", "[ OK ]", {}, zktest::keys::kEscape, kIdOk, "Enter OK"},
      {MessageStyle::kInformation, "(i)", "[ OK ]", {}, " ", kIdOk, "Enter OK"},
      {MessageStyle::kOkCancel, "(?)", "[ OK ]  [ Cancel ]", {"c", "o"}, zktest::keys::kEscape, kIdCancel,
       "Tab Next  Enter OK  Esc Cancel"},
      {MessageStyle::kYesNo, "(?)", "[ Yes ]  [ No ]", {zktest::keys::kEscape}, "n", kIdNo, "Y Yes  N No  Tab Next  Enter Yes"},
      {MessageStyle::kYesNo, "(?)", "[ Yes ]  [ No ]", {}, "\t\r", kIdNo, "Y Yes  N No  Tab Next  Enter Yes"},
      {MessageStyle::kRetryCancel, nullptr, "[ Retry ]  [ Cancel ]", {"c"}, "r", kIdRetry,
       "R Retry  Tab Next  Enter Retry  Esc Cancel"},
  };
  UiSession ui(fe.get(), nullptr);
  fe->ShowFrame("Zelkon Installation");
  for (const Case& c : cases) {
    MessageView m;
    m.text = "Installation complete.  \nPlease Restart Windows so that changes may take effect";
    m.title = "Zelkon Installation";
    m.style = c.style;
    auto answer = std::async(std::launch::async, [&] { return host::win16::RunMessageBox(m, false); });
    ASSERT_TRUE(term->WaitForText(c.buttons)) << screen().Text();
    auto first = screen().Find("Installation complete.");
    auto second = screen().Find("Please Restart Windows");
    ASSERT_GE(first.first, 0);
    EXPECT_EQ(second.first, first.first + 1);  // the line feed starts a line
    EXPECT_EQ(second.second, first.second);
    if (c.icon) EXPECT_TRUE(screen().Contains(c.icon)) << c.icon;
    else EXPECT_FALSE(screen().Contains("(!)") || screen().Contains("(i)") || screen().Contains("(?)"));
    // The first button has the focus.
    auto button = screen().Find(c.buttons);
    EXPECT_TRUE(screen().At(button.first, button.second).reverse);
    std::string hintRow = c.hints + std::string(80 - std::string(c.hints).size(), ' ');
    EXPECT_TRUE(term->WaitFor([&](const zktest::Screen& s) { return s.Row(23) == hintRow; })) << screen().Row(23);
    for (const char* k : c.ignored) {
      term->Send(k);
      term->Settle(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(answer.wait_for(0ms), std::future_status::timeout) << c.buttons;
    term->Send(c.key);
    EXPECT_EQ(Result(answer), c.answer) << c.buttons << " " << c.key;
    // The box goes as soon as it is answered.
    ASSERT_TRUE(term->WaitFor([&](const zktest::Screen& s) { return !s.Contains(c.buttons); })) << screen().Text();
  }
}

TEST_F(TuiOnPty, DialogShowsCheckStatesDisabledControlsFocusAndMnemonics) {
  using K = ControlKind;
  DialogView v = tuitest::MainMenu();
  v.resource = "CUSTOMENU";
  v.controls.resize(3);  // OK, Cancel, the frame
  v.controls.push_back(tuitest::Control(110, K::kCheckBox, "&DOS Capture", 68, 27, 52, 12, true, true));
  v.controls.push_back(tuitest::Control(111, K::kCheckBox, "&PCL IV Interpretation", 68, 40, 80, 12, true));
  v.controls.push_back(tuitest::Control(116, K::kCheckBox, "&Sample Graphics", 68, 53, 65, 12, true));
  v.controls[3].checkState = 1;
  v.controls[4].checkState = 2;
  v.controls[5].enabled = false;
  v.controls[0].focused = false;
  v.controls[3].focused = true;
  auto action = std::async(std::launch::async, [&] { return fe->NextDialogAction(v, true); });
  ASSERT_TRUE(term->WaitForText("Sample Graphics")) << screen().Text();
  EXPECT_TRUE(screen().Contains("[X] DOS Capture"));
  EXPECT_TRUE(screen().Contains("[-] PCL IV Interpretation"));
  EXPECT_TRUE(screen().Contains("[ ] Sample Graphics"));
  auto dos = screen().Find("DOS Capture");
  auto pcl = screen().Find("PCL IV");
  auto sample = screen().Find("Sample Graphics");
  EXPECT_TRUE(screen().At(dos.first, dos.second).reverse);     // the focus
  EXPECT_TRUE(screen().At(dos.first, dos.second).underline);   // its mnemonic
  EXPECT_FALSE(screen().At(pcl.first, pcl.second).reverse);
  EXPECT_TRUE(screen().At(pcl.first, pcl.second).underline);
  EXPECT_TRUE(screen().At(sample.first, sample.second).dim);   // disabled
  EXPECT_FALSE(screen().At(sample.first, sample.second).underline);
  // The key goes to the dialog manager as it came.
  term->Send(zktest::keys::Alt('p'));
  DialogAction a = Result(action);
  EXPECT_EQ(a.kind, DialogAction::Kind::kKey);
  EXPECT_EQ(a.key.kind, Key::Kind::kAlt);
  EXPECT_EQ(a.key.ch, 'p');
}

TEST_F(TuiOnPty, CopyGaugeShowsTheFileAndCancels) {
  fe->ShowFrame("Zelkon Installation");
  fe->CopyBegin(2, 1000);
  auto copied = std::async(std::launch::async, [&] {
    CopyProgress p;
    p.file = "ZKWIN.EXE";
    p.bytesTotal = 1000;
    p.barTotal = 1000;
    p.filesTotal = 2;
    for (int calls = 1; calls < 100000; ++calls) {
      p.bytesDone = std::min<std::uint64_t>(500, p.bytesDone + 10);
      p.barDone = p.bytesDone;
      GaugeAction a = fe->CopyProgressed(p);
      // The key is handed on as it came; that it cancels is the manager's rule.
      if (a.kind == GaugeAction::Kind::kKey) return a.key.kind == Key::Kind::kEscape ? calls : -2;
      std::this_thread::sleep_for(1ms);
    }
    return -1;
  });
  ASSERT_TRUE(term->WaitFor([](const zktest::Screen& s) {
    return s.Contains("500 of 1000 bytes, file 1 of 2") && s.Contains("50%") && s.Contains("[ Cancel ]");
  })) << screen().Text();
  EXPECT_TRUE(screen().Contains("Copying: ZKWIN.EXE"));
  EXPECT_TRUE(term->WaitFor([](const zktest::Screen& s) { return s.Row(23) == "Enter Cancel  Esc Cancel" + std::string(80 - 24, ' '); }))
      << screen().Row(23);
  term->Send(zktest::keys::kEscape);
  EXPECT_GT(Result(copied), 0);
  fe->CopyEnd(-1);
}

// A box without a title of its own (the disk prompt) has the frame's.
TEST_F(TuiOnPty, ABoxWithoutTitleHasTheFramesAndCancelHasNoMnemonic) {
  UiSession ui(fe.get(), nullptr);
  fe->ShowFrame("Zelkon Installation");
  for (auto [key, answer] : {std::pair{"r", kIdRetry}, std::pair{zktest::keys::kEscape, kIdCancel}}) {
    MessageView m;
    m.text = "Please insert the disk: Zelkon Disk 2\nThe file A:\\PCL.DLL cannot be read.";
    m.style = MessageStyle::kRetryCancel;
    auto asked = std::async(std::launch::async, [&] { return host::win16::RunMessageBox(m, false); });
    ASSERT_TRUE(term->WaitForText("[ Retry ]  [ Cancel ]")) << screen().Text();
    int caption = screen().Find("Please insert").first - 2;  // the box's caption, above a blank row
    EXPECT_NE(screen().Row(caption).find("Zelkon Installation"), std::string::npos) << screen().Text();
    auto cancel = screen().Find("Cancel ]");
    EXPECT_FALSE(screen().At(cancel.first, cancel.second).underline);
    auto retry = screen().Find("Retry ]");
    EXPECT_TRUE(screen().At(retry.first, retry.second).underline);
    term->Send(key);
    EXPECT_EQ(Result(asked), answer);
    // The answered box goes from the screen before the next is looked for,
    // so the next look cannot be taken from this one.
    ASSERT_TRUE(term->WaitFor([](const zktest::Screen& s) { return !s.Contains("[ Retry ]"); })) << screen().Text();
  }
}

TEST_F(TuiOnPty, TerminalGoingAwayEndsTheWaitAndTheRest) {
  DialogView v = tuitest::MainMenu();
  auto action = std::async(std::launch::async, [&] { return fe->NextDialogAction(v, true); });
  ASSERT_TRUE(term->WaitForText("Full Install"));
  term->HangUp();
  EXPECT_EQ(Result(action).kind, DialogAction::Kind::kAbort);
  MessageView m;
  m.text = "Files Copied!";
  EXPECT_EQ(fe->NextMessageAction(m).kind, MessageAction::Kind::kAbort);
  EXPECT_EQ(fe->CopyProgressed(CopyProgress{}).kind, GaugeAction::Kind::kAbort);
  EXPECT_EQ(fe->NextDialogAction(v, false).kind, DialogAction::Kind::kAbort);
}

// Growing the terminal needs it to be the program's own (SIGWINCH): the
// test of rcview covers that.
TEST_F(TuiOnPty, TooSmallTerminalSaysSoAndEscapeEnds) {
  Open(24, 79);
  DialogView v = tuitest::MainMenu();
  auto action = std::async(std::launch::async, [&] { return fe->NextDialogAction(v, true); });
  ASSERT_TRUE(term->WaitForText("needs at least 80x24")) << screen().Text();
  EXPECT_TRUE(screen().Contains("79x24"));
  EXPECT_FALSE(screen().Contains("Full Install"));
  term->Send(zktest::keys::kEnter);  // keys mean nothing until it fits, but Escape
  term->Send("c");
  term->Settle();
  term->Send(zktest::keys::kEscape);
  EXPECT_EQ(Result(action).kind, DialogAction::Kind::kAbort);
}

// A disk prompt over the gauge: the keys typed for the prompt (a second
// Enter after the one that answered Retry) are not meant for the gauge and
// cannot press its Cancel.
TEST_F(TuiOnPty, KeysTypedForTheDiskPromptDoNotReachTheGauge) {
  UiSession ui(fe.get(), nullptr);
  fe->ShowFrame("Zelkon Installation");
  fe->CopyBegin(2, 1000);
  CopyProgress p;
  p.file = "ZKWIN.EXE";
  p.bytesTotal = 1000;
  p.filesTotal = 2;
  EXPECT_EQ(fe->CopyProgressed(p).kind, GaugeAction::Kind::kNone);
  MessageView m;
  m.text = "Please insert the disk: Zelkon Disk 2\nThe file A:\\PCL.DLL cannot be read.";
  m.style = MessageStyle::kRetryCancel;
  auto asked = std::async(std::launch::async, [&] { return host::win16::RunMessageBox(m, false); });
  ASSERT_TRUE(term->WaitForText("[ Retry ]  [ Cancel ]")) << screen().Text();
  term->Send(std::string(zktest::keys::kEnter) + zktest::keys::kEnter);
  EXPECT_EQ(Result(asked), kIdRetry);
  term->Settle();
  EXPECT_EQ(fe->CopyProgressed(p).kind, GaugeAction::Kind::kNone);
  fe->CopyEnd(0);
}

// The gauge on a terminal too small to show it: the notice stands, keys
// that would press its unseen Cancel do nothing, and Escape quits as the
// notice says, so the screens after it end the run too.
TEST_F(TuiOnPty, TooSmallTerminalDuringTheCopyTakesOnlyEscape) {
  Open(24, 79);
  fe->CopyBegin(2, 1000);
  std::atomic<bool> keysSent{false};
  auto copied = std::async(std::launch::async, [&] {
    CopyProgress p;
    p.file = "ZKWIN.EXE";
    p.bytesTotal = 1000;
    p.filesTotal = 2;
    std::vector<GaugeAction::Kind> seen;
    for (int calls = 0; calls < 100000; ++calls) {
      GaugeAction a = fe->CopyProgressed(p);
      if (a.kind == GaugeAction::Kind::kKey) return std::string("key handed on");
      if (a.kind == GaugeAction::Kind::kAbort) return std::string(keysSent ? "quit" : "quit too early");
      std::this_thread::sleep_for(1ms);
    }
    return std::string("no key");
  });
  ASSERT_TRUE(term->WaitForText("needs at least 80x24")) << screen().Text();
  term->Send(zktest::keys::kEnter);
  term->Send(" ");
  term->Settle();
  keysSent = true;
  term->Send(zktest::keys::kEscape);
  EXPECT_EQ(Result(copied), "quit");
  fe->CopyEnd(48);
  MessageView m;
  m.text = "Installation cancelled.";
  EXPECT_EQ(fe->NextMessageAction(m).kind, MessageAction::Kind::kAbort);
}

}  // namespace
}  // namespace host::ui
