// The Program Manager groups file as installs leave it: other groups and
// hand-made lines untouched, the product's group filled once.
#include <gtest/gtest.h>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::SetupPc;

std::string InstallInto(const std::string& dir) {
  return "expect ASKPATH\ntype 156 " + dir +
         "\nclick OK\nexpect MAINMENU\nclick 106\nclick OK\nexpect Installation complete.\nclick OK\n";
}

const char kOthers[] =
    "; kept by hand\r\n"
    "[Accessories]\r\n"
    "Notepad=C:\\WINDOWS\\NOTEPAD.EXE\r\n"
    "\r\n"
    "[ Games ]\r\n"
    "Solitaire=C:\\WINDOWS\\SOL.EXE\r\n";

// Installing into D:\ZELKON and then into C:\ZELKON with the same Windows
// directory: the second install's items replace the first's, DsGrab too,
// and the other groups stay as they were.
TEST(GroupsFile, ReinstallFromAnotherDriveLeavesOneDsGrabItem) {
  SetupPc pc(Build::kZelkon);
  std::filesystem::create_directories(pc.root() / "d");
  pc.Set("ZKMEDIA_DRIVE_D", (pc.root() / "d").string());
  pc.WriteC("WINDOWS/PMGROUPS.INI", kOthers);
  for (const char* dir : {"D:\\ZELKON", "C:\\ZELKON"}) {
    SCOPED_TRACE(dir);
    e2e::SetupResult run = pc.Run(InstallInto(dir), {"A:\\"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
  }
  EXPECT_EQ(pc.ReadC("WINDOWS/PMGROUPS.INI"),
            std::string(kOthers) +
                "\r\n[Zelkon for Windows]\r\n"
                "Zelkon for Windows=C:\\ZELKON\\ZKWIN.EXE\r\n"
                "ZKSetup=C:\\ZELKON\\ZKSETUP.EXE\r\n"
                "DsGrab,C:\\ZELKON\\DSGRAB.ICO=C:\\ZELKON\\DSGRAB.PIF\r\n"
                "ReadMe=C:\\ZELKON\\README.WRI\r\n"
                "Application Notes=C:\\ZELKON\\APPNOTE.WRI\r\n");
}

}  // namespace
