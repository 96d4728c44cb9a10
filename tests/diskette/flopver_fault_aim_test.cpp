// A fault plan's @name aims at one DOS file whatever kind of drive holds
// it: the same diskette as a host directory, a FAT image and a CD image,
// its check file recorded once, and the first read of README.TXT failed on
// each. Every one reports that file unreadable the same way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/judges/fat_tools.h"
#include "tests/support/judges/iso_images.h"
#include "tests/support/virtual_pc.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = std::string(ZK_BINARY_DIR) + "/bin/";

class FlopverFaultAim : public ::testing::Test {
 protected:
  zktest::ChildResult Flopver(const fs::path& driveA, const std::string& faults, const std::string& input = "") {
    std::vector<std::string> env{"ZKMEDIA_DRIVE_A=" + driveA.string(), "ZKMEDIA_DRIVE_C=" + other_.path().string()};
    if (!faults.empty()) env.push_back("ZKMEDIA_FAULTS=" + faults);
    return zktest::RunChild({.argv = {"flopver", "a:", "-q"}, .program = kBin + "flopver", .env = env, .input = input});
  }
  zktest::TempDir dir_;
  zktest::TempDir other_;
};

TEST_F(FlopverFaultAim, ReadFaultAtNameStrikesTheSameFileOnEveryKindOfDrive) {
  const fs::path tree = dir_.path() / "disk";
  zktest::WriteWhole(tree / "LICENSE.TXT", "license\n");
  zktest::WriteWhole(tree / "README.TXT", "read me\n");
  zktest::WriteWhole(tree / "SETUP.EXE", std::string(300000, 'x'));
  ASSERT_EQ(Flopver(tree, "", "DISK 1\n").exitCode, 0);

  const fs::path fat = dir_.path() / "disk.img";
  const fs::path cd = dir_.path() / "disk.iso";
  fattest::RunResult made = fattest::Shell(fattest::Quote(kBin + "zkdisk") + " format " + fattest::Quote(fat) +
                                           " 1.44M && " + fattest::Quote(kBin + "zkdisk") + " put " +
                                           fattest::Quote(fat) + " " + fattest::Quote(tree));
  ASSERT_EQ(made.status, 0) << made.output;
  isotest::MakeIso("genisoimage", "", tree, cd);

  const zktest::ChildResult onHost = Flopver(tree, "read=1@README");
  EXPECT_NE(onHost.out.find("FILE: README.TXT   - Calculating CRC-32 and MD5  could not be read\n"),
            std::string::npos)
      << onHost.out;
  EXPECT_NE(onHost.out.find("File could not be read."), std::string::npos) << onHost.out;
  EXPECT_EQ(onHost.exitCode, 13);
  for (const fs::path& image : {fat, cd}) {
    SCOPED_TRACE(image.filename().string());
    const zktest::ChildResult r = Flopver(image, "read=1@README");
    EXPECT_EQ(r.out, onHost.out);
    EXPECT_EQ(r.exitCode, 13);
  }
}

}  // namespace
