// The settings step of an install and of a removal when writing fails: a
// settings file is either the old one byte for byte or the new one, never
// a part, no temporary is left, and a file left as it was is said with the
// settings message before the final one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::Lines;
using e2e::SetupPc;

const char kNovxSettingsMessage[] =
    "message exclamation owner=main title=\"NOVX Installation\" \"The NOVX settings could not be updated.\"";
const char kZelkonSettingsMessage[] =
    "message exclamation owner=main title=\"Zelkon Installation\" \"The Zelkon for Windows settings could not be "
    "updated.\"";

const char kOldSettings[] = "OLD=1\r\n";
const char kNewSettings[] = "LANGUAGE=ENGLISH\r\nUNITS=METRIC\r\nDBTPATH=E:\\\r\nCPATH=C:\\\r\n";

// The first steps of a road, then OK to whatever comes (a failed copy, the
// settings message, the final message), so every fault's road is played.
std::string ThenOk(const std::string& steps) {
  std::string responses = steps;
  for (int i = 0; i < 8; ++i) responses += "click OK\n";
  return responses;
}

const std::string kNovxInstall = ThenOk("expect ASKPATH\nclick OK\nexpect NOVXMAINMENU\nclick 106\nclick OK\n");
const std::string kZelkonInstall =
    ThenOk("expect ASKPATH\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\nexpect MAINMENU\nclick OK\n");
const std::string kZelkonRemoval = ThenOk(
    "expect ASKPATH\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
    "expect MAINMENU\nclick 109\nclick OK\nexpect Remove directory\nclick No\n");

// Every temporary of a whole-file write left on C:.
std::vector<std::string> Temporaries(const SetupPc& pc) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(pc.C()))
    if (entry.path().extension() == ".$$$") found.push_back(entry.path().string());
  return found;
}

// Where the message stands in the transcript relative to the final one:
// true when it is shown, and before it.
bool ShownBefore(const std::string& transcript, const std::string& message, const std::string& final) {
  std::size_t at = transcript.find(message);
  std::size_t end = transcript.find(final);
  return at != std::string::npos && end != std::string::npos && at < end;
}

// Each write of an install failing in turn (then each cut short): both
// copies of plq.set are old or new, and an old one is said.
TEST(SettingsWrite, NovxInstallWithEachWriteFailing) {
  int keptOld = 0;
  for (const char* kind : {"fail", "short"}) {
    for (int n = 1; n <= 30; ++n) {
      SCOPED_TRACE(std::string("write=") + std::to_string(n) + ":" + kind);
      SetupPc pc(Build::kNovx);
      pc.WriteC("WINDOWS/PLQ.SET", kOldSettings);
      pc.Set("ZKMEDIA_FAULTS", "write=" + std::to_string(n) + ":" + kind);
      e2e::SetupResult run = pc.Run(kNovxInstall, {"E:\\"});
      const std::string windowsCopy = pc.ReadC("WINDOWS/PLQ.SET");
      EXPECT_TRUE(windowsCopy == kOldSettings || windowsCopy == kNewSettings) << windowsCopy;
      const bool finished = run.transcript.find("\"Installation complete.") != std::string::npos;
      if (!finished) continue;  // the copy failed: no settings step
      const std::string productCopy = pc.ReadC("NOVX/PLQ.SET");
      const bool updated = windowsCopy == kNewSettings && productCopy == kNewSettings;
      EXPECT_EQ(ShownBefore(run.transcript, kNovxSettingsMessage, "\"Installation complete."), !updated)
          << run.transcript;
      if (windowsCopy == kOldSettings) ++keptOld;
      EXPECT_EQ(Temporaries(pc), std::vector<std::string>{});
    }
  }
  EXPECT_GT(keptOld, 0) << "no fault hit the Windows directory's plq.set";
}

// A read-only settings file is refused and kept, the message says so, and
// the run ends as done with a step that failed.
TEST(SettingsWrite, NovxInstallOverAReadOnlySettingsFile) {
  SetupPc pc(Build::kNovx);
  pc.WriteC("WINDOWS/PLQ.SET", kOldSettings);
  std::filesystem::permissions(pc.C() / "WINDOWS/PLQ.SET", std::filesystem::perms::owner_read);
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\nclick OK\nexpect NOVXMAINMENU\nclick 106\nclick OK\n"
      "expect The NOVX settings could not be updated.\nclick OK\nexpect Installation complete.\nclick OK\n",
      {"E:\\"});
  ASSERT_EQ(run.exitCode, 6) << run.err << run.transcript;
  EXPECT_TRUE(e2e::InOrder(Lines(run.transcript), {"item \"ReadMe\" \"c:\\\\novx\\\\README.WRI\"",
                                                   kNovxSettingsMessage, "action click OK"}))
      << run.transcript;
  EXPECT_EQ(pc.ReadC("WINDOWS/PLQ.SET"), kOldSettings);
  EXPECT_EQ(pc.ReadC("NOVX/PLQ.SET"), kNewSettings);
  EXPECT_EQ(Temporaries(pc), std::vector<std::string>{});
}

// win.dir of a Zelkon install: the old one or the new one.
TEST(SettingsWrite, ZelkonWinDirWithEachWriteFailing) {
  const char kOldWinDir[] = "D:\\OLDWIN\n";
  int keptOld = 0;
  for (int n = 1; n <= 40; ++n) {
    SCOPED_TRACE("write=" + std::to_string(n));
    SetupPc pc(Build::kZelkon);
    pc.WriteC("ZKWIN/WIN.DIR", kOldWinDir);
    pc.Set("ZKMEDIA_FAULTS", "write=" + std::to_string(n) + ":short");
    e2e::SetupResult run = pc.Run(kZelkonInstall, {"A:\\"});
    const std::string winDir = pc.ReadC("ZKWIN/WIN.DIR");
    EXPECT_TRUE(winDir == kOldWinDir || winDir == "C:\\WINDOWS\n") << winDir;
    if (run.transcript.find("\"Installation complete.") == std::string::npos) continue;
    EXPECT_EQ(ShownBefore(run.transcript, kZelkonSettingsMessage, "\"Installation complete."), winDir == kOldWinDir)
        << run.transcript;
    if (winDir == kOldWinDir) ++keptOld;
    EXPECT_EQ(Temporaries(pc), std::vector<std::string>{});
  }
  EXPECT_GT(keptOld, 0) << "no fault hit win.dir";
}

// A removal whose WIN.INI step or settings file fails says so before the
// removal's message; one that succeeds does not.
TEST(SettingsWrite, RemovalThatCannotTakeTheSettingsAway) {
  const char kWinIni[] =
      "[windows]\r\nload=\r\n[Zelkon]\r\nFonts=US\r\n[embedding]\r\nZKWIN1.0=Zelkon,Zelkon,c:\\zkwin\\zkwin.exe,picture\r\n";
  const char kWinIniAfter[] = "[windows]\r\nload=\r\n[embedding]\r\n";
  const std::string kComplete = "\"Zelkon for Windows removal complete.";
  struct Case {
    const char* what;
    const char* faults;
    bool readOnlySettings;
  } cases[] = {
      {"nothing fails", "", false},
      {"the first WIN.INI write fails", "write=1@WIN.$$$", false},
      {"the second WIN.INI write is short", "write=2:short@WIN.$$$", false},
      {"zkwin.set is read-only", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetupPc pc(Build::kZelkon);
    pc.WriteC("ZKWIN/ZKWIN.EXE", "zkwin");
    pc.WriteC("WINDOWS/WIN.INI", kWinIni);
    pc.WriteC("WINDOWS/ZKWIN.SET", "A=1\r\n");
    if (c.readOnlySettings)
      std::filesystem::permissions(pc.C() / "WINDOWS/ZKWIN.SET", std::filesystem::perms::owner_read);
    if (*c.faults) pc.Set("ZKMEDIA_FAULTS", c.faults);
    e2e::SetupResult run = pc.Run(kZelkonRemoval, {"A:\\"});
    ASSERT_NE(run.transcript.find(kComplete), std::string::npos) << run.transcript;
    const bool removed = pc.ReadC("WINDOWS/WIN.INI") == kWinIniAfter && !pc.ExistsC("WINDOWS/ZKWIN.SET");
    EXPECT_EQ(ShownBefore(run.transcript, kZelkonSettingsMessage, kComplete), !removed) << run.transcript;
    if (*c.faults || c.readOnlySettings) {
      EXPECT_FALSE(removed);
    }
  }
}

// NOVX removal: a plq.set that cannot be deleted is said.
TEST(SettingsWrite, NovxRemovalOfAReadOnlySettingsFile) {
  SetupPc pc(Build::kNovx);
  pc.WriteC("NOVX/PLQ.EXE", "plq");
  pc.WriteC("WINDOWS/PLQ.SET", kOldSettings);
  std::filesystem::permissions(pc.C() / "WINDOWS/PLQ.SET", std::filesystem::perms::owner_read);
  e2e::SetupResult run = pc.Run(
      ThenOk("expect ASKPATH\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
             "expect NOVXMAINMENU\nclick 109\nclick OK\nexpect Remove directory\nclick No\n"),
      {"E:\\"});
  EXPECT_TRUE(ShownBefore(run.transcript, kNovxSettingsMessage, "removal complete.")) << run.transcript;
  EXPECT_EQ(pc.ReadC("WINDOWS/PLQ.SET"), kOldSettings);
}

}  // namespace
