// The Zelkon build's settings: win.dir on install, the WIN.INI entries and
// zkwin.set on removal.
#include "setup/product_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "host/dos/faults/faults.h"
#include "tests/setup/settings_fixture.h"

namespace {

using zktest::FilesOf;
using zktest::PcFiles;

// Installs and removes the product's settings on a simulated PC with Windows in D:\WINDOWS and
// C:\ZKWIN as the first destination. Where a test takes a snapshot of the PC's files, it compares
// a later one with it plus the expected edits, so a stray change elsewhere fails too.
// ConfigureProduct takes 1 to install and 0 to remove. The destination and CD path travel in the
// global gSetupState, which tests overwrite before a call.
class ZelkonSettingsTest : public ::testing::Test {
 protected:
  ZelkonSettingsTest() : machine_(ZelkonResources(), 8) {}
  zktest::VirtualPc& pc() { return machine_.pc; }
  zktest::SettingsPc machine_;
};

TEST_F(ZelkonSettingsTest, InstallWritesWinDirOnlyWithTheScreenCapture) {
  pc().WriteFile('C', "ZKWIN/ZKWIN.EXE", "exe");
  PcFiles before = FilesOf(pc());
  EXPECT_EQ(ConfigureProduct(1), 0);
  EXPECT_EQ(FilesOf(pc()), before);  // no qtvwin.exe: nothing written

  pc().WriteFile('C', "ZKWIN/QTVWIN.EXE", "q");
  before = FilesOf(pc());
  EXPECT_EQ(ConfigureProduct(1), 0);
  PcFiles after = FilesOf(pc());
  // Indexing adds an empty entry if WIN.DIR is missing, so the comparison fails without throwing;
  // erasing the entry must then give back the earlier snapshot.
  EXPECT_EQ(after["C:/ZKWIN/WIN.DIR"], "D:\\WINDOWS\n");
  after.erase("C:/ZKWIN/WIN.DIR");
  EXPECT_EQ(after, before);

  // Again with a destination given with its backslash: the same file.
  std::strcpy(gSetupState.szDestDir, "C:\\ZKWIN\\");
  EXPECT_EQ(WriteWinDirFile(), 0);
  EXPECT_EQ(pc().ReadFile('C', "ZKWIN/WIN.DIR"), "D:\\WINDOWS\n");
}

TEST_F(ZelkonSettingsTest, WinDirThatCannotBeWritten) {
  pc().WriteFile('C', "AFILE", "not a directory");
  PcFiles before = FilesOf(pc());
  std::strcpy(gSetupState.szDestDir, "C:\\NONE");
  EXPECT_EQ(WriteWinDirFile(), -1);
  std::strcpy(gSetupState.szDestDir, "C:\\AFILE");
  EXPECT_EQ(WriteWinDirFile(), -1);

  // A destination so long that the joined name would not fit.
  std::string longDir = "C:\\" + std::string(70, 'L');
  // The directory exists, so a missing one cannot explain the -1. The joined name takes 73
  // characters plus 8 for \WIN.DIR, 81 before its NUL.
  std::filesystem::create_directories(pc().Root('C') / std::string(70, 'L'));
  std::strcpy(gSetupState.szDestDir, longDir.c_str());
  EXPECT_EQ(WriteWinDirFile(), -1);
  EXPECT_EQ(FilesOf(pc()), before);

  // A write that fails leaves no cut file behind.
  pc().WriteFile('C', "ZKWIN/QTVWIN.EXE", "q");
  std::strcpy(gSetupState.szDestDir, "C:\\ZKWIN");
  host::dos::FaultPlan plan;
  plan.failWrite = 1;
  plan.shortWrite = true;
  // In force until the test ends, so it comes after the files are planted.
  host::dos::FaultScope faults(plan);
  EXPECT_EQ(WriteWinDirFile(), -1);
  EXPECT_FALSE(std::filesystem::exists(pc().Root('C') / "ZKWIN" / "WIN.DIR"));
}

TEST_F(ZelkonSettingsTest, RemovalTakesOutTheWinIniEntriesAndZkwinSet) {
  pc().WriteFile('D', "WINDOWS/WIN.INI",
                 "[windows]\r\nload=\r\n[Zelkon]\r\nFonts=850\r\nDir=C:\\ZKWIN\r\n[embedding]\r\n"
                 "SoundRec=Sound,Sound,soundrec.exe,picture\r\nZKWIN1.0=Zelkon,Zelkon,C:\\ZKWIN\\ZKWIN.EXE,picture\r\n"
                 "[fonts]\r\nArial=ARIAL.FON\r\n");
  pc().WriteFile('D', "WINDOWS/ZKWIN.SET", "x");
  pc().WriteFile('D', "WINDOWS/PLQ.SET", "DBTPATH=E:\\\r\n");  // another build's file stays
  PcFiles before = FilesOf(pc());

  EXPECT_EQ(ConfigureProduct(0), 0);  // the directory tree is not there: no matter

  // WIN.INI loses the whole [Zelkon] section but just the ZKWIN1.0 line of [embedding], whose
  // SoundRec entry must stay.
  PcFiles expected = before;
  expected.erase("D:/WINDOWS/ZKWIN.SET");
  expected["D:/WINDOWS/WIN.INI"] =
      "[windows]\r\nload=\r\n[embedding]\r\nSoundRec=Sound,Sound,soundrec.exe,picture\r\n"
      "[fonts]\r\nArial=ARIAL.FON\r\n";
  EXPECT_EQ(FilesOf(pc()), expected);

  // A second removal finds nothing to take and is no error.
  EXPECT_EQ(ConfigureProduct(0), 0);
  EXPECT_EQ(FilesOf(pc()), expected);
}

TEST_F(ZelkonSettingsTest, RemovalWithAWinIniThatIsNoTidyText) {
  static const char kBinary[] = "\x01\x02\x00\xff garbage\x1a\r\n[Zelkon]\r\nA=1\r\n[embedding]\nZKWIN1.0=x\nOther=y";
  // The explicit length keeps the bytes after the embedded NUL. The z run extends Other=y to an
  // unended last line of 5007 characters, and both sections lie past a Ctrl-Z, which must not
  // count as the end of the file.
  pc().WriteFile('D', "WINDOWS/WIN.INI", std::string(kBinary, sizeof kBinary - 1) + std::string(5000, 'z'));
  EXPECT_EQ(ConfigureProduct(0), 0);
  std::string winIni = pc().ReadFile('D', "WINDOWS/WIN.INI");
  EXPECT_EQ(winIni.find("[Zelkon]"), std::string::npos);
  EXPECT_EQ(winIni.find("ZKWIN1.0"), std::string::npos);
  EXPECT_NE(winIni.find("Other=y"), std::string::npos);
  EXPECT_NE(winIni.find(std::string(5000, 'z')), std::string::npos);
}

TEST_F(ZelkonSettingsTest, CdPathIsANovxMatter) {
  pc().WriteFile('D', "WINDOWS/PLQ.SET", "DBTPATH=E:\\\r\n");
  std::strcpy(gSetupState.szCdPath, "F:\\");
  // The file says E: and the state F:, so a value taken from PLQ.SET would show.
  ReadCdPathFromSettings();
  EXPECT_STREQ(gSetupState.szCdPath, "F:\\");
}

}  // namespace
