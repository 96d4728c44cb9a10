// Text outside ASCII at the terminal: keys typed in a UTF-8 locale stored
// as code page 1252, drawn back in the locale; response files in UTF-8.
#include <gtest/gtest.h>

#include "tests/e2e/setup_run.h"
#include "tests/support/pty.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
namespace fs = std::filesystem;
namespace keys = zktest::keys;

constexpr const char* kEAcute = "\xC3\xA9";       // é as a UTF-8 terminal sends it
constexpr const char* kAMacron = "\xC4\x81";      // ā: 1252 has no place for it

struct Terminal {
  explicit Terminal(SetupPc& pc) {
    pc.Set("ZKMEDIA_TRANSCRIPT", (pc.root() / "transcript.txt").string());
    zktest::PtyOptions options = pc.AtTheTerminal();
    options.env.push_back({"LANG", "C.UTF-8"});
    options.env.push_back({"LC_ALL", "C.UTF-8"});
    pty = std::make_unique<zktest::Pty>(options);
  }
  std::unique_ptr<zktest::Pty> pty;
};

// é typed into ASKPATH's field is one character on screen and the one byte
// 0xE9 in the field; ā is refused with a beep and changes nothing. The
// install then fails on the name, which DOS refuses as a path not found.
TEST(TuiText, TypedCharactersAreStoredInCodePage1252) {
  SetupPc pc(Build::kZelkon);
  Terminal t(pc);
  zktest::Pty& pty = *t.pty;
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.WaitFor([](const zktest::Screen& s) { return s.Contains("c:\\zkwin") && s.Contains("[[ OK ]]"); }))
      << pty.screen().Text();
  pty.Send(keys::kEnd);
  for (int i = 0; i < 5; i++) pty.Send(keys::kBackspace);
  pty.Send(std::string("ZEL") + kEAcute + "KON");
  ASSERT_TRUE(pty.WaitForText("c:\\ZEL\xC3\xA9KON")) << pty.screen().Text();
  // One cell for é: the caret stands just past the text.
  auto at = pty.screen().Find("c:\\ZEL");
  EXPECT_EQ(pty.screen().cursorCol(), at.second + 10) << pty.screen().Text();

  std::size_t before = pty.output().size();
  pty.Send(kAMacron);
  EXPECT_TRUE(pty.WaitForOutput("\a", before)) << "no beep";
  pty.Settle();  // anything the refused character might still draw
  EXPECT_TRUE(pty.screen().Contains("c:\\ZEL\xC3\xA9KON "));
  EXPECT_FALSE(pty.screen().Contains("\xC4\x81"));
  EXPECT_FALSE(pty.screen().Contains("?")) << pty.screen().Text();

  pty.Send(keys::kEnter);
  ASSERT_TRUE(pty.WaitForText("Select an Install Option")) << pty.screen().Text();
  pty.Send(keys::kEnter);
  ASSERT_TRUE(pty.WaitForText("Could not create ZKWIN directory.")) << pty.screen().Text();
  std::vector<std::string> lines = e2e::Lines(zktest::ReadWhole(pc.root() / "transcript.txt"));
  EXPECT_TRUE(e2e::InOrder(lines, {"action type 156 \"c:\\\\ZEL\\351KON\"",
                                   "toolkit DestinationCreate failed \"cannot make c:\\\\ZEL\\351KON (DOS error 3)\""}))
      << zktest::ReadWhole(pc.root() / "transcript.txt");
  EXPECT_FALSE(pc.ExistsC("ZEL\xE9KON"));
  EXPECT_FALSE(pc.ExistsC("ZEL\xC3\xA9KON"));
}

// A response file is UTF-8: É reaches the program as 0xC9; a character
// 1252 cannot hold stops the run before it starts, naming the line.
TEST(TuiText, ResponseFilesAreUtf8) {
  {
    SetupPc pc(Build::kZelkon);
    fs::create_directories(pc.root() / "d");
    pc.Set("ZKMEDIA_DRIVE_D", (pc.root() / "d").string());
    e2e::SetupResult r = pc.Run("expect ASKPATH\ntype 156 D:\\Z\xC3\x89\nclick OK\nexpect MAINMENU\nclick 106\nclick OK\n"
                                "expect Could not create\nclick OK\n",
                                {"A:\\"});
    std::vector<std::string> lines = e2e::Lines(r.transcript);
    EXPECT_TRUE(e2e::InOrder(lines, {"action type 156 \"D:\\\\Z\\311\"",
                                     "toolkit DestinationCreate failed \"cannot make D:\\\\Z\\311 (DOS error 3)\""}))
        << r.transcript << r.err;
    EXPECT_TRUE(fs::is_empty(pc.root() / "d"));
  }
  {
    SetupPc pc(Build::kZelkon);
    e2e::SetupResult r = pc.Run("expect ASKPATH\ntype 156 D:\\Z\xC4\x81\nclick OK\n", {"A:\\"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("line 2: type text: U+0101 is not in code page 1252"), std::string::npos) << r.err;
    EXPECT_EQ(e2e::Lines(r.transcript), std::vector<std::string>{"end status=3"});
  }
}

}  // namespace
