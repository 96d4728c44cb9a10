// The setup program's keys as a Windows 3.1 user meets them, typed into a
// pseudo-terminal: the path field's caret and selection, the label's
// mnemonic, menu mode, the arrows round the option groups, Tab at the
// checked option, Escape on a Yes/No box, and a recording that plays back
// to the same transcript.
#include <gtest/gtest.h>

#include <regex>

#include "tests/e2e/setup_run.h"
#include "tests/support/files.h"
#include "tests/support/pty.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
namespace keys = zktest::keys;

std::unique_ptr<zktest::Pty> StartSetup(SetupPc& pc) {
  zktest::PtyOptions options = pc.AtTheTerminal();
  return std::make_unique<zktest::Pty>(options);
}

// Sends one key and lets the program draw what it did.
void Key(zktest::Pty& pty, const std::string& key) {
  pty.Send(key);
  pty.Settle(std::chrono::milliseconds(150));
}

bool Focused(zktest::Pty& pty, const char* label) {
  auto at = pty.screen().Find(label);
  return at.first >= 0 && pty.screen().At(at.first, at.second).reverse;
}

using zktest::ReadWhole;

TEST(TuiKeys, PathFieldCaretAndTypingOverTheSelection) {
  SetupPc pc(Build::kZelkon);
  auto pty = StartSetup(pc);
  ASSERT_TRUE(pty->WaitForAll({"Enter the Path:", "c:\\zkwin", "[[ OK ]]"})) << pty->screen().Text();
  pty->Settle(std::chrono::milliseconds(150));
  // The procedure gave the field the focus itself: the caret at the start,
  // nothing selected, so a letter goes in front.
  auto field = pty->screen().Find("c:\\zkwin");
  EXPECT_EQ(pty->screen().cursorRow(), field.first);
  EXPECT_EQ(pty->screen().cursorCol(), field.second);
  EXPECT_FALSE(pty->screen().At(field.first, field.second).reverse);
  Key(*pty, "X");
  ASSERT_TRUE(pty->WaitForText("Xc:\\zkwin")) << pty->screen().Text();
  // Tab round to the field: the dialog manager selects its whole text, and
  // typing replaces it.
  for (int i = 0; i < 3; ++i) Key(*pty, keys::kTab);
  field = pty->screen().Find("Xc:\\zkwin");
  ASSERT_GE(field.first, 0) << pty->screen().Text();
  EXPECT_TRUE(pty->screen().At(field.first, field.second).reverse);
  pty->Send("D:\\ZK");
  ASSERT_TRUE(pty->WaitFor([](const zktest::Screen& s) { return s.Contains("D:\\ZK") && !s.Contains("zkwin"); }))
      << pty->screen().Text();
  // Shift+Home selects back to the start; Delete takes it.
  Key(*pty, "\x1b[1;2H");
  Key(*pty, keys::kDelete);
  ASSERT_TRUE(pty->WaitFor([](const zktest::Screen& s) { return !s.Contains("D:\\ZK"); })) << pty->screen().Text();
  // Escape is Cancel; the Yes/No box that asks has no Cancel, so Escape
  // there does nothing.
  Key(*pty, keys::kEscape);
  ASSERT_TRUE(pty->WaitForAll({"Are you sure you want to Cancel the Installation?", "[ Yes ]  [ No ]"}))
      << pty->screen().Text();
  Key(*pty, keys::kEscape);
  Key(*pty, "c");
  EXPECT_TRUE(pty->screen().Contains("[ Yes ]  [ No ]")) << pty->screen().Text();
  pty->Send("y");
  std::optional<int> status = pty->Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 7) << pty->screen().Text();
}

// The label "&Path Name" stands last in ASKPATH: Alt+P goes on to OK. In
// MAINMENU F10 is menu mode (no cancel question); Up from OK goes round the
// options' group, checking each; Tab stops at the checked option only, so
// Tab, Tab, Tab, Space from OK presses OK.
TEST(TuiKeys, TheFirstKeysAWindowsUserPresses) {
  SetupPc pc(Build::kZelkon);
  auto pty = StartSetup(pc);
  ASSERT_TRUE(pty->WaitForAll({"Enter the Path:", "c:\\zkwin", "[[ OK ]]"})) << pty->screen().Text();
  pty->Settle(std::chrono::milliseconds(150));
  Key(*pty, keys::Alt('p'));
  EXPECT_TRUE(Focused(*pty, "[[ OK ]]")) << pty->screen().Text();
  auto field = pty->screen().Find("c:\\zkwin");
  EXPECT_FALSE(pty->screen().At(field.first, field.second).reverse);  // the field was not reached
  Key(*pty, keys::kEnter);

  ASSERT_TRUE(pty->WaitForAll({"(*) Full Install", "( ) De-Install"})) << pty->screen().Text();
  pty->Settle(std::chrono::milliseconds(150));
  Key(*pty, keys::kF10);
  auto box = pty->screen().Find("[-]");
  ASSERT_GE(box.first, 0) << pty->screen().Text();
  EXPECT_TRUE(pty->screen().At(box.first, box.second).reverse) << "menu mode: the menu's box stands out";
  EXPECT_FALSE(pty->screen().Contains("Are you sure")) << pty->screen().Text();
  Key(*pty, keys::kTab);  // nothing in menu mode
  Key(*pty, keys::kEnter);
  ASSERT_TRUE(pty->WaitForAll({"Move", "Close", "Alt+F4"})) << pty->screen().Text();
  Key(*pty, keys::kEscape);
  Key(*pty, keys::kEscape);
  EXPECT_FALSE(pty->screen().Contains("Alt+F4")) << pty->screen().Text();
  EXPECT_TRUE(Focused(*pty, "[[ OK ]]")) << pty->screen().Text();

  // De-Install is disabled (nothing installed): passed over.
  Key(*pty, keys::kUp);
  EXPECT_TRUE(pty->screen().Contains("(*) Network Install")) << pty->screen().Text();
  Key(*pty, keys::kUp);
  EXPECT_TRUE(pty->screen().Contains("(*) Custom Install")) << pty->screen().Text();
  Key(*pty, keys::kUp);
  EXPECT_TRUE(pty->screen().Contains("(*) Full Install")) << pty->screen().Text();
  Key(*pty, keys::kTab);  // from the checked option on to OK
  ASSERT_TRUE(Focused(*pty, "OK ]]")) << pty->screen().Text();
  for (int i = 0; i < 3; ++i) Key(*pty, keys::kTab);
  Key(*pty, " ");
  ASSERT_TRUE(pty->WaitForText("Installation complete.")) << pty->screen().Text();
  Key(*pty, keys::kEnter);
  std::optional<int> status = pty->Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << pty->screen().Text();
  EXPECT_TRUE(pc.ExistsC("ZKWIN/ZKWIN.EXE"));  // the full install, not the custom one's dialog
}

// With the product's directory there, De-Install is enabled and lies
// before OK in the group: Up from OK checks it, and Enter asks first.
TEST(TuiKeys, UpFromOkReachesDeInstallWhichAsksFirst) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("ZKWIN/README.WRI", "x");
  auto pty = StartSetup(pc);
  ASSERT_TRUE(pty->WaitForAll({"Enter the Path:", "[[ OK ]]"})) << pty->screen().Text();
  Key(*pty, keys::kEnter);
  ASSERT_TRUE(pty->WaitForText("Directory exists. Overwrite?")) << pty->screen().Text();
  Key(*pty, "y");
  ASSERT_TRUE(pty->WaitForAll({"(*) Full Install", "( ) De-Install"})) << pty->screen().Text();
  pty->Settle(std::chrono::milliseconds(150));
  Key(*pty, keys::kUp);
  ASSERT_TRUE(pty->screen().Contains("(*) De-Install")) << pty->screen().Text();
  Key(*pty, keys::kEnter);
  ASSERT_TRUE(pty->WaitForAll({"Remove directory c:\\zkwin", "and all subdirectories?"})) << pty->screen().Text();
  pty->Settle(std::chrono::milliseconds(150));
  EXPECT_TRUE(Focused(*pty, "[ Yes ]")) << pty->screen().Text();
  pty->HangUp();
  pty->Wait();
  EXPECT_TRUE(pc.ExistsC("ZKWIN/README.WRI"));  // nothing removed without the Yes
}

// The bottom row says what the keys do on what is on top, Enter naming
// the button it presses; the double border moves to the push button with
// the focus and back to OK when the focus leaves the push buttons.
TEST(TuiKeys, TheHintLineAndTheDoubleBorderFollowTheFocus) {
  SetupPc pc(Build::kZelkon);
  auto pty = StartSetup(pc);
  // Waits for the bottom row to read `line`, as drawing may come late.
  auto hintsAre = [&](const std::string& line) {
    return pty->WaitFor([&](const zktest::Screen& s) { return s.Row(23) == line + std::string(80 - line.size(), ' '); },
                        std::chrono::seconds(5));
  };
  ASSERT_TRUE(pty->WaitForAll({"Enter the Path:", "c:\\zkwin", "[[ OK ]]"})) << pty->screen().Text();
  pty->Settle(std::chrono::milliseconds(150));
  // In the field Space is typed: no Space hint.
  EXPECT_TRUE(hintsAre("Tab Next  Shift+Tab Back  Enter OK  Esc Cancel  Alt+letter Choose")) << pty->screen().Row(23);
  Key(*pty, keys::kTab);
  EXPECT_TRUE(hintsAre("Tab Next  Shift+Tab Back  Enter OK  Esc Cancel  Alt+letter Choose  Space Select"))
      << pty->screen().Row(23);
  EXPECT_TRUE(Focused(*pty, "[[ OK ]]")) << pty->screen().Text();
  Key(*pty, keys::kTab);
  // What fits of it: Space Select is left out at 80 columns.
  EXPECT_TRUE(hintsAre("Tab Next  Shift+Tab Back  Enter Cancel  Esc Cancel  Alt+letter Choose")) << pty->screen().Row(23);
  EXPECT_TRUE(Focused(*pty, "[[ Cancel ]]")) << pty->screen().Text();
  EXPECT_TRUE(pty->screen().Contains("[ OK ]")) << pty->screen().Text();
  EXPECT_FALSE(pty->screen().Contains("[[ OK ]]")) << pty->screen().Text();
  // The Enter the hint names: the focused Cancel, whose question has no
  // Escape.
  Key(*pty, keys::kEnter);
  ASSERT_TRUE(pty->WaitForText("[ Yes ]  [ No ]")) << pty->screen().Text();
  EXPECT_TRUE(hintsAre("Y Yes  N No  Tab Next  Enter Yes")) << pty->screen().Row(23);
  Key(*pty, keys::kTab);
  EXPECT_TRUE(hintsAre("Y Yes  N No  Tab Next  Enter No")) << pty->screen().Row(23);
  Key(*pty, keys::kEnter);
  // Back in the path dialog the focus is in the field again: OK has the
  // double border.
  ASSERT_TRUE(pty->WaitForAll({"Enter the Path:", "[[ OK ]]", "[ Cancel ]"})) << pty->screen().Text();
  pty->Settle(std::chrono::milliseconds(150));
  EXPECT_FALSE(pty->screen().Contains("[[ Cancel ]]")) << pty->screen().Text();
  Key(*pty, keys::kF10);
  EXPECT_TRUE(hintsAre("Up/Down Choose  Enter Select  Esc Back")) << pty->screen().Row(23);
  Key(*pty, keys::kEscape);
  EXPECT_TRUE(hintsAre("Tab Next  Shift+Tab Back  Enter OK  Esc Cancel  Alt+letter Choose")) << pty->screen().Row(23);
  pty->HangUp();
  pty->Wait();
}

// At 132x43 "Path Name" stays on the row just above its field.
TEST(TuiKeys, ThePathsLabelStaysOverItsFieldOnALargeTerminal) {
  SetupPc pc(Build::kZelkon);
  zktest::PtyOptions options = pc.AtTheTerminal();
  options.rows = 43;
  options.cols = 132;
  zktest::Pty pty(options);
  ASSERT_TRUE(pty.WaitForAll({"Enter the Path:", "Path Name", "c:\\zkwin", "[[ OK ]]"})) << pty.screen().Text();
  pty.Settle(std::chrono::milliseconds(150));
  EXPECT_EQ(pty.screen().Find("Path Name").first + 1, pty.screen().Find("c:\\zkwin").first) << pty.screen().Text();
  pty.HangUp();
  pty.Wait();
}

// A run at the terminal is recorded; the recording played by the script
// front end gives the same transcript, line for line.
TEST(TuiKeys, ARecordingReplaysToTheSameTranscript) {
  SetupPc live(Build::kZelkon);
  std::filesystem::path record = live.root() / "recorded.rsp";
  std::filesystem::path liveTranscript = live.root() / "live.txt";
  live.Set("ZKMEDIA_RECORD", record.string());
  live.Set("ZKMEDIA_TRANSCRIPT", liveTranscript.string());
  auto pty = StartSetup(live);
  ASSERT_TRUE(pty->WaitForAll({"Enter the Path:", "c:\\zkwin"})) << pty->screen().Text();
  // Cancel, then No on the question: back to the path.
  Key(*pty, keys::kEscape);
  ASSERT_TRUE(pty->WaitForText("[ Yes ]  [ No ]")) << pty->screen().Text();
  Key(*pty, keys::kTab);
  Key(*pty, keys::kEnter);
  ASSERT_TRUE(pty->WaitForAll({"Enter the Path:", "[[ OK ]]"})) << pty->screen().Text();
  for (int i = 0; i < 3; ++i) Key(*pty, keys::kTab);
  pty->Send("c:\\zk");
  ASSERT_TRUE(pty->WaitFor([](const zktest::Screen& s) { return s.Contains("c:\\zk") && !s.Contains("zkwin"); }))
      << pty->screen().Text();
  Key(*pty, keys::kEnter);
  ASSERT_TRUE(pty->WaitForAll({"(*) Full Install"})) << pty->screen().Text();
  Key(*pty, keys::kTab);
  Key(*pty, keys::kTab);
  Key(*pty, keys::kDown);
  Key(*pty, keys::kUp);
  Key(*pty, keys::kEnter);
  ASSERT_TRUE(pty->WaitForText("Installation complete.")) << pty->screen().Text();
  Key(*pty, keys::kEnter);
  std::optional<int> status = pty->Wait();
  ASSERT_TRUE(status.has_value());
  ASSERT_EQ(*status, 0) << pty->screen().Text();

  SetupPc replay(Build::kZelkon);
  e2e::SetupResult run = replay.Run(ReadWhole(record), {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err << ReadWhole(record);
  static const std::regex kCounts("copy begin files=[0-9]+ bytes=[0-9]+");
  std::string liveText = std::regex_replace(ReadWhole(liveTranscript), kCounts, "copy begin");
  EXPECT_EQ(e2e::Lines(liveText), e2e::Lines(run.transcript)) << ReadWhole(record);
  EXPECT_NE(ReadWhole(liveTranscript).find("action type 156 \"c:\\\\zk\"\naction click OK\n"), std::string::npos)
      << ReadWhole(liveTranscript);
}

}  // namespace
