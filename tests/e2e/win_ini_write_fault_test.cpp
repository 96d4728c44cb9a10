// A removal whose rewrite of WIN.INI fails: WIN.INI stays byte for byte
// as it was, and no temporary is left beside it. Killed at that rewrite,
// WIN.INI is still whole and only the temporary may remain.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::SetupPc;

using e2e::SampleResponses;

// The faults are aimed at WIN.INI's temporary; the program says the
// settings could not be updated before it says the removal is complete.
const char* const kWinIni =
    "[windows]\r\nload=\r\nrun=\r\n[Zelkon]\r\nFonts=US\r\nPaths=C:\\ZKWIN\r\n[Desktop]\r\nWallpaper=(None)\r\n";

TEST(WinIniWriteFault, RemovalLeavesWinIniWhole) {
  for (const char* fault : {"write=1:fail@WIN.$$$", "write=1:short@WIN.$$$"}) {
    SCOPED_TRACE(fault);
    SetupPc pc(Build::kZelkon);
    pc.WriteC("WINDOWS/WIN.INI", kWinIni);
    e2e::SetupResult run = pc.Run(SampleResponses("zelkon_unattended.rsp"), {"A:\\"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
    ASSERT_TRUE(pc.ExistsC("ZELKON/ZKWIN.EXE"));
    ASSERT_EQ(pc.ReadC("WINDOWS/WIN.INI"), kWinIni);

    pc.Set("ZKMEDIA_FAULTS", fault);
    std::string removal = SampleResponses("zelkon_remove.rsp");
    const std::string last = "expect removal complete.";
    removal.insert(removal.find(last), "expect settings could not be updated.\nclick OK\n");
    run = pc.Run(removal, {"A:\\"});
    EXPECT_EQ(run.exitCode, 6) << run.err << run.transcript;
    EXPECT_FALSE(pc.ExistsC("ZELKON"));
    EXPECT_EQ(pc.ReadC("WINDOWS/WIN.INI"), kWinIni);
    EXPECT_EQ(pc.FilesBelowC("WINDOWS"), (std::vector<std::string>{"PMGROUPS.INI", "WIN.INI"}));
  }
}

// SIGKILL cannot be caught, so nothing cleans up: the temporary stays as
// the kill found it (created, not yet written) and WIN.INI is untouched.
TEST(WinIniWriteFault, KilledRewriteLeavesWinIniWhole) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("WINDOWS/WIN.INI", kWinIni);
  e2e::SetupResult run = pc.Run(SampleResponses("zelkon_unattended.rsp"), {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
  ASSERT_EQ(pc.ReadC("WINDOWS/WIN.INI"), kWinIni);

  pc.Set("ZKMEDIA_FAULTS", "write=1:kill@WIN.$$$");
  run = pc.Run(SampleResponses("zelkon_remove.rsp"), {"A:\\"});
  EXPECT_EQ(run.exitCode, 128 + SIGKILL) << run.err << run.transcript;
  EXPECT_EQ(pc.ReadC("WINDOWS/WIN.INI"), kWinIni);
  EXPECT_EQ(pc.FilesBelowC("WINDOWS"), (std::vector<std::string>{"PMGROUPS.INI", "WIN.$$$", "WIN.INI"}));
  EXPECT_EQ(pc.ReadC("WINDOWS/WIN.$$$"), "");
}

}  // namespace
