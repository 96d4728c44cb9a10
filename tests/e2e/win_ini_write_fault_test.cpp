// A removal whose rewrite of WIN.INI fails: WIN.INI stays byte for byte
// as it was, and no temporary is left beside it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::SetupPc;

std::string SampleResponses(const std::string& name) {
  std::ifstream in(std::string(ZK_BINARY_DIR) + "/media/responses/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The product's section is the only entry the removal takes out, so the
// only write of the removal is WIN.INI's rewrite: the first write fails.
const char* const kWinIni =
    "[windows]\r\nload=\r\nrun=\r\n[Zelkon]\r\nFonts=US\r\nPaths=C:\\ZKWIN\r\n[Desktop]\r\nWallpaper=(None)\r\n";

TEST(WinIniWriteFault, RemovalLeavesWinIniWhole) {
  for (const char* fault : {"write=1:fail", "write=1:short"}) {
    SCOPED_TRACE(fault);
    SetupPc pc(Build::kZelkon);
    pc.WriteC("WINDOWS/WIN.INI", kWinIni);
    e2e::SetupResult run = pc.Run(SampleResponses("zelkon_full.rsp"), {"A:\\"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
    ASSERT_TRUE(pc.ExistsC("ZKWIN/ZKWIN.EXE"));
    ASSERT_EQ(pc.ReadC("WINDOWS/WIN.INI"), kWinIni);

    pc.Set("ZKMEDIA_FAULTS", fault);
    run = pc.Run(SampleResponses("zelkon_remove.rsp"), {"A:\\"});
    EXPECT_EQ(run.exitCode, 0) << run.err << run.transcript;
    EXPECT_FALSE(pc.ExistsC("ZKWIN"));
    EXPECT_EQ(pc.ReadC("WINDOWS/WIN.INI"), kWinIni);
    EXPECT_EQ(pc.FilesBelowC("WINDOWS"), (std::vector<std::string>{"PMGROUPS.INI", "WIN.INI"}));
  }
}

}  // namespace
