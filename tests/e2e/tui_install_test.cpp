// The full install as a person makes it: the text interface in a
// pseudo-terminal, keystrokes only, each screen read before the next key.
#include <gtest/gtest.h>

#include "tests/e2e/setup_run.h"
#include "tests/support/pty.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
namespace keys = zktest::keys;

TEST(TuiInstall, FullInstallWithTheKeyboard) {
  SetupPc pc(Build::kZelkon);
  pc.Unset("ZKMEDIA_UI");  // a terminal: the text interface
  zktest::PtyOptions options;
  options.argv = {pc.Binary(), "A:\\"};
  options.env = pc.Environment();
  zktest::Pty pty(options);
  ASSERT_TRUE(pty.started());

  // ASKPATH over the frame, the default destination in the field.
  ASSERT_TRUE(pty.WaitForText("Enter the Path:")) << pty.screen().Text();
  EXPECT_TRUE(pty.screen().Contains("Zelkon Installation"));
  EXPECT_TRUE(pty.screen().Contains("c:\\zkwin"));
  // Replace the path: to the end of the field, rub it out, type anew.
  pty.Send(keys::kEnd);
  for (int i = 0; i < 8; i++) pty.Send(keys::kBackspace);
  pty.Send("c:\\zelkon");
  ASSERT_TRUE(pty.WaitForText("c:\\zelkon")) << pty.screen().Text();
  pty.Send(keys::kEnter);

  // The install options: full install checked, the removal not offered.
  ASSERT_TRUE(pty.WaitForText("Select an Install Option")) << pty.screen().Text();
  EXPECT_TRUE(pty.screen().Contains("(*) Full Install")) << pty.screen().Text();
  EXPECT_TRUE(pty.screen().Contains("( ) Custom Install")) << pty.screen().Text();
  pty.Send(keys::kEnter);

  ASSERT_TRUE(pty.WaitForText("Installation complete.")) << pty.screen().Text();
  pty.Send(keys::kEnter);
  std::optional<int> status = pty.Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0) << pty.screen().Text();

  EXPECT_EQ(pc.ReadC("ZELKON/ZKWIN.EXE"), e2e::ReadHost(pc.Media() / "zkwin.ex_"));
  EXPECT_EQ(pc.ReadC("ZELKON/WIN.DIR"), "C:\\WINDOWS\n");
  EXPECT_TRUE(pc.ExistsC("ZELKON/SAMPLES/SAMPLE2.ZKG"));
  EXPECT_NE(pc.ReadC("WINDOWS/PMGROUPS.INI").find("Zelkon for Windows=c:\\zelkon\\ZKWIN.EXE\r\n"),
            std::string::npos);
}

}  // namespace
