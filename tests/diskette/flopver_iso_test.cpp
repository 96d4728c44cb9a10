// flopver over CD images, as the README's recipe runs it: a check file
// recorded on a host directory verifies the ISO genisoimage made from that
// directory; a creation run on a CD cannot write its check file; a damaged
// CD stops the program before it starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/iso_judges.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace isotest;

const std::string kBinary = std::string(ZK_BINARY_DIR) + "/bin/flopver";
const std::string kBanner =
    "flopver -- FlopVerify    CRC-32/MD5 disk duplication checker     Version 92.0505\n\n";

std::string Compared(const std::string& name) {
  std::string heading = "FILE: " + name;
  heading.resize(19, ' ');
  return heading + "- Calculating CRC-32 and MD5 - OK!\n";
}

class FlopverCd : public ::testing::Test {
 protected:
  zktest::ProgramResult Run(const fs::path& driveA, const std::string& input = "") {
    std::vector<std::string> env{"ZKMEDIA_DRIVE_A=" + driveA.string(), "ZKMEDIA_DRIVE_C=" + other_.path().string()};
    return zktest::RunProgram(kBinary, kBinary, {"a:", "-q"}, env, input);
  }
  fs::path Tree() const { return dir_.path() / "disk"; }
  fs::path Image() const { return dir_.path() / "disk.iso"; }
  zktest::TempDir dir_;
  zktest::TempDir other_;
};

TEST_F(FlopverCd, CheckFileRecordedOnTheHostVerifiesTheCd) {
  PutFile(Tree() / "README.TXT", "read me\n");
  PutFile(Tree() / "SETUP.EXE", std::string(300000, 'x'));
  PutFile(Tree() / "LICENSE", "license\n");
  PutFile(Tree() / "SUB" / "IGNORED.TXT", "subdirectories are not checked");
  zktest::ProgramResult r = Run(Tree(), "NOVX CD\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  MakeIso("genisoimage", "-V NOVX", Tree(), Image());

  r = Run(Image());
  EXPECT_EQ(r.out, kBanner + "Comparing files on drive a: with DISKFILE.CHK\n" + Compared("LICENSE.") +
                       Compared("README.TXT") + Compared("SETUP.EXE") +
                       "\nDiskette should be labeled: \"NOVX CD\"\n\nDone!\n");
  EXPECT_EQ(r.exitCode, 0);

  // The same CD, a file changed on it: the comparison finds it.
  PutFile(Tree() / "README.TXT", "read me!\n");
  MakeIso("genisoimage", "-V NOVX", Tree(), Image());
  r = Run(Image());
  EXPECT_NE(r.out.find("File Length: 00000009 does not match"), std::string::npos) << r.out;
  EXPECT_EQ(r.exitCode, 5);
}

TEST_F(FlopverCd, CreationRunOnACdIsWriteProtected) {
  PutFile(Tree() / "README.TXT", "read me\n");
  MakeIso("genisoimage", "", Tree(), Image());
  zktest::ProgramResult r = Run(Image(), "LABEL\n");
  EXPECT_EQ(r.out, kBanner +
                       "\nCheck file a:\\DISKFILE.CHK could not be created: access denied (is the diskette "
                       "write-protected?).\n");
  EXPECT_EQ(r.exitCode, 11);
}

TEST_F(FlopverCd, DamagedCdStopsBeforeTheProgramRuns) {
  PutFile(Tree() / "README.TXT", "read me\n");
  MakeIso("genisoimage", "", Tree(), Image());
  std::string bytes = ReadBytes(Image());
  bytes[kRootRecord] = 0;
  WriteBytes(Image(), bytes);
  zktest::ProgramResult r = Run(Image());
  EXPECT_EQ(r.err, "zkmedia: ZKMEDIA_DRIVE_A: " + Image().string() +
                       ": a damaged CD image (ISO 9660): bad root directory record\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exitCode, 125);
}

}  // namespace
