// No DOS path reaches a host file outside its drive; links behave as their
// targets only when those are regular files inside the drive.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>

#include "host/dos/calls/host_calls.h"
#include "tests/support/find_helpers.h"
#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

using namespace host::dos;
namespace fs = std::filesystem;

class Confinement : public ::testing::Test {
 protected:
  Confinement() {
    // The drive is one directory of a tree that also holds a secret beside it.
    drive_ = outside_.path() / "drive";
    fs::create_directories(drive_ / "sub");
    WriteHost(outside_.path() / "SECRET.TXT", "secret");
    WriteHost(drive_ / "INSIDE.TXT", "inside");
    pc_.MapDrive('D', drive_);
    pc_.Boot();
  }
  static void WriteHost(const fs::path& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text, f);
    std::fclose(f);
  }
  Dos& dos() { return pc_.dos(); }

  VirtualPc pc_;
  TempDir outside_;
  fs::path drive_;
};

TEST_F(Confinement, DotDotAtTheRootStaysAtTheRoot) {
  for (const char* path : {"D:\\..\\SECRET.TXT", "D:..\\..\\SECRET.TXT", "D:/sub/../../SECRET.TXT",
                           "D:\\SUB\\..\\..\\..\\SECRET.TXT"}) {
    EXPECT_EQ(ReadDos(dos(), path), "<error 2>") << path;
  }
  EXPECT_EQ(ReadDos(dos(), "D:\\..\\..\\INSIDE.TXT"), "inside");
  ASSERT_EQ(dos().ChangeDirectory("D:\\SUB"), kDosOk);
  ASSERT_EQ(dos().ChangeDirectory("D:..\\..\\.."), kDosOk);
  char cwd[65];
  ASSERT_EQ(dos().GetCurrentDirectory(3, cwd, sizeof cwd), kDosOk);
  EXPECT_STREQ(cwd, "");
}

TEST_F(Confinement, LinksOutOrToDirectoriesAreOtherEntries) {
  fs::create_symlink("/", drive_ / "ROOTLINK");
  fs::create_symlink(outside_.path() / "SECRET.TXT", drive_ / "OUT.TXT");
  fs::create_symlink("../SECRET.TXT", drive_ / "UP.TXT");
  fs::create_symlink("sub", drive_ / "SUBLINK");
  fs::create_symlink("INSIDE.TXT", drive_ / "IN.TXT");
  fs::create_symlink("NOWHERE", drive_ / "DANGLE.TXT");
  WriteHost(drive_ / "sub" / "DEEP.TXT", "deep");

  // None of the other links opens, lists as ordinary, or leads anywhere.
  for (const char* path : {"D:\\OUT.TXT", "D:\\UP.TXT", "D:\\ROOTLINK", "D:\\DANGLE.TXT", "D:\\SUBLINK"}) {
    EXPECT_EQ(ReadDos(dos(), path), "<error 5>") << path;
    std::uint8_t attrib = 0;
    ASSERT_EQ(dos().GetAttributes(path, &attrib), kDosOk) << path;
    EXPECT_EQ(attrib, kAttrSystem) << path;
  }
  for (const char* path : {"D:\\ROOTLINK\\ETC\\PASSWD", "D:\\SUBLINK\\DEEP.TXT"}) {
    EXPECT_EQ(ReadDos(dos(), path), "<error 3>") << path;
  }
  EXPECT_EQ(dos().ChangeDirectory("D:\\SUBLINK"), kDosPathNotFound);
  int error = 0;
  EXPECT_EQ(FindAll(dos(), "D:\\SUBLINK\\*.*", 0x16, &error).size(), 0u);
  EXPECT_EQ(error, kDosPathNotFound);

  // The link to a file inside the drive is that file.
  EXPECT_EQ(ReadDos(dos(), "D:\\IN.TXT"), "inside");
  std::vector<Found> plain = FindAll(dos(), "D:\\*.*", 0);
  EXPECT_EQ(Names(plain), (std::vector<std::string>{"IN.TXT", "INSIDE.TXT"}));
  EXPECT_EQ(plain[0].size, 6u);

  // Deleting links removes the links, never their targets; writing
  // attributes never goes through a link.
  EXPECT_EQ(dos().SetAttributes("D:\\OUT.TXT", kAttrReadOnly), kDosAccessDenied);
  for (const char* path : {"D:\\OUT.TXT", "D:\\UP.TXT", "D:\\ROOTLINK", "D:\\SUBLINK", "D:\\IN.TXT"}) {
    EXPECT_EQ(dos().Delete(path), kDosOk) << path;
  }
  EXPECT_TRUE(fs::exists(outside_.path() / "SECRET.TXT"));
  EXPECT_TRUE(fs::exists(drive_ / "sub" / "DEEP.TXT"));
  EXPECT_TRUE(fs::exists(drive_ / "INSIDE.TXT"));
  EXPECT_EQ(::access("/", F_OK), 0);
  struct stat st;
  ASSERT_EQ(::stat((outside_.path() / "SECRET.TXT").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
}

TEST_F(Confinement, CreateThroughALinkOutsideNeverWritesThere) {
  fs::create_symlink(outside_.path() / "SECRET.TXT", drive_ / "OUT.TXT");
  fs::create_symlink(outside_.path() / "NEW.TXT", drive_ / "NEW.TXT");
  int handle = 0;
  EXPECT_EQ(dos().Create("D:\\OUT.TXT", 0, &handle), kDosAccessDenied);
  EXPECT_EQ(dos().Create("D:\\NEW.TXT", 0, &handle), kDosAccessDenied);
  EXPECT_EQ(dos().Open("D:\\OUT.TXT", kOpenReadWrite, &handle), kDosAccessDenied);
  EXPECT_EQ(dos().Rename("D:\\INSIDE.TXT", "D:\\OUT.TXT"), kDosAccessDenied);
  EXPECT_EQ(pc_.ReadFile('D', "../SECRET.TXT"), "secret");
  EXPECT_FALSE(fs::exists(outside_.path() / "NEW.TXT"));
}

// A file with more than one name may have one outside the drive: its mode
// and stored attributes are never changed through the name inside, and a
// delete takes that name only, read-only or not.
TEST_F(Confinement, AHardLinkNeverChangesTheFileBehindIt) {
  const fs::path secret = outside_.path() / "SECRET.TXT";
  ASSERT_EQ(::chmod(secret.c_str(), 0444), 0);
  const bool xattrs = ::setxattr(secret.c_str(), "user.DOSATTRIB", "0x2", 3, 0) == 0;
  fs::create_hard_link(secret, drive_ / "LINKED.TXT");
  fs::create_hard_link(drive_ / "INSIDE.TXT", drive_ / "TWIN.TXT");  // both names inside: the same rule

  std::uint8_t attrib = 0;
  ASSERT_EQ(dos().GetAttributes("D:\\LINKED.TXT", &attrib), kDosOk);
  EXPECT_EQ(attrib, xattrs ? kAttrReadOnly | kAttrHidden : kAttrReadOnly);
  for (std::uint8_t wanted : {std::uint8_t(0), std::uint8_t(kAttrArchive), std::uint8_t(kAttrReadOnly | kAttrSystem)}) {
    EXPECT_EQ(dos().SetAttributes("D:\\LINKED.TXT", wanted), kDosAccessDenied) << int(wanted);
  }
  EXPECT_EQ(dos().SetAttributes("D:\\TWIN.TXT", kAttrReadOnly), kDosAccessDenied);
  struct stat st;
  ASSERT_EQ(::stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  ASSERT_EQ(::stat((drive_ / "INSIDE.TXT").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  char value[16] = {};
  if (xattrs) {
    EXPECT_EQ(::getxattr(secret.c_str(), "user.DOSATTRIB", value, sizeof value), 3);
    EXPECT_STREQ(value, "0x2");
  }

  // Read-only, yet the name goes; the file stays whole under its other name.
  EXPECT_EQ(dos().Delete("D:\\LINKED.TXT"), kDosOk);
  EXPECT_EQ(dos().Delete("D:\\TWIN.TXT"), kDosOk);
  EXPECT_FALSE(fs::exists(drive_ / "LINKED.TXT"));
  EXPECT_EQ(pc_.ReadFile('D', "../SECRET.TXT"), "secret");
  ASSERT_EQ(::stat(secret.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(st.st_nlink, 1u);
  if (xattrs) {
    EXPECT_EQ(::getxattr(secret.c_str(), "user.DOSATTRIB", value, sizeof value), 3);
  }

  // With one name left, a read-only file is again kept from deletion and
  // takes attributes.
  ASSERT_EQ(dos().SetAttributes("D:\\INSIDE.TXT", kAttrReadOnly), kDosOk);
  EXPECT_EQ(dos().Delete("D:\\INSIDE.TXT"), kDosAccessDenied);
}

// The kernel gives up resolving a path beneath the drive's root with EAGAIN
// when anything on the file system is renamed meanwhile; that says nothing
// of the link, which opens all the same.
int g_refusals = 0;
int RefusedOnce(int dirFd, const char* name, const void* how, std::size_t size) {
  if (g_refusals++ == 0) {
    errno = EAGAIN;
    return -1;
  }
  return LibraryCalls().openat2(dirFd, name, how, size);
}

TEST(BeneathTheRoot, ALinkOpensWhenTheKernelAsksForAnotherTry) {
  VirtualPc pc;
  pc.WriteFile('C', "DATA.TXT", "data");
  fs::create_symlink("DATA.TXT", pc.Root('C') / "LINK.TXT");
  g_refusals = 0;
  Calls().openat2 = RefusedOnce;
  int handle = 0;
  const int rc = pc.dos().Open("C:\\LINK.TXT", kOpenRead, &handle);
  Calls() = LibraryCalls();
  ASSERT_EQ(rc, kDosOk);
  EXPECT_GT(g_refusals, 1);  // the refused call, then the ones after it
  char buffer[8] = {};
  std::uint32_t done = 0;
  EXPECT_EQ(pc.dos().Read(handle, buffer, sizeof buffer, &done), kDosOk);
  EXPECT_EQ(std::string(buffer, done), "data");
  EXPECT_EQ(pc.dos().Close(handle), kDosOk);
}

}  // namespace
}  // namespace zktest
