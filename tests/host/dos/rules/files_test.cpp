// File handles, names, attributes and current directories on the virtual PC.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <csignal>
#include <filesystem>

#include "host/dos/dos.h"
#include "tests/support/find_helpers.h"
#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

using namespace host::dos;
namespace fs = std::filesystem;

// Exercises the DOS calls for files, directories, drives and the environment against a virtual PC
// of each test's own. Host files are laid out through pc_, the calls go through dos(), and results
// are checked by return code and often again on the host side. Changes to drives, caps or
// environment are followed by pc_.Boot() before the test relies on them.
class Files : public ::testing::Test {
 protected:
  // Asked of pc_ at each use rather than kept, so calls after a Boot() go to the services pc_
  // holds then.
  Dos& dos() { return pc_.dos(); }
  VirtualPc pc_;
};

TEST_F(Files, CreateWriteSeekReadRoundTrip) {
  int h = 0;
  ASSERT_EQ(dos().Create("c:\\new.txt", 0, &h), kDosOk);
  // DOS keeps handles 0 to 4 for the standard devices, so a file's handle starts at 5.
  EXPECT_GE(h, 5);
  std::uint32_t done = 0;
  ASSERT_EQ(dos().Write(h, "hello world", 11, &done), kDosOk);
  EXPECT_EQ(done, 11u);
  std::int32_t pos = -1;
  ASSERT_EQ(dos().Seek(h, -5, kSeekEnd, &pos), kDosOk);
  // Five back from the end of 11 bytes is 6, where "world" starts.
  EXPECT_EQ(pos, 6);
  char buf[16] = {};
  // The buffer takes 16 bytes but only 5 are left: a read cut short by the end of the file
  // succeeds and reports the count.
  ASSERT_EQ(dos().Read(h, buf, sizeof buf, &done), kDosOk);
  EXPECT_EQ(std::string(buf, done), "world");
  ASSERT_EQ(dos().Seek(h, -3, kSeekCur, &pos), kDosOk);
  // The read left the position at 11, and three back is 8.
  EXPECT_EQ(pos, 8);
  // From 8, nine back would be -1.
  EXPECT_EQ(dos().Seek(h, -9, kSeekCur, &pos), kDosInvalidFunction);  // before the start
  // 7 is none of the seek origins.
  EXPECT_EQ(dos().Seek(h, 0, 7, &pos), kDosInvalidFunction);
  std::int32_t length = 0;
  ASSERT_EQ(dos().FileLength(h, &length), kDosOk);
  EXPECT_EQ(length, 11);
  ASSERT_EQ(dos().Close(h), kDosOk);
  // A closed handle must be refused from then on, by a second close as well as by a read.
  EXPECT_EQ(dos().Close(h), kDosInvalidHandle);
  EXPECT_EQ(dos().Read(h, buf, 1, &done), kDosInvalidHandle);

  // Stored upper case, as DOS keeps names; found again in any case.
  EXPECT_TRUE(fs::exists(pc_.Root('C') / "NEW.TXT"));
  EXPECT_EQ(ReadDos(dos(), "C:\\New.Txt"), "hello world");

  // Create empties an existing file.
  ASSERT_EQ(dos().Create("C:\\NEW.TXT", 0, &h), kDosOk);
  ASSERT_EQ(dos().FileLength(h, &length), kDosOk);
  EXPECT_EQ(length, 0);
  dos().Close(h);
}

TEST_F(Files, HostNamesAreMatchedWithoutRegardToCase) {
  pc_.WriteFile('C', "Docs/ReadMe.Txt", "mixed");
  EXPECT_EQ(ReadDos(dos(), "C:\\DOCS\\README.TXT"), "mixed");
  EXPECT_EQ(ReadDos(dos(), "c:/docs/readme.txt"), "mixed");
  // DOS cuts long names to 8.3 before looking them up.
  pc_.WriteFile('C', "LONGFILE.TXT", "cut");
  // The name is cut to eight characters and the extension to three, giving LONGFILE.TXT.
  EXPECT_EQ(ReadDos(dos(), "C:\\LONGFILENAME.TXTX"), "cut");
}

// The refusals of every kind of drive are the drive-kind contract's; these
// are the paths no drive is asked about.
TEST_F(Files, NullAndOverLongPathsAreRefusedByEveryCall) {
  int h = 0;
  pc_.WriteFile('C', "DIR/FILE.TXT", "x");
  // Null and over-long paths are refused by every call that takes a path.
  std::string tooLong = "C:\\" + std::string(300, 'A');
  for (const char* bad : {static_cast<const char*>(nullptr), tooLong.c_str()}) {
    std::uint8_t attrib = 0;
    FindData data{};
    EXPECT_NE(dos().Open(bad, kOpenRead, &h), kDosOk);
    EXPECT_NE(dos().Create(bad, 0, &h), kDosOk);
    EXPECT_NE(dos().Delete(bad), kDosOk);
    EXPECT_NE(dos().Rename(bad, "C:\\X"), kDosOk);
    // The source exists, so only the bad destination can be the reason for the refusal.
    EXPECT_NE(dos().Rename("C:\\DIR\\FILE.TXT", bad), kDosOk);
    EXPECT_NE(dos().MakeDirectory(bad), kDosOk);
    EXPECT_NE(dos().RemoveDirectory(bad), kDosOk);
    EXPECT_NE(dos().GetAttributes(bad, &attrib), kDosOk);
    EXPECT_NE(dos().SetAttributes(bad, 0), kDosOk);
    EXPECT_NE(dos().ChangeDirectory(bad), kDosOk);
    EXPECT_NE(dos().FindFirst(bad, 0, &data), kDosOk);
  }
  // None of the refused calls may have moved or removed the real file.
  EXPECT_TRUE(std::filesystem::exists(pc_.Root('C') / "DIR" / "FILE.TXT"));
}

TEST_F(Files, NoRoomLeftIsAShortWriteNotAnError) {
  // A file size limit stands in for a full disk: the write stops short the
  // same way.
  int h = 0;
  ASSERT_EQ(dos().Create("C:\\FULL.BIN", 0, &h), kDosOk);
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing at the size limit raises SIGXFSZ, which would end the process by default; ignored, it
  // lets the write fail normally.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit goes down, since an ordinary process could not raise a lowered hard limit
  // again.
  small.rlim_cur = 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::uint32_t first = 0;
  // Starts at 99 so that the 0 expected below must have been stored by the call.
  std::uint32_t second = 99;
  // The results are kept and checked only after the limit and the handler are back, so that a
  // failing check cannot leave the test with the limit in force.
  int rc1 = dos().Write(h, "0123456789abcdefghij", 20, &first);
  int rc2 = dos().Write(h, "x", 1, &second);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(rc1, kDosOk);
  // Of 20 bytes, the 10 up to the limit are written; the second write starts at the limit and gets
  // none, still without an error.
  EXPECT_EQ(first, 10u);
  EXPECT_EQ(rc2, kDosOk);
  EXPECT_EQ(second, 0u);
  dos().Close(h);
  EXPECT_EQ(pc_.ReadFile('C', "FULL.BIN"), "0123456789");
}

TEST_F(Files, TooManyOpenFiles) {
  pc_.WriteFile('C', "F.TXT", "x");
  std::vector<int> handles;
  int h = 0;
  // Opens one file until refused. The bound of 1000 only ends the loop if no refusal comes, and
  // then rc is still kDosOk and the check fails.
  int rc = kDosOk;
  while ((rc = dos().Open("C:\\F.TXT", kOpenRead, &h)) == kDosOk && handles.size() < 1000) handles.push_back(h);
  EXPECT_EQ(rc, kDosTooManyOpenFiles);
  EXPECT_GT(handles.size(), 15u);
  for (int handle : handles) EXPECT_EQ(dos().Close(handle), kDosOk);
  // Closing must free the places, or this open would be refused too.
  EXPECT_EQ(dos().Open("C:\\F.TXT", kOpenRead, &h), kDosOk);
  dos().Close(h);
}

TEST_F(Files, ErrnoValuesOfTheRunTimeLibrary) {
  // Several DOS errors share one errno: a missing file and a missing path both give 2, while
  // access denied, write protect and not ready all give 13.
  struct Case {
    int dos;
    int err;
  } cases[] = {{kDosFileNotFound, 2}, {kDosPathNotFound, 2}, {kDosTooManyOpenFiles, 24}, {kDosAccessDenied, 13},
               {kDosInvalidHandle, 9}, {kDosWriteProtect, 13}, {kDosNotReady, 13}, {kDosDiskFull, 28},
               {kDosFileExists, 17}, {kDosInvalidFunction, 22}};
  for (const Case& c : cases) EXPECT_EQ(DosErrorToErrno(c.dos), c.err) << c.dos;
}

TEST_F(Files, ReadOnlyFilesRefuseWritingAndDeletion) {
  pc_.WriteFile('C', "RO.TXT", "keep");
  ASSERT_EQ(dos().SetAttributes("C:\\RO.TXT", kAttrReadOnly), kDosOk);
  std::uint8_t attrib = 0;
  ASSERT_EQ(dos().GetAttributes("C:\\RO.TXT", &attrib), kDosOk);
  EXPECT_EQ(attrib, kAttrReadOnly);
  int h = 0;
  EXPECT_EQ(dos().Open("C:\\RO.TXT", kOpenReadWrite, &h), kDosAccessDenied);
  // Create empties an existing file, so it must be refused before it touches this one; the read
  // below shows the text intact.
  EXPECT_EQ(dos().Create("C:\\RO.TXT", 0, &h), kDosAccessDenied);
  EXPECT_EQ(dos().Delete("C:\\RO.TXT"), kDosAccessDenied);
  EXPECT_EQ(ReadDos(dos(), "C:\\RO.TXT"), "keep");
  // Attributes 0 make it the owner's to write again.
  ASSERT_EQ(dos().SetAttributes("C:\\RO.TXT", 0), kDosOk);
  struct stat st;
  ASSERT_EQ(::stat((pc_.Root('C') / "RO.TXT").c_str(), &st), 0);
  // The read-only attribute goes with the host's owner write bit, so clearing it must bring that
  // bit back.
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  EXPECT_EQ(dos().Delete("C:\\RO.TXT"), kDosOk);
  EXPECT_EQ(dos().Delete("C:\\RO.TXT"), kDosFileNotFound);
}

TEST_F(Files, AttributeMapping) {
  pc_.WriteFile('C', "PLAIN.TXT", "");
  pc_.WriteFile('C', ".hidden", "");
  fs::create_directory(pc_.Root('C') / "SUB");
  // The dot file is reached through its alias.
  const std::string dotAlias = "C:\\HID~50K0";
  struct Case {
    std::string path;
    std::uint8_t attrib;
  } cases[] = {{"C:\\PLAIN.TXT", 0}, {dotAlias, kAttrHidden}, {"C:\\SUB", kAttrDirectory}, {"C:\\", kAttrDirectory}};
  for (const Case& c : cases) {
    // Starts with all bits set, so an expected 0 has to come from the call.
    std::uint8_t attrib = 0xFF;
    ASSERT_EQ(dos().GetAttributes(c.path.c_str(), &attrib), kDosOk) << c.path;
    EXPECT_EQ(attrib, c.attrib) << c.path;
  }

  // Hidden, system and archive are kept in the extended attribute where the
  // file system has one.
  int rc = dos().SetAttributes("C:\\PLAIN.TXT", kAttrHidden | kAttrSystem | kAttrArchive);
  if (rc == kDosAccessDenied) GTEST_SKIP() << "no user extended attributes here";
  ASSERT_EQ(rc, kDosOk);
  std::uint8_t attrib = 0;
  ASSERT_EQ(dos().GetAttributes("C:\\PLAIN.TXT", &attrib), kDosOk);
  EXPECT_EQ(attrib, kAttrHidden | kAttrSystem | kAttrArchive);
  // A search with attributes 0 passes over hidden and system files; the next one asks for both and
  // finds it.
  EXPECT_EQ(Names(FindAll(dos(), "C:\\PLAIN.*", 0)).size(), 0u);
  EXPECT_EQ(Names(FindAll(dos(), "C:\\PLAIN.*", kAttrHidden | kAttrSystem)).size(), 1u);
  ASSERT_EQ(dos().SetAttributes("C:\\PLAIN.TXT", 0), kDosOk);
  ASSERT_EQ(dos().GetAttributes("C:\\PLAIN.TXT", &attrib), kDosOk);
  EXPECT_EQ(attrib, 0);
  char value[16];
  // With attributes 0 the extended attribute is removed rather than stored as zero, so reading it
  // fails.
  EXPECT_LT(::getxattr((pc_.Root('C') / "PLAIN.TXT").c_str(), "user.DOSATTRIB", value, sizeof value), 0);
}

TEST_F(Files, NamesRenameDirectories) {
  ASSERT_EQ(dos().MakeDirectory("C:\\work"), kDosOk);
  EXPECT_TRUE(fs::is_directory(pc_.Root('C') / "WORK"));
  // WORK was made from "work" above, and a name already taken gives access denied.
  EXPECT_EQ(dos().MakeDirectory("C:\\WORK"), kDosAccessDenied);
  EXPECT_EQ(dos().MakeDirectory("C:\\NONE\\SUB"), kDosPathNotFound);
  pc_.WriteFile('C', "WORK/A.TXT", "a");
  pc_.WriteFile('C', "B.TXT", "b");

  EXPECT_EQ(dos().Rename("C:\\WORK\\A.TXT", "C:\\B.TXT"), kDosAccessDenied);  // never replaces
  EXPECT_EQ(dos().Rename("C:\\WORK\\A.TXT", "C:\\c.txt"), kDosOk);
  EXPECT_EQ(pc_.ReadFile('C', "C.TXT"), "a");
  EXPECT_EQ(dos().Rename("C:\\MISSING", "C:\\X"), kDosFileNotFound);
  pc_.AddDrive('D');
  pc_.Boot();
  // A rename stays within one drive, even where both drives are directories of the same host.
  EXPECT_EQ(dos().Rename("C:\\C.TXT", "D:\\C.TXT"), kDosNotSameDevice);

  // A file is no directory to remove, and the answer is path not found rather than access denied.
  EXPECT_EQ(dos().RemoveDirectory("C:\\B.TXT"), kDosPathNotFound);
  pc_.WriteFile('C', "WORK/KEEP", "");
  EXPECT_EQ(dos().RemoveDirectory("C:\\WORK"), kDosAccessDenied);  // not empty
  ASSERT_EQ(dos().Delete("C:\\WORK\\KEEP"), kDosOk);
  ASSERT_EQ(dos().ChangeDirectory("C:\\WORK"), kDosOk);
  // KEEP was deleted first, so being the current directory is the only reason left to refuse.
  EXPECT_EQ(dos().RemoveDirectory("C:\\WORK"), kDosCurrentDirectory);
  ASSERT_EQ(dos().ChangeDirectory("\\"), kDosOk);
  EXPECT_EQ(dos().RemoveDirectory("C:\\WORK"), kDosOk);
  EXPECT_FALSE(fs::exists(pc_.Root('C') / "WORK"));
}

TEST_F(Files, CurrentDriveAndDirectories) {
  pc_.AddDrive('D');
  pc_.WriteFile('D', "TOOLS/BIN/T.EXE", "t");
  pc_.WriteFile('C', "T.EXE", "c");
  pc_.Boot();
  EXPECT_EQ(dos().CurrentDrive(), 2);
  ASSERT_EQ(dos().ChangeDirectory("D:\\TOOLS"), kDosOk);
  EXPECT_EQ(dos().CurrentDrive(), 2);  // another drive's directory changes, not the current drive
  // Without a backslash after the colon the path starts at D's own current directory: TOOLS plus
  // BIN\T.EXE.
  EXPECT_EQ(ReadDos(dos(), "D:BIN\\T.EXE"), "t");
  EXPECT_EQ(ReadDos(dos(), "T.EXE"), "c");
  ASSERT_EQ(dos().SetCurrentDrive(3), kDosOk);
  // With D current, a path without a drive letter starts in D:\TOOLS.
  EXPECT_EQ(ReadDos(dos(), "BIN\\T.EXE"), "t");
  ASSERT_EQ(dos().ChangeDirectory("bin"), kDosOk);
  char cwd[65];
  ASSERT_EQ(dos().GetCurrentDirectory(3, cwd, sizeof cwd), kDosOk);
  EXPECT_STREQ(cwd, "TOOLS\\BIN");
  // "TOOLS\BIN" needs 10 bytes with its terminator, so 5 are too few.
  EXPECT_EQ(dos().GetCurrentDirectory(3, cwd, 5), kDosGeneralFailure);
  EXPECT_EQ(dos().GetCurrentDirectory(5, cwd, sizeof cwd), kDosInvalidDrive);
  EXPECT_EQ(dos().SetCurrentDrive(5), kDosInvalidDrive);
  EXPECT_EQ(dos().ChangeDirectory("D:\\NONE"), kDosPathNotFound);
  EXPECT_EQ(dos().ChangeDirectory("D:\\TOOLS\\BIN\\T.EXE"), kDosPathNotFound);
}

TEST_F(Files, DriveReadinessAndFreeSpace) {
  DriveInfo info{};
  ASSERT_EQ(dos().GetDriveInfo(2, &info), kDosOk);
  EXPECT_GT(info.bytesPerCluster, 0u);
  EXPECT_GT(info.totalBytes, 0u);
  pc_.SetFreeCap('C', 1000);
  // The mapped directory does not exist. Drive A is then known but not ready, unlike B, which was
  // never mapped and is invalid.
  pc_.MapDrive('A', pc_.Root('C') / "no-diskette");
  pc_.Boot();
  ASSERT_EQ(dos().GetDriveInfo(2, &info), kDosOk);
  // The cap is reported exactly, not rounded to whole clusters.
  EXPECT_EQ(info.freeBytes, 1000u);
  EXPECT_EQ(dos().GetDriveInfo(0, &info), kDosNotReady);
  EXPECT_EQ(dos().GetDriveInfo(1, &info), kDosInvalidDrive);
}

TEST_F(Files, FileTimesRoundTrip) {
  int h = 0;
  ASSERT_EQ(dos().Create("C:\\T.TXT", 0, &h), kDosOk);
  // 1994-06-15 13:45:30
  std::uint16_t time = (13 << 11) | (45 << 5) | 15;
  // Years count from 1980 in the top bits, then four bits of month and five of day: 14, 6 and 15
  // make 7375. Seconds are kept in twos, so the 15 above means 30, and an even second survives the
  // round trip.
  std::uint16_t date = ((1994 - 1980) << 9) | (6 << 5) | 15;
  ASSERT_EQ(dos().SetFileTime(h, time, date), kDosOk);
  std::uint16_t t = 0, d = 0;
  ASSERT_EQ(dos().GetFileTime(h, &t, &d), kDosOk);
  EXPECT_EQ(t, time);
  EXPECT_EQ(d, date);
  // 13 still fits the four month bits, so only a check of the range can refuse it.
  EXPECT_EQ(dos().SetFileTime(h, time, (14 << 9) | (13 << 5) | 1), kDosInvalidFunction);  // month 13
  dos().Close(h);
}

TEST_F(Files, EnvironmentIsTheConfiguredOneOnly) {
  pc_.SetEnvironment("PATH", "C:\\DOS");
  pc_.Boot();
  EXPECT_STREQ(dos().GetEnvironment("PATH"), "C:\\DOS");
  // Variable names are found in any case.
  EXPECT_STREQ(dos().GetEnvironment("path"), "C:\\DOS");
  // HOME was not configured, so the answer is null whatever the host's own environment holds.
  EXPECT_EQ(dos().GetEnvironment("HOME"), nullptr);
}

}  // namespace
}  // namespace zktest
