// Replacing a file in one step, commits, and files removed when a
// terminating signal stops the program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "host/dos/dos.h"
#include "host/dos/stop/stop_signals.h"
#include "tests/support/find_helpers.h"
#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

using namespace host::dos;
namespace fs = std::filesystem;

class Replacing : public ::testing::Test {
 protected:
  Dos& dos() { return pc_.dos(); }
  void Make(const char* path, const char* text) {
    int h = 0;
    ASSERT_EQ(dos().Create(path, 0, &h), kDosOk);
    std::uint32_t done = 0;
    ASSERT_EQ(dos().Write(h, text, static_cast<std::uint32_t>(std::strlen(text)), &done), kDosOk);
    ASSERT_EQ(dos().Commit(h), kDosOk);
    ASSERT_EQ(dos().Close(h), kDosOk);
  }
  VirtualPc pc_;
};

TEST_F(Replacing, TakesTheOldNameModeAndStoredAttributes) {
  fs::path old = pc_.WriteFile('C', "Win.Ini", "old");
  ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
  bool xattrs = ::setxattr(old.c_str(), "user.DOSATTRIB", "0x2", 3, 0) == 0;
  Make("C:\\WIN.$$$", "new text");
  ASSERT_EQ(dos().Replace("C:\\WIN.$$$", "C:\\WIN.INI"), kDosOk);

  EXPECT_FALSE(fs::exists(pc_.Root('C') / "WIN.$$$"));
  EXPECT_EQ(pc_.ReadFile('C', "Win.Ini"), "new text");  // the host name's case stays
  EXPECT_FALSE(fs::exists(pc_.Root('C') / "WIN.INI"));
  struct stat st;
  ASSERT_EQ(::stat((pc_.Root('C') / "Win.Ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (xattrs) {
    std::uint8_t attrib = 0;
    ASSERT_EQ(dos().GetAttributes("C:\\WIN.INI", &attrib), kDosOk);
    EXPECT_EQ(attrib, kAttrHidden);
  }
}

TEST_F(Replacing, WithoutATargetIsARenameAndRefusalsChangeNothing) {
  Make("C:\\NEW.$$$", "fresh");
  ASSERT_EQ(dos().Replace("C:\\NEW.$$$", "C:\\NEW.TXT"), kDosOk);
  EXPECT_EQ(pc_.ReadFile('C', "NEW.TXT"), "fresh");

  pc_.AddDrive('D');
  pc_.Boot();
  fs::path ro = pc_.WriteFile('C', "RO.TXT", "kept");
  ASSERT_EQ(::chmod(ro.c_str(), 0444), 0);
  fs::create_directories(pc_.Root('C') / "SUB");
  Make("C:\\T.$$$", "other");
  struct Case {
    const char* to;
    int error;
  } cases[] = {
      {"C:\\RO.TXT", kDosAccessDenied},
      {"C:\\SUB", kDosAccessDenied},
      {"C:\\", kDosAccessDenied},
      {"D:\\X.TXT", kDosNotSameDevice},
      {"C:\\NOWHERE\\X.TXT", kDosPathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos().Replace("C:\\T.$$$", c.to), c.error) << c.to;
  }
  EXPECT_EQ(pc_.ReadFile('C', "RO.TXT"), "kept");
  EXPECT_EQ(pc_.ReadFile('C', "T.$$$"), "other");
  EXPECT_EQ(dos().Replace("C:\\MISSING.$$$", "C:\\NEW.TXT"), kDosFileNotFound);
  EXPECT_EQ(dos().Replace("C:\\SUB", "C:\\NEW.TXT"), kDosAccessDenied);
}

// Runs `body` in a child process and gives its wait status.
template <typename Body>
int InChild(Body body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST_F(Replacing, MarkedFilesGoWhenASignalEndsTheProgram) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    Make("C:\\PART.$$$", "half");
    Make("C:\\KEPT.TXT", "whole");
    int status = InChild([&] {
      stop::Install(stop::Mode::kEnd);
      dos().RemoveOnStop("C:\\PART.$$$", true);
      dos().RemoveOnStop("C:\\KEPT.TXT", true);
      dos().RemoveOnStop("C:\\KEPT.TXT", false);
      // Marked before it is made, as a temporary is.
      dos().RemoveOnStop("C:\\LATER.$$$", true);
      int h = 0;
      dos().Create("C:\\LATER.$$$", 0, &h);
      ::raise(sig);
      ::_exit(0);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_FALSE(fs::exists(pc_.Root('C') / "PART.$$$")) << sig;
    EXPECT_FALSE(fs::exists(pc_.Root('C') / "LATER.$$$")) << sig;
    EXPECT_TRUE(fs::exists(pc_.Root('C') / "KEPT.TXT")) << sig;
  }
}

// An end at once that is no signal's (the display gone under Xlib): the
// marked files go as they would for a signal, and nothing is marked or
// made after; the process ends with the status its caller gives.
TEST_F(Replacing, AnImmediateEndRemovesTheMarkedFilesAndStopsMaking) {
  Make("C:\\PART.$$$", "half");
  Make("C:\\KEPT.TXT", "whole");
  int status = InChild([&] {
    stop::Install(stop::Mode::kTell);
    dos().RemoveOnStop("C:\\PART.$$$", true);
    dos().RemoveOnStop("C:\\KEPT.TXT", true);
    dos().RemoveOnStop("C:\\KEPT.TXT", false);
    stop::PrepareImmediateEnd();
    // From here on a helper thread makes nothing and no mark is given.
    if (stop::BeginMaking()) ::_exit(10);
    if (stop::Mark(AT_FDCWD, "X") >= 0) ::_exit(11);
    ::_exit(3);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_FALSE(fs::exists(pc_.Root('C') / "PART.$$$"));
  EXPECT_TRUE(fs::exists(pc_.Root('C') / "KEPT.TXT"));
}

TEST_F(Replacing, AReplacedOrDeletedFileIsNoLongerMarked) {
  Make("C:\\A.$$$", "a");
  Make("C:\\B.$$$", "b");
  int status = InChild([&] {
    stop::Install(stop::Mode::kEnd);
    dos().RemoveOnStop("C:\\A.$$$", true);
    dos().RemoveOnStop("C:\\B.$$$", true);
    dos().Replace("C:\\A.$$$", "C:\\A.TXT");
    dos().Delete("C:\\B.$$$");
    // A new file of the deleted name is not the one that was marked.
    int h = 0;
    dos().Create("C:\\B.$$$", 0, &h);
    dos().Close(h);
    ::raise(SIGTERM);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(pc_.ReadFile('C', "A.TXT"), "a");
  EXPECT_TRUE(fs::exists(pc_.Root('C') / "B.$$$"));
}

TEST_F(Replacing, InTellModeTheProgramHearsOfTheFirstSignalAndASecondEndsIt) {
  Make("C:\\PART.$$$", "half");
  int status = InChild([&] {
    stop::Install(stop::Mode::kTell);
    dos().RemoveOnStop("C:\\PART.$$$", true);
    ::raise(SIGINT);
    if (!stop::Requested() || stop::Signal() != SIGINT) ::_exit(10);
    // The program goes on, so the file is still there for it to clean up.
    if (!fs::exists(pc_.Root('C') / "PART.$$$")) ::_exit(11);
    ::raise(SIGTERM);
    ::_exit(12);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_FALSE(fs::exists(pc_.Root('C') / "PART.$$$"));
}

}  // namespace
}  // namespace zktest
