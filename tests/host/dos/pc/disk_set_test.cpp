// Drives that hold a set of disks: the members read from their variables,
// and changing the disk in the DOS rules (refused while a file is open; the
// current directory, unfinished searches and the medium all change).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/dos/pc/virtual_pc.h"
#include "tests/support/judges/fat_tools.h"
#include "tests/support/environment_block.h"
#include "tests/support/virtual_pc.h"

namespace {

namespace fs = std::filesystem;
using namespace host::dos;

using zktest::Env;

// The entries stand out of order on purpose: disk 3 comes before disk 1, yet the further members
// come out as two, three. ZKMEDIA_DRIVE_A_FREE shares the prefix but must not be taken for a
// member. Index 0 is drive A:, index 1 is B:, which has no disks here.
TEST(DiskSetConfig, MembersFollowTheFirstInNumberOrder) {
  Env env({"ZKMEDIA_DRIVE_A_3=/d/three", "ZKMEDIA_DRIVE_A=/d/one", "ZKMEDIA_DRIVE_A_2=/d/two",
           "ZKMEDIA_DRIVE_A_FREE=100", "ZKMEDIA_DISK_PROMPTS=always"});
  VirtualPcConfig config;
  std::string error;
  ASSERT_TRUE(ParseVirtualPcConfig(env.envp(), &config, &error)) << error;
  EXPECT_EQ(config.driveRoots[0].value_or(""), "/d/one");
  EXPECT_EQ(config.moreMembers[0], (std::vector<std::string>{"/d/two", "/d/three"}));
  EXPECT_TRUE(config.moreMembers[1].empty());
  EXPECT_TRUE(config.diskPromptsAlways);
}

// Further disks are numbered from 2 to 99 without a leading zero and without gaps. The first disk
// carries no number, so _1 is refused, and so are _02 and _100. Each message opens with the
// variable at fault, and the prompt setting is compared with its case.
TEST(DiskSetConfig, GapsAndStrayMembersNameTheirVariable) {
  struct Case {
    std::vector<std::string> entries;
    const char* error;
  } cases[] = {
      {{"ZKMEDIA_DRIVE_A=/d/1", "ZKMEDIA_DRIVE_A_2=/d/2", "ZKMEDIA_DRIVE_A_4=/d/4"},
       "ZKMEDIA_DRIVE_A_4: a gap in the disks of drive A: (no ZKMEDIA_DRIVE_A_3)"},
      {{"ZKMEDIA_DRIVE_B_2=/d/2"}, "ZKMEDIA_DRIVE_B_2: a further disk of drive B: without its first"},
      {{"ZKMEDIA_DRIVE_A=/d/1", "ZKMEDIA_DRIVE_A_2="}, "ZKMEDIA_DRIVE_A_2: empty"},
      {{"ZKMEDIA_DRIVE_A=/d/1", "ZKMEDIA_DRIVE_A_1=/d/1"}, "ZKMEDIA_DRIVE_A_1: not a drive variable"},
      {{"ZKMEDIA_DRIVE_A=/d/1", "ZKMEDIA_DRIVE_A_02=/d/2"}, "ZKMEDIA_DRIVE_A_02: not a drive variable"},
      {{"ZKMEDIA_DRIVE_A=/d/1", "ZKMEDIA_DRIVE_A_100=/d/2"}, "ZKMEDIA_DRIVE_A_100: not a drive variable"},
      {{"ZKMEDIA_DISK_PROMPTS=Always"}, "ZKMEDIA_DISK_PROMPTS: \"Always\" is neither always nor auto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Env env(c.entries);
    VirtualPcConfig config;
    std::string error;
    EXPECT_FALSE(ParseVirtualPcConfig(env.envp(), &config, &error));
    // rfind from position 0 tests for a prefix, so a message may carry more text after the part
    // given in the table.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

// A: holds three disks: a directory, an image labelled DISK2 with a tag
// file, another directory.
class DiskChange : public ::testing::Test {
 protected:
  void SetUp() override {
    one_ = dir_.path() / "one";
    three_ = dir_.path() / "three";
    fs::create_directories(one_);
    fs::create_directories(three_);
    zktest::WriteWhole(one_ / "ONE.TXT", "one");
    zktest::WriteWhole(one_ / "A.TXT", "a");
    zktest::WriteWhole(one_ / "B.TXT", "b");
    fs::create_directories(one_ / "SUB");
    zktest::WriteWhole(three_ / "THREE.TXT", "three");
    image_ = fattest::MakeImage(dir_.path(), "disk2.img", 1440, "-n DISK2");
    zktest::WriteWhole(dir_.path() / "DISK2.TAG", "tag");
    // The tag file is copied into the image before CreateVirtualPcDos runs, so disk 2 is complete
    // when the drives are opened.
    fattest::MustRun("mcopy -i " + fattest::Quote(image_) + " " + fattest::Quote(dir_.path() / "DISK2.TAG") + " ::/");
    config_.driveRoots[0] = one_.string();
    // The disk number is the index in moreMembers plus 2: the image is disk 2 and three_ is disk
    // 3, with driveRoots as disk 1. B: gets no root at all, which gives the tests an invalid drive
    // to ask for.
    config_.moreMembers[0] = {image_.string(), three_.string()};
    config_.driveRoots[2] = (dir_.path() / "c").string();
    fs::create_directories(dir_.path() / "c");
    std::string error;
    dos_ = CreateVirtualPcDos(config_, &error);
    ASSERT_NE(dos_, nullptr) << error;
  }

  // Asks through DOS rather than the host's file system, so the answer depends on which disk is in
  // the drive.
  bool Exists(const char* path) {
    std::uint8_t attrib = 0;
    return dos_->GetAttributes(path, &attrib) == kDosOk;
  }

  // Members are destroyed in reverse order, so dos_ goes first, while dir_ and the paths beneath
  // it still exist. Keep dir_ ahead of it.
  zktest::TempDir dir_;
  fs::path one_, three_, image_;
  VirtualPcConfig config_;
  std::unique_ptr<Dos> dos_;
};

TEST_F(DiskChange, TheSetIsDescribedInAndOutOfTheDrive) {
  DiskSetState state;
  // Drives are counted from 0 but disks from 1: drive 0 starts with disk 1 of 3 in it. A drive
  // with a single root still counts as a set of one.
  ASSERT_EQ(dos_->GetDiskSet(0, &state), kDosOk);
  EXPECT_EQ(state.members, 3);
  EXPECT_EQ(state.inDrive, 1);
  EXPECT_TRUE(state.hostChooses);
  ASSERT_EQ(dos_->GetDiskSet(2, &state), kDosOk);
  EXPECT_EQ(state.members, 1);
  EXPECT_EQ(dos_->GetDiskSet(1, &state), kDosInvalidDrive);

  DiskMember member{};
  ASSERT_EQ(dos_->GetDiskMember(0, 2, &member), kDosOk);
  EXPECT_STREQ(member.name, "disk2.img");
  EXPECT_STREQ(member.label, "DISK2");
  ASSERT_EQ(dos_->GetDiskMember(0, 3, &member), kDosOk);
  EXPECT_STREQ(member.name, "three");
  EXPECT_STREQ(member.label, "");
  // Valid members of A: run from 1 to 3, so both 0 and 4 are refused.
  EXPECT_EQ(dos_->GetDiskMember(0, 4, &member), kDosInvalidFunction);
  EXPECT_EQ(dos_->GetDiskMember(0, 0, &member), kDosInvalidFunction);

  // Disks 2 and 3 are searched while disk 1 stays in the drive, so looking for a tag needs no
  // change of disk. The name matches in either case.
  EXPECT_EQ(dos_->FindOnDiskMember(0, 2, "disk2.tag"), kDosOk);
  EXPECT_EQ(dos_->FindOnDiskMember(0, 1, "DISK2.TAG"), kDosFileNotFound);
  EXPECT_EQ(dos_->FindOnDiskMember(0, 1, "ONE.TXT"), kDosOk);
  EXPECT_EQ(dos_->FindOnDiskMember(0, 1, "SUB"), kDosFileNotFound);  // a directory is no tag
  EXPECT_EQ(dos_->FindOnDiskMember(0, 3, "THREE.TXT"), kDosOk);
}

TEST_F(DiskChange, RefusedWhileAFileOnTheDriveIsOpen) {
  int handle = -1;
  ASSERT_EQ(dos_->Open("A:\\ONE.TXT", kOpenRead, &handle), kDosOk);
  int onC = -1;
  ASSERT_EQ(dos_->Create("C:\\X.TXT", 0, &onC), kDosOk);
  // The file on C: stays open through both attempts, so only the handle on A: can explain the
  // first refusal.
  EXPECT_EQ(dos_->ChangeDisk(0, 2), kDosAccessDenied);
  EXPECT_TRUE(Exists("A:\\ONE.TXT"));  // still disk 1
  ASSERT_EQ(dos_->Close(handle), kDosOk);
  EXPECT_EQ(dos_->ChangeDisk(0, 2), kDosOk);  // a file open on another drive does not matter
  EXPECT_TRUE(Exists("A:\\DISK2.TAG"));
  EXPECT_FALSE(Exists("A:\\ONE.TXT"));
  dos_->Close(onC);
}

TEST_F(DiskChange, TheNewDiskStartsAtItsRootWithNoSearchOfTheOldOneLeft) {
  ASSERT_EQ(dos_->ChangeDirectory("A:\\SUB"), kDosOk);
  FindData onA{};
  // Disk 1 holds three matching files and C: two, so each search has entries left after its first.
  // The kDosNoMoreFiles below therefore comes from the change of disk and not from a list run to
  // its end. Disk 3 has a matching THREE.TXT too, which a search carried over to the new disk
  // might return.
  ASSERT_EQ(dos_->FindFirst("A:\\*.TXT", 0, &onA), kDosOk);
  FindData onC{};
  zktest::WriteWhole(dir_.path() / "c" / "P.TXT", "p");
  zktest::WriteWhole(dir_.path() / "c" / "Q.TXT", "q");
  ASSERT_EQ(dos_->FindFirst("C:\\*.TXT", 0, &onC), kDosOk);

  ASSERT_EQ(dos_->ChangeDisk(0, 3), kDosOk);
  char cwd[80];
  ASSERT_EQ(dos_->GetCurrentDirectory(0, cwd, sizeof cwd), kDosOk);
  EXPECT_STREQ(cwd, "");
  EXPECT_EQ(dos_->FindNext(&onA), kDosNoMoreFiles);  // disk 1's listing is gone
  EXPECT_EQ(dos_->FindNext(&onC), kDosOk);          // C:'s search goes on
  // No backslash after the colon: the name is resolved from the current directory, which shows
  // that it really is the root and no longer SUB.
  EXPECT_TRUE(Exists("A:THREE.TXT"));
  DiskSetState state;
  ASSERT_EQ(dos_->GetDiskSet(0, &state), kDosOk);
  EXPECT_EQ(state.inDrive, 3);

  // A file made on the directory disk is there when that disk comes back.
  int handle = -1;
  ASSERT_EQ(dos_->Create("A:\\NEW.TXT", 0, &handle), kDosOk);
  ASSERT_EQ(dos_->Close(handle), kDosOk);
  ASSERT_EQ(dos_->ChangeDisk(0, 1), kDosOk);
  EXPECT_FALSE(Exists("A:\\NEW.TXT"));
  ASSERT_EQ(dos_->ChangeDisk(0, 3), kDosOk);
  EXPECT_TRUE(Exists("A:\\NEW.TXT"));
}

// dos_ is still alive when the image is read, so the data cannot wait for its destruction: Close
// and the change to disk 1 must have brought everything into the image file.
TEST_F(DiskChange, WhatIsWrittenToAnImageIsOnItOnceTakenOut) {
  ASSERT_EQ(dos_->ChangeDisk(0, 2), kDosOk);
  int handle = -1;
  ASSERT_EQ(dos_->Create("A:\\W.TXT", 0, &handle), kDosOk);
  std::uint32_t done = 0;
  ASSERT_EQ(dos_->Write(handle, "written", 7, &done), kDosOk);
  ASSERT_EQ(dos_->Close(handle), kDosOk);
  ASSERT_EQ(dos_->ChangeDisk(0, 1), kDosOk);
  // The program still runs; mtools reads the image as it stands.
  EXPECT_EQ(fattest::MtoolsRead(image_, "W.TXT", dir_.path()), "written");
  fattest::ExpectClean(image_);
}

TEST(DiskSetOpening, AMissingMemberIsAnErrorOnlyInASet) {
  zktest::TempDir dir;
  VirtualPcConfig config;
  config.driveRoots[0] = (dir.path() / "none").string();
  config.driveRoots[2] = dir.path().string();
  std::string error;
  // A single root that does not exist still gives a working Dos; the drive is there but answers
  // kDosNotReady.
  std::unique_ptr<Dos> alone = CreateVirtualPcDos(config, &error);
  ASSERT_NE(alone, nullptr) << error;  // a drive without its diskette
  DriveInfo info{};
  EXPECT_EQ(alone->GetDriveInfo(0, &info), kDosNotReady);

  // One further member turns A: into a set, and the same missing root now makes creation fail,
  // named by the variable without a number.
  config.moreMembers[0] = {dir.path().string()};
  EXPECT_EQ(CreateVirtualPcDos(config, &error), nullptr);
  EXPECT_EQ(error.rfind("ZKMEDIA_DRIVE_A: ", 0), 0u) << error;
  config.driveRoots[0] = dir.path().string();
  // Here the first two disks exist and the missing one is at index 1 of moreMembers, hence the _3
  // in the message.
  config.moreMembers[0] = {dir.path().string(), (dir.path() / "none").string()};
  EXPECT_EQ(CreateVirtualPcDos(config, &error), nullptr);
  EXPECT_EQ(error.rfind("ZKMEDIA_DRIVE_A_3: ", 0), 0u) << error;
}

}  // namespace
