// What the setup program may reach on the host: a file that only has a name
// inside the drive, and paths DOS can still name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::Lines;
using e2e::SetupPc;
namespace fs = std::filesystem;

std::string SampleResponses(const std::string& name) {
  std::ifstream in(std::string(ZK_BINARY_DIR) + "/media/responses/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A De-Install over a tree that holds a second name of a read-only file
// outside the drive takes that name and leaves the file, its mode and its
// stored attributes as they were.
TEST(DriveBounds, RemovalTakesAHardLinkButNotTheFileOutside) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
  e2e::SetupResult run = pc.Run(SampleResponses("zelkon_full.rsp"), {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;

  const fs::path outside = pc.root() / "OUTSIDE.TXT";
  std::ofstream(outside, std::ios::binary) << "kept outside";
  const bool xattrs = ::setxattr(outside.c_str(), "user.DOSATTRIB", "0x6", 3, 0) == 0;
  ASSERT_EQ(::chmod(outside.c_str(), 0440), 0);
  fs::create_hard_link(outside, pc.C() / "ZKWIN" / "SAMPLES" / "LINKED.ZKG");

  run = pc.Run(SampleResponses("zelkon_remove.rsp"), {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
  EXPECT_TRUE(e2e::InOrder(Lines(run.transcript),
                           {"message information owner=main title=\"Zelkon Installation\" \"Zelkon for Windows "
                            "removal complete. \\nPlease use the Program Manger to remove the Zelkon for Windows "
                            "group icon\"",
                            "end status=0"}))
      << run.transcript;
  EXPECT_FALSE(pc.ExistsC("ZKWIN"));
  EXPECT_EQ(e2e::ReadHost(outside), "kept outside");
  struct stat st;
  ASSERT_EQ(::stat(outside.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0440u);
  EXPECT_EQ(st.st_nlink, 1u);
  if (xattrs) {
    char value[16] = {};
    EXPECT_EQ(::getxattr(outside.c_str(), "user.DOSATTRIB", value, sizeof value), 3);
    EXPECT_STREQ(value, "0x6");
  }
}

}  // namespace
