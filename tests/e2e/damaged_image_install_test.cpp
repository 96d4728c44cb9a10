// An install over an earlier one on a FAT hard-disk image whose metadata
// is damaged in a way a write would spread: the drive opens the image
// read-only for the run and says why, the install does not claim success,
// and no byte of the image changes (the user's own file keeps its bytes).
#include <gtest/gtest.h>

#include <functional>

#include "tests/e2e/full_install.h"
#include "tests/support/fat_patch.h"

namespace {

using e2e::Build;
using e2e::SetupPc;

const std::string kLetter = fattest::Pattern(5000, 7);
// A full install again over the first: yes to the existing directory, and
// nothing more (what the program asks on a read-only drive is its own).
const char kReinstall[] =
    "expect ASKPATH\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
    "expect MAINMENU\nclick 106\nclick OK\n";

struct Damage {
  const char* name;
  std::function<void(fattest::Fat16Bytes&)> apply;
  const char* found;  // as the drive's line names it
};

TEST(DamagedImageInstall, OpensReadOnlyAndOverwritesNothing) {
  const Damage damages[] = {
      // The old program's chain runs on into the letter's second cluster.
      {"cross-linked",
       [](fattest::Fat16Bytes& v) {
         unsigned letter = v.First(v.Entry("DOCS/LETTER00.TXT"));
         v.SetFat(v.First(v.Entry("ZKWIN/ZKWIN.EXE")), v.Step(letter, 1));
       },
       "cross-linked: \\ZKWIN\\ZKWIN.EXE, \\DOCS\\LETTER00.TXT"},
      // A sample's chain runs into a cluster the FAT calls free (the
      // volume's last), which a file written next could be given.
      {"into a free cluster",
       [](fattest::Fat16Bytes& v) {
         ASSERT_EQ(v.Fat(v.Clusters() + 1), 0u);
         v.SetFat(v.First(v.Entry("ZKWIN/SAMPLES/SAMPLE2.ZKG")), v.Clusters() + 1);
       },
       "chain into a free cluster: \\ZKWIN\\SAMPLES\\SAMPLE2.ZKG"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    SetupPc pc(Build::kZelkon);
    pc.WriteC("WINDOWS/WIN.INI", e2e::kImageWinIni);
    pc.WriteC("AUTOEXEC.BAT", e2e::kImageAutoexec);
    pc.WriteC("DOCS/LETTER00.TXT", kLetter);
    ASSERT_EQ(pc.MakeCImage("32M", true), "");
    e2e::SetupResult first = pc.Run(e2e::SampleResponses("zelkon_full.rsp"), {"A:\\"});
    ASSERT_EQ(first.exitCode, 0) << first.err << first.transcript;

    std::string bytes = zktest::ReadWhole(pc.CImage());
    fattest::Fat16Bytes volume(bytes);
    damage.apply(volume);
    zktest::WriteWhole(pc.CImage(), bytes);

    e2e::SetupResult again = pc.Run(kReinstall, {"A:\\"});
    EXPECT_NE(again.err.find(std::string("zkmedia: ZKMEDIA_DRIVE_C: c.img is damaged (") + damage.found +
                             "); opened read-only: run fsck.fat\n"),
              std::string::npos)
        << again.err;
    EXPECT_EQ(again.transcript.find("Installation complete."), std::string::npos) << again.transcript;
    EXPECT_NE(again.transcript.find("(DOS error 19)"), std::string::npos) << again.transcript;
    EXPECT_EQ(again.out.find("Installation complete."), std::string::npos) << again.out;
    EXPECT_TRUE(zktest::ReadWhole(pc.CImage()) == bytes) << "the damaged image was written";
    EXPECT_TRUE(fattest::MtoolsBytes(pc.MtoolsImage(), "DOCS/LETTER00.TXT", pc.root()) == kLetter)
        << "LETTER00.TXT lost its bytes";
  }
}

}  // namespace
