// The README's recipe of a Zelkon full install into a FAT16 hard-disk
// image on C:, the Windows directory inside it: the image made and filled
// by zkdisk, the install played from the sample response file, and the
// result judged by fsck.fat and mtools.
#include <gtest/gtest.h>

#include "tests/e2e/full_install.h"

namespace {

using e2e::Build;
using e2e::SetupPc;

TEST(ImageInstall, FullInstallIntoAHardDiskImage) {
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "whole disk" : "partitioned");
    SetupPc pc(Build::kZelkon);
    pc.WriteC("WINDOWS/WIN.INI", e2e::kImageWinIni);
    pc.WriteC("AUTOEXEC.BAT", e2e::kImageAutoexec);
    ASSERT_EQ(pc.MakeCImage("32M", whole), "");

    e2e::SetupResult run = pc.Run(e2e::SampleResponses("zelkon_full.rsp"), {"A:\\"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
    std::vector<std::string> lines = e2e::Lines(run.transcript);
    EXPECT_TRUE(e2e::InOrder(lines, {"copy end result=0", "end status=0"})) << run.transcript;

    fattest::ExpectClean(pc.CVolume());
    std::map<std::string, std::string> wanted = e2e::FullInstallResult(pc);
    std::set<std::string> names;
    for (const auto& [name, bytes] : wanted) names.insert(name);
    EXPECT_EQ(fattest::MtoolsFiles(pc.MtoolsImage()), names);
    for (const auto& [name, bytes] : wanted)
      EXPECT_EQ(fattest::MtoolsBytes(pc.MtoolsImage(), name, pc.root()), bytes) << name;
  }
}

}  // namespace
