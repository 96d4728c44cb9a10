// zkdisk takes the lock every program takes on an image: while FLOPVER
// holds one, each command is refused and the image left as it was; and a
// format checks the image's write bits before it touches it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/fat_judges.h"
#include "tests/tools/zkdisk_fixture.h"

namespace fs = std::filesystem;
using namespace fattest;

namespace {

const std::string kFlopver = std::string(ZK_BINARY_DIR) + "/bin/flopver";

class ZkdiskLock : public zkdisktest::ZkdiskTest {
 protected:
  // zkdisk run in the scratch directory, the image named a.img as a user
  // would name it.
  RunResult Here(const std::string& args) { return Shell("cd " + Quote(dir_) + " && " + Quote(zkdisktest::kZkdisk) + " " + args); }
};

TEST_F(ZkdiskLock, EveryCommandRefusesAnImageAnotherProgramHolds) {
  fs::path image = dir_ / "a.img";
  fs::create_directories(dir_ / "tree");
  fs::create_directories(dir_ / "c");
  WriteHostFile(dir_ / "tree" / "ABC.TXT", "abc");
  ASSERT_EQ(Here("format a.img 1.44M").status, 0);
  ASSERT_EQ(Here("put a.img tree").status, 0);
  WriteHostFile(dir_ / "tree" / "NEW0.BIN", Pattern(20000, 1));

  zktest::LiveProgram flopver(kFlopver, {"a:"},
                              {"ZKMEDIA_DRIVE_A=" + image.string(), "ZKMEDIA_DRIVE_C=" + (dir_ / "c").string()});
  ASSERT_TRUE(flopver.WaitFor("LABEL: ")) << flopver.output();
  const std::string held = ReadHostFile(image);
  for (const char* args : {"put a.img tree", "format a.img 1.44M", "ls a.img", "check a.img", "get a.img / out"}) {
    SCOPED_TRACE(args);
    RunResult refused = Here(args);
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_EQ(refused.output, "zkdisk: a.img: in use by another program\n");
    EXPECT_EQ(ReadHostFile(image), held);
  }
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  flopver.Send("DISK ONE\n");
  zktest::ProgramResult done = flopver.Finish();
  EXPECT_EQ(done.exitCode, 0) << done.out;
  ExpectClean(image);
  EXPECT_EQ(MtoolsRead(image, "ABC.TXT", dir_), "abc");

  // Once it has let go, the image is zkdisk's again.
  EXPECT_EQ(Here("put a.img tree").status, 0);
  EXPECT_EQ(Here("check a.img").status, 0);
}

// No write bit is a write-protected diskette, to root too: neither format
// nor put changes such an image.
TEST_F(ZkdiskLock, AnImageWithoutWriteBitsIsNotWritten) {
  fs::path image = dir_ / "a.img";
  fs::create_directories(dir_ / "tree");
  WriteHostFile(dir_ / "tree" / "ABC.TXT", "abc");
  ASSERT_EQ(Here("format a.img 720K --label KEEP").status, 0);
  ::chmod(image.c_str(), 0444);
  const std::string before = ReadHostFile(image);
  for (const char* args : {"format a.img 1.44M", "format a.img 720K --label OTHER", "put a.img tree"}) {
    SCOPED_TRACE(args);
    RunResult refused = Here(args);
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_EQ(refused.output, "zkdisk: a.img: cannot be written\n");
    EXPECT_EQ(ReadHostFile(image), before);
  }
  struct stat info {};
  ::stat(image.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
  EXPECT_EQ(Here("ls a.img").status, 0);

  // A new image is made as before, with the usual mode.
  ::umask(022);
  ASSERT_EQ(Here("format b.img 360K --label NEW").status, 0);
  ::stat((dir_ / "b.img").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ExpectClean(dir_ / "b.img");
}

}  // namespace
