// The Program Manager groups file as installs leave it: other groups and
// hand-made lines untouched, the product's group filled once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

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

// A workstation set up from a server's product directory: nothing is
// copied, so the groups file takes the run's first writes. A group that
// cannot be made is said before the closing message.
e2e::SetupResult WorkstationSetup(SetupPc& pc, bool groupFails = false) {
  pc.WriteC("SRV/ZKWIN.EXE", "zkwin");
  pc.WriteC("SRV/QTVWIN.EXE", "qtvwin");
  return pc.Run(std::string("expect Your Zelkon for Windows directory is\nclick OK\nexpect MAINMENU\nclick OK\n"
                            "expect NETWORKMENU\nclick OK\n") +
                    (groupFails ? "expect The Program Manager group could not be created.\nclick OK\n" : "") +
                    "expect Setup complete.\nclick OK\n",
                {"C:\\SRV"});
}

// A groups file that cannot be written whole stays as it was: the group
// is said to be not made, the run goes on and ends as done with a step
// that failed.
TEST(GroupsFile, AFailedWriteLeavesItByteForByte) {
  for (const char* fault : {"write=1:fail@PMGROUPS", "write=1:short@PMGROUPS"}) {
    SCOPED_TRACE(fault);
    SetupPc pc(Build::kZelkon);
    pc.WriteC("WINDOWS/PMGROUPS.INI", kOthers);
    pc.Set("ZKMEDIA_FAULTS", fault);
    e2e::SetupResult run = WorkstationSetup(pc, true);
    ASSERT_EQ(run.exitCode, 6) << run.err << run.transcript;
    EXPECT_EQ(pc.ReadC("WINDOWS/PMGROUPS.INI"), kOthers);
    EXPECT_FALSE(pc.ExistsC("WINDOWS/PMGROUPS.$$$"));
    EXPECT_NE(run.transcript.find("toolkit GroupCreate failed \"cannot write C:\\\\WINDOWS\\\\PMGROUPS.INI"),
              std::string::npos)
        << run.transcript;
    EXPECT_EQ(run.transcript.find("\ngroup "), std::string::npos) << run.transcript;
  }
}

// A read-only groups file is refused, as creating it would be, and keeps
// its bytes and its mode; a hidden one stays hidden when it is rewritten.
TEST(GroupsFile, ReadOnlyIsRefusedAndHiddenStaysHidden) {
  {
    SetupPc pc(Build::kZelkon);
    pc.WriteC("WINDOWS/PMGROUPS.INI", kOthers);
    ASSERT_EQ(::chmod((pc.C() / "WINDOWS/PMGROUPS.INI").c_str(), 0444), 0);
    e2e::SetupResult run = WorkstationSetup(pc, true);
    ASSERT_EQ(run.exitCode, 6) << run.err << run.transcript;
    EXPECT_EQ(pc.ReadC("WINDOWS/PMGROUPS.INI"), kOthers);
    struct stat st {};
    ASSERT_EQ(::stat((pc.C() / "WINDOWS/PMGROUPS.INI").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_FALSE(pc.ExistsC("WINDOWS/PMGROUPS.$$$"));
    EXPECT_NE(run.transcript.find("toolkit GroupCreate failed"), std::string::npos) << run.transcript;
  }
  {
    SetupPc pc(Build::kZelkon);
    pc.WriteC("WINDOWS/PMGROUPS.INI", kOthers);
    const std::string path = (pc.C() / "WINDOWS/PMGROUPS.INI").string();
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const bool hidden = ::setxattr(path.c_str(), "user.DOSATTRIB", "0x2", 3, 0) == 0;
    e2e::SetupResult run = WorkstationSetup(pc);
    ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
    EXPECT_EQ(pc.ReadC("WINDOWS/PMGROUPS.INI").substr(0, sizeof kOthers - 1), kOthers);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    if (hidden) {
      char value[16] = {0};
      EXPECT_GT(::getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value - 1), 0);
      EXPECT_STREQ(value, "0x2");
    }
  }
}

}  // namespace
