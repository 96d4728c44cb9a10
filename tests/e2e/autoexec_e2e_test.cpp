// AUTOEXEC.BAT as the user meets it in a run of the setup program: the PATH
// entry the removal takes away, and what AUTOEXEC.BAT, AUTOEXEC.BAK and
// AUTOEXEC.ZKW hold, and which message is shown, when their writes fail.
#include <gtest/gtest.h>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::InOrder;
using e2e::Lines;
using e2e::SetupPc;

const char* const kUpdated = "message plain owner=main title=\"Zelkon Installation\" \"Your AUTOEXEC.BAT has been updated.\"";

// An installed product below C:\ZKWIN with its PATH entry.
void MakeInstalled(SetupPc& pc, const std::string& autoexec) {
  pc.WriteC("ZKWIN/ZKWIN.EXE", "zkwin");
  pc.WriteC("WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
  pc.WriteC("AUTOEXEC.BAT", autoexec);
}

// The destination typed without its drive: the removal takes the entry
// that names it whole, and leaves an entry of another directory that ends
// in the same name.
TEST(AutoexecRuns, RemovalTakesTheEntryThatNamesTheDestination) {
  SetupPc pc(Build::kZelkon);
  MakeInstalled(pc, "echo off\r\nPATH C:\\ZKWIN;C:\\DOS;C:\\APPS\\ZKWIN\r\n");
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 \\ZKWIN\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
      "expect MAINMENU\nclick 109\nclick OK\nexpect Remove directory\nclick Yes\n"
      "expect should be removed from the path statement\nclick Yes\nexpect Your AUTOEXEC.BAT has been updated.\n"
      "click OK\nexpect removal complete.\nclick OK\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
  EXPECT_TRUE(InOrder(Lines(run.transcript), {"action click Yes", kUpdated, "end status=0"})) << run.transcript;
  EXPECT_EQ(pc.ReadC("AUTOEXEC.BAT"), "echo off\r\nPATH C:\\DOS;C:\\APPS\\ZKWIN\r\n");
  EXPECT_EQ(pc.ReadC("AUTOEXEC.BAK"), "echo off\r\nPATH C:\\ZKWIN;C:\\DOS;C:\\APPS\\ZKWIN\r\n");
  EXPECT_FALSE(pc.ExistsC("ZKWIN"));
}

}  // namespace
