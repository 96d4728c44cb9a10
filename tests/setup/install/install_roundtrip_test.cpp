// A whole Zelkon installation from the sample disks and its removal, with
// every file of the virtual PC checked after each step.
#include <gtest/gtest.h>

#include "host/stf/setup_toolkit.h"
#include "setup/install/autoexec_path.h"
#include "setup/install/setup_frame.h"
#include "setup/install/tree_removal.h"
#include "setup/product_settings.h"
#include "setup/program_group.h"
#include "setup/resources.h"
#include "setup/string_loader.h"
#include "tests/setup/install/install_fixture.h"

namespace {

using zktest::PcFiles;

// Takes a Zelkon setup from the sample disks through copying, program group, PATH and settings,
// then undoes it. After each step the map expected is brought up to date and compared with all
// files of the PC, so both missing and unwanted changes show. Later steps rely on earlier ones,
// and a failed status stops the test there.
const char kAutoexec[] = "@ECHO OFF\r\nPATH C:\\DOS;C:\\WINDOWS\r\n";
const char kAutoexecWithZkwin[] = "@ECHO OFF\r\nPATH C:\\ZKWIN;C:\\DOS;C:\\WINDOWS\r\n";
// Holds two traces of the product, a section of its own and one line in [embedding]. The SoundRec
// line beside the latter must survive the removal.
const char kWinIni[] =
    "[windows]\r\nload=\r\n"
    "[Zelkon]\r\nPath=C:\\ZKWIN\r\n"
    "[embedding]\r\nSoundRec=Sound,Sound,SoundRec.exe,picture\r\n"
    "ZKWIN1.0=Zelkon,Zelkon,C:\\ZKWIN\\ZKWIN.EXE,picture\r\n";
const char kWinIniAfterRemoval[] =
    "[windows]\r\nload=\r\n"
    "[embedding]\r\nSoundRec=Sound,Sound,SoundRec.exe,picture\r\n";
// The DsGrab entry names its icon after a comma in the key; the other entries have none.
const char kGroups[] =
    "[Zelkon for Windows]\r\n"
    "Zelkon for Windows=C:\\ZKWIN\\ZKWIN.EXE\r\n"
    "ZKSetup=C:\\ZKWIN\\ZKSETUP.EXE\r\n"
    "DsGrab,C:\\ZKWIN\\DSGRAB.ICO=C:\\ZKWIN\\DSGRAB.PIF\r\n"
    "ReadMe=C:\\ZKWIN\\README.WRI\r\n"
    "Application Notes=C:\\ZKWIN\\APPNOTE.WRI\r\n";

TEST(InstallRoundTrip, ZelkonFromTheSampleDisksAndBack) {
  zktest::InstallPc t(ZelkonResources(), "zelkon", 8);
  t.pc.WriteFile('C', "AUTOEXEC.BAT", kAutoexec);
  t.pc.WriteFile('C', "WINDOWS/WIN.INI", kWinIni);
  // Placed by hand, so that the final ConfigureProduct(0) has a settings file to delete.
  t.pc.WriteFile('C', "WINDOWS/ZKWIN.SET", "SETTINGS=1\r\n");
  // Taken after the three files are written, so they count as the state before installation.
  PcFiles expected = zktest::FilesOf(t.pc);

  ASSERT_EQ(OpenSetupFrame("A:\\"), 0);
  SetFrameTitle("Zelkon Installation");
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  ASSERT_EQ(t.Copy(), COPY_OK);
  expected = zktest::With(expected, "C:/ZKWIN/", zktest::ZelkonDefaultInstall());
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  LoadResStringInto(52, gSetupState.szWork, sizeof gSetupState.szWork);
  ASSERT_EQ(CreateProgramGroup(gSetupState.szWork, gSetupState.szDestDir), 0);
  expected["C:/WINDOWS/PMGROUPS.INI"] = kGroups;
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  ASSERT_EQ(AddToAutoexecPath(gSetupState.szDestDir, 1), 0);
  expected["C:/AUTOEXEC.BAK"] = kAutoexec;
  // The destination goes to the front of the PATH, and the line before it is untouched.
  expected["C:/AUTOEXEC.BAT"] = kAutoexecWithZkwin;
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  ConfigureProduct(1);
  // Holds the Windows directory, ended by a bare LF and not CR LF.
  expected["C:/ZKWIN/WIN.DIR"] = "C:\\WINDOWS\n";
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  // Removal.
  std::snprintf(gSetupState.szWork, sizeof gSetupState.szWork, "%s", gSetupState.szDestDir);
  RemoveTree(gSetupState.szWork);
  expected = zktest::Outside(expected, "C:/ZKWIN/");
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);
  // Checks that the emptied directory itself is gone too.
  EXPECT_FALSE(std::filesystem::exists(t.pc.Root('C') / "ZKWIN"));

  ASSERT_EQ(RemoveFromAutoexecPath(gSetupState.szDestDir, 1), 0);
  expected["C:/AUTOEXEC.BAK"] = kAutoexecWithZkwin;
  expected["C:/AUTOEXEC.BAT"] = kAutoexec;
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  ConfigureProduct(0);
  expected["C:/WINDOWS/WIN.INI"] = kWinIniAfterRemoval;
  expected.erase("C:/WINDOWS/ZKWIN.SET");
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  CloseSetupFrame();
  // A token of 0 means that no frame is open.
  EXPECT_EQ(FrameToken(), 0);
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);
}

}  // namespace
