// The full install as a person makes it: the text interface in a
// pseudo-terminal, keystrokes only, each screen read before the next key.
#include <gtest/gtest.h>

#include "tests/e2e/setup_run.h"
#include "tests/e2e/slow_copy.h"
#include "tests/support/pty.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
namespace keys = zktest::keys;

TEST(TuiInstall, FullInstallWithTheKeyboard) {
  SetupPc pc(Build::kZelkon);
  zktest::PtyOptions options = pc.AtTheTerminal();
  zktest::Pty pty(options);
  ASSERT_TRUE(pty.started());

  // ASKPATH over the frame, the default destination in the field.
  ASSERT_TRUE(pty.WaitForAll({"Zelkon Installation", "Enter the Path:", "c:\\zkwin", "[[ OK ]]"}))
      << pty.screen().Text();
  // Replace the path: to the end of the field, rub it out, type anew.
  pty.Send(keys::kEnd);
  for (int i = 0; i < 8; i++) pty.Send(keys::kBackspace);
  pty.Send("c:\\zelkon");
  ASSERT_TRUE(pty.WaitForText("c:\\zelkon")) << pty.screen().Text();
  pty.Send(keys::kEnter);

  // The install options: full install checked, the removal not offered.
  ASSERT_TRUE(pty.WaitForAll({"Select an Install Option", "(*) Full Install", "( ) Custom Install",
                          "( ) De-Install", "[[ OK ]]"}))
      << pty.screen().Text();
  pty.Send(keys::kEnter);

  ASSERT_TRUE(pty.WaitForText("Installation complete.")) << pty.screen().Text();
  pty.Send(keys::kEnter);
  std::optional<int> status = pty.Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << pty.screen().Text();

  EXPECT_EQ(pc.ReadC("ZELKON/ZKWIN.EXE"), zktest::ReadWhole(pc.Media() / "zkwin.ex_"));
  EXPECT_EQ(pc.ReadC("ZELKON/WIN.DIR"), "C:\\WINDOWS\n");
  EXPECT_TRUE(pc.ExistsC("ZELKON/SAMPLES/SAMPLE2.ZKG"));
  EXPECT_NE(pc.ReadC("WINDOWS/PMGROUPS.INI").find("Zelkon for Windows=c:\\zelkon\\ZKWIN.EXE\r\n"),
            std::string::npos);
}

// Ctrl+C or Ctrl+\ in the copy gauge: the terminal is given back, the copy
// stops as Cancel stops it, no temporary stays, nothing follows, status 3.
TEST(TuiInstall, InterruptKeysDuringTheCopyStopCleanly) {
  struct Case {
    const char* name;
    const char* key;
  } cases[] = {{"Ctrl+C", "\x03"}, {"Ctrl+\\", "\x1c"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetupPc pc(Build::kZelkon);
    e2e::MakeCopySlow(pc);
    pc.Set("ZKMEDIA_COPY_THREADS", "0");
    zktest::PtyOptions options = pc.AtTheTerminal();
    zktest::Pty pty(options);
    ASSERT_TRUE(pty.started());
    ASSERT_TRUE(pty.WaitForAll({"Enter the Path:", "[[ OK ]]"})) << pty.screen().Text();
    pty.Send(keys::kEnter);
    ASSERT_TRUE(pty.WaitForAll({"Select an Install Option", "(*) Full Install"})) << pty.screen().Text();
    pty.Send(keys::kEnter);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pc.ExistsC("ZKWIN/" + e2e::SlowFileName(0)) && std::chrono::steady_clock::now() < end) pty.Settle(std::chrono::milliseconds(1));
    ASSERT_TRUE(pc.ExistsC("ZKWIN/" + e2e::SlowFileName(0))) << pty.screen().Text();
    pty.Send(c.key);
    std::optional<int> status = pty.Wait();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 3) << pty.screen().Text();
    EXPECT_FALSE(pty.screen().alternateScreen());
    EXPECT_TRUE(pty.screen().cursorVisible());
    struct termios t = pty.Modes();
    EXPECT_TRUE(t.c_lflag & ICANON);
    EXPECT_TRUE(t.c_lflag & ECHO);

    EXPECT_EQ(e2e::Temporaries(pc), std::vector<std::string>{});
    e2e::SlowCopyResult copied = e2e::CheckSlowFiles(pc, "ZKWIN");
    EXPECT_LT(copied.present, e2e::kSlowFiles) << "the copy ended before the key";
    EXPECT_EQ(copied.incomplete, std::vector<std::string>{});
    EXPECT_FALSE(pc.ExistsC("WINDOWS/PMGROUPS.INI"));
    EXPECT_FALSE(pc.ExistsC("ZKWIN/WIN.DIR"));
  }
}

}  // namespace
