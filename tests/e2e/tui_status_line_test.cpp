// Why an install step failed, where a person at the terminal sees it: the
// status line above the key hints holds the reason while the program's own
// message box is up, and is clear again once the message is answered.
#include <gtest/gtest.h>

#include "tests/e2e/looped_directory.h"
#include "tests/e2e/setup_run.h"
#include "tests/support/pty.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
namespace keys = zktest::keys;

constexpr int kStatusRow = 22;  // at 80x24, above the key-hint line

std::string Trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  while (!row.empty() && row.front() == ' ') row.erase(0, 1);
  return row;
}

TEST(TuiStatusLine, TheReasonStandsWhileTheMessageIsUpAndGoesWhenItIsAnswered) {
  struct Case {
    const char* destination;
    const char* reason;
  } cases[] = {
      {"Q:\\ZELKON", "Q:\\: the drive is not ready"},               // no such drive
      {"C:\\ZEL*KON", "cannot make C:\\ZEL*KON (DOS error 3)"},  // a name DOS refuses
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    SetupPc pc(Build::kZelkon);
    zktest::PtyOptions options = pc.AtTheTerminal();
    zktest::Pty pty(options);
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.WaitForText("c:\\zkwin")) << pty.screen().Text();
    EXPECT_EQ(Trimmed(pty.screen().Row(kStatusRow)), "");
    // The destination typed over the default one.
    pty.Send(keys::kEnd);
    for (int i = 0; i < 12; i++) pty.Send(keys::kBackspace);
    pty.Send(c.destination);
    ASSERT_TRUE(pty.WaitForText(c.destination)) << pty.screen().Text();
    pty.Send(keys::kEnter);
    ASSERT_TRUE(pty.WaitForText("(*) Full Install")) << pty.screen().Text();
    pty.Send(keys::kEnter);

    // The program's message as it always was, the reason beneath it.
    ASSERT_TRUE(pty.WaitForText("Could not create ZKWIN directory.")) << pty.screen().Text();
    ASSERT_TRUE(pty.WaitFor([&](const zktest::Screen& s) { return Trimmed(s.Row(kStatusRow)) == c.reason; }))
        << pty.screen().Text();
    // The box's hints below it.
    EXPECT_TRUE(pty.WaitFor([](const zktest::Screen& s) { return Trimmed(s.Row(23)) == "Enter OK"; }))
        << pty.screen().Text();

    // Answered: back to the install options, the status line clear.
    pty.Send(keys::kEnter);
    ASSERT_TRUE(pty.WaitFor([](const zktest::Screen& s) {
      return !s.Contains("Could not create") && s.Contains("Select an Install Option");
    })) << pty.screen().Text();
    pty.Settle(std::chrono::milliseconds(100));
    EXPECT_EQ(Trimmed(pty.screen().Row(kStatusRow)), "") << pty.screen().Text();
    EXPECT_FALSE(pc.ExistsC("ZEL*KON"));
  }
}

// A destination on an image whose directory cannot be read: the status
// line gives that reason under message 32, as the transcript does.
TEST(TuiStatusLine, ADirectoryThatCannotBeReadIsNamedUnderTheMessage) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("ZKWIN/KEEP.TXT", "keep");
  ASSERT_EQ(pc.MakeCImage("32M", true), "");
  ASSERT_TRUE(e2e::LoopDirectoryChain(pc.CImage(), "ZKWIN      "));
  zktest::Pty pty(pc.AtTheTerminal());
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.WaitForText("c:\\zkwin")) << pty.screen().Text();
  pty.Send(keys::kEnd);
  for (int i = 0; i < 12; i++) pty.Send(keys::kBackspace);
  pty.Send("C:\\ZKWIN");
  ASSERT_TRUE(pty.WaitForText("C:\\ZKWIN")) << pty.screen().Text();
  pty.Send(keys::kEnter);
  ASSERT_TRUE(pty.WaitForText("Directory exists.")) << pty.screen().Text();
  pty.Send(keys::kEnter);
  ASSERT_TRUE(pty.WaitForText("(*) Full Install")) << pty.screen().Text();
  pty.Send(keys::kEnter);
  ASSERT_TRUE(pty.WaitForText("ZKWIN directory is not writeable.")) << pty.screen().Text();
  ASSERT_TRUE(pty.WaitFor([](const zktest::Screen& s) {
    return Trimmed(s.Row(kStatusRow)) == "C:\\ZKWIN cannot be read (DOS error 30)";
  })) << pty.screen().Text();
}

}  // namespace
