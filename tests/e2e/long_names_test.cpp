// De-Install over a destination full of long-named host files: the tree
// removal deletes while it walks, and every alias it listed still names
// its file when its turn comes.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::SetupPc;

TEST(LongNames, DeInstallRemovesADirectoryOfTwoThousandLongNames) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("ZKWIN/ZKWIN.EXE", "zkwin");
  pc.WriteC("WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
  // longname_130.txt and longname_2079.txt share their first alias.
  for (int i = 80; i < 2080; ++i) pc.WriteC("ZKWIN/longname_" + std::to_string(i) + ".txt", "x");
  pc.WriteC("ZKWIN/SUB/another long name.html", "y");
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
      "expect MAINMENU\nclick 109\nclick OK\nexpect Remove directory\nclick Yes\n"
      "expect removal complete.\nclick OK\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
  EXPECT_NE(run.transcript.find("removal complete."), std::string::npos) << run.transcript;
  EXPECT_FALSE(pc.ExistsC("ZKWIN"));
  EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(), {"c/ZKWIN", "c/WINDOWS/WIN.INI"}), std::set<std::string>{});
}

}  // namespace
