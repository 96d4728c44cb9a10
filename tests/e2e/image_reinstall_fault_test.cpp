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

#include "tests/e2e/image_judges.h"
#include "tests/e2e/kill_judges.h"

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
    installed_ = fattest::ReadHostFile(pc_.CImage());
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
    e2e::WriteSparse(pc_.CImage(), installed_);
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
    e2e::WriteSparse(pc_.CImage(), installed_);
    return Install("write=" + std::to_string(n) + ":kill@c.img").exitCode == 128 + SIGKILL;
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
      Left killed = Reinstall(at + ":kill@c.img");
      EXPECT_EQ(killed.exitCode, 128 + SIGKILL);
      Judge(killed, true);
    }
    Left failed, cut;
    {
      SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes) + " failing");
      failed = Reinstall(at + ":fail@c.img");
      EXPECT_NE(failed.exitCode, 0) << "the failure went unreported:\n" << failed.transcript;
      Judge(failed, false);
    }
    {
      SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(writes) + " cut short");
      cut = Reinstall(at + ":short@c.img");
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

// Damage found in the middle of the copy (the older ZKWIN.EXE's chain runs
// into a cluster marked bad, met when it is to be replaced) stops the
// volume's writes for the run: the copy's temporary then stays, and the
// transcript names the volume and it.
TEST(ImageDamagedMidCopy, TheTemporaryLeftIsNamed) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("WINDOWS/WIN.INI", e2e::kImageWinIni);
  ASSERT_EQ(pc.MakeCImage("32M", true), "");
  ASSERT_EQ(pc.Run(e2e::SampleResponses("zelkon_full.rsp"), {"A:\\"}).exitCode, 0);
  // ZKWIN.EXE's first cluster leads to a bad one, in both FAT copies.
  fattest::RunResult shown = fattest::Shell("mshowfat -i " + pc.MtoolsImage() + " ::/ZKWIN/ZKWIN.EXE");
  const std::size_t open = shown.output.find('<');
  ASSERT_NE(open, std::string::npos) << shown.output;
  const unsigned first = static_cast<unsigned>(std::stoul(shown.output.substr(open + 1)));
  std::string image = fattest::ReadHostFile(pc.CImage());
  auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(image[at]) |
                                    (static_cast<unsigned char>(image[at + 1]) << 8));
  };
  const std::size_t sector = u16(11), fat = u16(14) * sector, fatBytes = u16(22) * sector;
  for (std::size_t copy = 0; copy < 2; copy++) image.replace(fat + copy * fatBytes + 2 * first, 2, "\xF7\xFF");
  e2e::WriteSparse(pc.CImage(), image);

  e2e::SetupResult run = pc.Run(kReinstall, {"A:\\"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_TRUE(e2e::MtoolsFiles(pc.MtoolsImage()).count("ZKWIN/~STF0000.TMP")) << run.transcript;
  EXPECT_NE(run.transcript.find("toolkit CopyQueueRun failed \"c: is damaged and takes no more writes: "
                                "c:\\\\zkwin\\\\~STF0000.TMP stays on it\""),
            std::string::npos)
      << run.transcript;
}

}  // namespace
