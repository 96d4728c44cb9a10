// A Zelkon full install over an earlier one in a FAT16 hard-disk image,
// struck at its Nth write of the image: killed there, the write failing,
// or the write cut short. Every file the first install left (and the
// user's own groups) stays under its name, whole, with its old or its new
// bytes. A failure is reported and leaves no temporary, and a write cut
// short leaves what the same write failing outright leaves.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <iostream>

#include "tests/e2e/full_install.h"
#include "tests/support/judges/kill_findings.h"

namespace {

using e2e::Build;
using e2e::Finding;
using e2e::SetupPc;
namespace fs = std::filesystem;

// Points of each kind: every write of the reinstall in a plain build, a
// spread of them under the sanitizers.
constexpr int kSpread = e2e::kSanitized ? 24 : 1 << 20;

// The full install again, over the directory the first one made.
const char kReinstall[] =
    "expect ASKPATH\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
    "expect MAINMENU\nclick 106\nclick OK\nexpect Installation complete.\nclick OK\n";

const char kUserGroups[] =
    "[Accessories]\r\n"
    "Notepad=C:\\WINDOWS\\NOTEPAD.EXE\r\n"
    "\r\n"
    "[My Letters]\r\n"
    "Letters=C:\\WINDOWS\\WRITE.EXE C:\\LETTERS\r\n";

using Files = std::map<std::string, std::string>;

// What one struck run left.
struct Left {
  int exitCode = -1;
  std::string transcript;
  std::set<Finding> kinds;
  Files files;
};

class ImageReinstall : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_.WriteC("WINDOWS/WIN.INI", e2e::kImageWinIni);
    pc_.WriteC("AUTOEXEC.BAT", e2e::kImageAutoexec);
    pc_.WriteC("WINDOWS/PMGROUPS.INI", kUserGroups);
    ASSERT_EQ(pc_.MakeCImage("32M"), "");
    ASSERT_EQ(Install("", false).exitCode, 0);
    installed_ = zktest::ReadWhole(pc_.CImage());
    old_ = Files_();
    ASSERT_NE(old_["WINDOWS/PMGROUPS.INI"].find(kUserGroups), std::string::npos);
    ASSERT_TRUE(old_.count("ZKWIN/ZKWIN.EXE"));
  }

  e2e::SetupResult Install(const std::string& plan, bool again = true) {
    if (plan.empty())
      pc_.Unset("ZKMEDIA_FAULTS");
    else
      pc_.Set("ZKMEDIA_FAULTS", plan);
    e2e::SetupResult run = pc_.Run(again ? kReinstall : e2e::SampleResponses("zelkon_full.rsp"), {"A:\\"});
    pc_.Unset("ZKMEDIA_FAULTS");
    return run;
  }

  Files Files_() {
    std::string error;
    Files files = e2e::VolumeFiles(pc_.CVolume(), pc_.root() / "image-tree", &error);
    EXPECT_EQ(error, "");
    return files;
  }

  // The reinstall struck as `plan` says, over the first install's image.
  Left Reinstall(const std::string& plan) {
    zktest::WriteSparse(pc_.CImage(), installed_);
    Left left;
    e2e::SetupResult run = Install(plan);
    left.exitCode = run.exitCode;
    left.transcript = run.transcript;
    std::string findings = e2e::KillFindings(pc_.CVolume(), &left.kinds);
    EXPECT_EQ(findings, "");
    left.files = Files_();
    return left;
  }

  // Every file of the first install stands, with its old or its new bytes;
  // anything else on the image is a temporary, which only a kill may leave.
  void Judge(const Left& left, bool killed) {
    for (const auto& [name, bytes] : old_) {
      auto found = left.files.find(name);
      if (found == left.files.end()) {
        ADD_FAILURE() << name << " is gone";
        continue;
      }
      auto now = new_.find(name);
      EXPECT_TRUE(found->second == bytes || (now != new_.end() && found->second == now->second))
          << name << " is neither its old nor its new self (" << found->second.size() << " bytes)";
    }
    for (const auto& [name, bytes] : left.files) {
      if (old_.count(name) || new_.count(name)) continue;
      if (killed)
        EXPECT_TRUE(e2e::IsTemporary(name)) << "unexpected file " << name;
      else
        ADD_FAILURE() << name << " stays after a failure";
    }
  }

  SetupPc pc_{Build::kZelkon};
  std::string installed_;
  Files old_;  // after the first install
  Files new_;  // after the reinstall
};

TEST_F(ImageReinstall, StruckAtEveryWriteOfTheImage) {
  {
    Left whole = Reinstall("");
    ASSERT_EQ(whole.exitCode, 0) << whole.transcript;
    new_ = whole.files;
    Judge(whole, false);
  }
  const int writes = e2e::WritesOfRun([&](int n) {
    zktest::WriteSparse(pc_.CImage(), installed_);
    return Install("write=" + std::to_string(n) + ":kill@@c.img").exitCode == 128 + SIGKILL;
  });
  ASSERT_GT(writes, 0) << "no write of the image was counted";
  std::cout << "the reinstall writes the image " << writes << " times\n";
  std::set<int> points{1, writes};
  const int stride = std::max(1, writes / kSpread);
  for (int n = 1; n <= writes; n += stride) points.insert(n);

  for (int n : points) {
    const std::string at = "write=" + std::to_string(n);
    {
      SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
      Left killed = Reinstall(at + ":kill@@c.img");
      EXPECT_EQ(killed.exitCode, 128 + SIGKILL);
      Judge(killed, true);
    }
    Left failed, cut;
    {
      SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes) + " failing");
      failed = Reinstall(at + ":fail@@c.img");
      EXPECT_NE(failed.exitCode, 0) << "the failure went unreported:\n" << failed.transcript;
      Judge(failed, false);
    }
    {
      SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes) + " cut short");
      cut = Reinstall(at + ":short@@c.img");
      EXPECT_NE(cut.exitCode, 0) << "the failure went unreported:\n" << cut.transcript;
      Judge(cut, false);
      EXPECT_TRUE(cut.kinds == failed.kinds) << "fsck.fat finds other kinds of damage than after a failed write";
      for (const auto& [name, bytes] : failed.files) {
        auto found = cut.files.find(name);
        EXPECT_TRUE(found != cut.files.end() && found->second == bytes) << name << " differs from the failed run's";
      }
      EXPECT_EQ(cut.files.size(), failed.files.size());
    }
    if (HasFailure()) return;
  }
}

// A copy that stops with its temporary standing, and the temporary's
// removal failing too: the temporary stays, the older file keeps its
// bytes, and the transcript names the temporary and says why it stays.
class ImageStoppedMidCopy : public ::testing::Test {
 protected:
  // The first install over a hard-disk image that also holds the
  // installation files in C:\INSTALL (as copied there from the diskettes).
  void SetUp() override {
    pc_.WriteC("WINDOWS/WIN.INI", e2e::kImageWinIni);
    fs::copy(pc_.Media(), pc_.C() / "INSTALL", fs::copy_options::recursive);
    ASSERT_EQ(pc_.MakeCImage("32M", true), "");
    ASSERT_EQ(pc_.Run(e2e::SampleResponses("zelkon_full.rsp"), {"A:\\"}).exitCode, 0);
    installed_ = zktest::ReadWhole(pc_.CImage());
    oldExe_ = Exe();
    ASSERT_FALSE(oldExe_.empty());
  }

  // The reinstall from `source` struck as `plan` says, over the first
  // install's image; whether it left the copy's temporary there.
  bool Reinstall(const std::string& source, const std::string& plan) {
    zktest::WriteSparse(pc_.CImage(), installed_);
    pc_.Set("ZKMEDIA_FAULTS", plan);
    run_ = pc_.Run(kReinstall, {source});
    pc_.Unset("ZKMEDIA_FAULTS");
    return fattest::MtoolsFiles(pc_.MtoolsImage()).count("ZKWIN/~STF0000.TMP") != 0;
  }

  std::string Exe() {
    const fs::path out = pc_.root() / "zkwin.exe";
    fs::remove(out);
    fattest::Shell("mcopy -n -i " + pc_.MtoolsImage() + " ::/ZKWIN/ZKWIN.EXE " + out.string());
    return zktest::ReadWhole(out);
  }

  void ExpectNamed(const std::string& line) {
    EXPECT_NE(run_.exitCode, 0);
    EXPECT_NE(run_.transcript.find("toolkit CopyQueueRun failed \"" + line + "\""), std::string::npos)
        << run_.transcript;
    EXPECT_EQ(Exe(), oldExe_) << "the older ZKWIN.EXE lost its bytes";
  }

  SetupPc pc_{Build::kZelkon};
  std::string installed_;
  std::string oldExe_;
  e2e::SetupResult run_;
};

// Installing from the image itself, a read of it failing while a copy's
// temporary stands (the source's data, read through the same volume) is
// damage met in the middle of the copy: the volume takes no more writes,
// so the temporary cannot go.
TEST_F(ImageStoppedMidCopy, DamageFoundKeepsTheTemporary) {
  int n = 1;
  while (n <= 400 && !Reinstall("C:\\INSTALL\\", "read=" + std::to_string(n) + "@@c.img")) n++;
  ASSERT_LE(n, 400) << "no read of the image came while a temporary stood";
  SCOPED_TRACE("read " + std::to_string(n) + " of the image failing");
  ExpectNamed("c: is damaged and takes no more writes: c:\\\\zkwin\\\\~STF0000.TMP stays on it");
}

// A source on the diskette failing to read stops the copy with its
// temporary standing; the image's write that removes the temporary then
// fails, and the volume, undamaged, stays writable: the temporary is named
// with that write's error, and the volume is not called damaged.
TEST_F(ImageStoppedMidCopy, AFailedRemovalKeepsTheTemporary) {
  const std::string source = "read=1@zkwin.ex_";
  const int writes = e2e::WritesOfRun([&](int m) {
    zktest::WriteSparse(pc_.CImage(), installed_);
    pc_.Set("ZKMEDIA_FAULTS", source + ",write=" + std::to_string(m) + ":kill@@c.img");
    const bool killed = pc_.Run(kReinstall, {"A:\\"}).exitCode == 128 + SIGKILL;
    pc_.Unset("ZKMEDIA_FAULTS");
    return killed;
  });
  ASSERT_GT(writes, 0);
  // The removal is among the last writes of the run: from the last one back.
  int m = writes;
  while (m > 0 && m > writes - 16 && !Reinstall("A:\\", source + ",write=" + std::to_string(m) + ":fail@@c.img")) m--;
  ASSERT_TRUE(m > 0 && m > writes - 16) << "no failed write of the image kept the temporary";
  SCOPED_TRACE("write " + std::to_string(m) + " of " + std::to_string(writes) + " failing");
  ExpectNamed("the temporary c:\\\\zkwin\\\\~STF0000.TMP could not be removed (DOS error 29)");
  EXPECT_EQ(run_.transcript.find("is damaged"), std::string::npos) << run_.transcript;
}

}  // namespace
