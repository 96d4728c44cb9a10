// What the setup program may reach on the host: a file that only has a name
// inside the drive, and paths DOS can still name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>


#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::Lines;
using e2e::SetupPc;
namespace fs = std::filesystem;

using e2e::SampleResponses;

// A De-Install over a tree that holds a second name of a read-only file
// outside the drive takes that name and leaves the file, its mode and its
// stored attributes as they were.
TEST(DriveBounds, RemovalTakesAHardLinkButNotTheFileOutside) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
  e2e::SetupResult run = pc.Run(SampleResponses("zelkon_unattended.rsp"), {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;

  const fs::path outside = pc.root() / "OUTSIDE.TXT";
  zktest::WriteWhole(outside, "kept outside");
  const bool xattrs = ::setxattr(outside.c_str(), "user.DOSATTRIB", "0x6", 3, 0) == 0;
  ASSERT_EQ(::chmod(outside.c_str(), 0440), 0);
  fs::create_hard_link(outside, pc.C() / "ZELKON" / "SAMPLES" / "LINKED.ZKG");

  run = pc.Run(SampleResponses("zelkon_remove.rsp"), {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
  EXPECT_TRUE(e2e::InOrder(Lines(run.transcript),
                           {"message information owner=main title=\"Zelkon Installation\" \"Zelkon for Windows "
                            "removal complete. \\nPlease use the Program Manger to remove the Zelkon for Windows "
                            "group icon\"",
                            "end status=0"}))
      << run.transcript;
  EXPECT_FALSE(pc.ExistsC("ZELKON"));
  EXPECT_EQ(zktest::ReadWhole(outside), "kept outside");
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

// A destination of 63 characters: the directory itself can be made, but
// SAMPLES, FILTERS and the files in them could not be reached by DOS. The
// copy says which path and copies nothing; the user is told the files were
// not installed.
TEST(DriveBounds, ADestinationTooDeepForDosCopiesNothing) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
  const std::string dest = "C:\\ZELKON\\PRODUCTS\\GRAPHICS\\WINDOWS3\\VERSION1\\RELEASE0\\ZKWIN310";
  ASSERT_EQ(dest.size(), 63u);
  e2e::Snapshot before = pc.Take();
  const e2e::SetupResult run = pc.Run("expect ASKPATH\ntype 156 " + dest +
                                    "\nclick OK\nexpect MAINMENU\nclick 106\nclick OK\n"
                                    "expect Files Not Properly Installed!\nclick OK\n",
                                {"A:\\"});
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_TRUE(e2e::InOrder(
      Lines(run.transcript),
      {"action click OK", "copy begin",
       "toolkit CopyQueueRun failed \"the directory of C:\\\\ZELKON\\\\PRODUCTS\\\\GRAPHICS\\\\WINDOWS3\\\\VERSION1"
       "\\\\RELEASE0\\\\ZKWIN310\\\\FILTERS\\\\PCL4.FLT is too long for DOS (71 characters, at most 64)\"",
       "copy end result=1",
       "message exclamation owner=main title=\"Zelkon Installation\" \"Files Not Properly Installed!\"",
       "action click OK",
       "message exclamation owner=main title=\"Zelkon Installation\" \"There was an error in the installation.  "
       "Installation exiting...\"",
       "end status=3"}))
      << run.transcript;
  // Nothing but the empty destination directory (made before the copy).
  EXPECT_EQ(pc.FilesBelowC("ZELKON"), std::vector<std::string>{});
  EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(), {"c/ZELKON"}), std::set<std::string>{});
}

}  // namespace
