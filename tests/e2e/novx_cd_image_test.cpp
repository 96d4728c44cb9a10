// The NOVX install from the sample CD as an image (build/media/novx.iso) on
// drive E:, as the README's recipe runs it: the same road, transcript and
// files as from the CD's directory, and the image left as it was.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::SetupPc;

TEST(NovxCdImage, FullInstallFromTheIsoMatchesTheDirectory) {
  const std::string image = std::string(ZK_BINARY_DIR) + "/media/novx.iso";
  const std::string before = zktest::ReadWhole(image);
  ASSERT_FALSE(before.empty()) << image;

  SetupPc fromDirectory(Build::kNovx);
  e2e::SetupResult expected = fromDirectory.Run(e2e::SampleResponses("novx_full.rsp"), {"E:\\"});
  ASSERT_EQ(expected.exitCode, 0) << expected.err;

  SetupPc fromImage(Build::kNovx);
  fromImage.Set("ZKMEDIA_DRIVE_E", image);
  e2e::SetupResult run = fromImage.Run(e2e::SampleResponses("novx_full.rsp"), {"E:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.transcript, expected.transcript);
  EXPECT_EQ(fromImage.FilesBelowC("NOVX"), fromDirectory.FilesBelowC("NOVX"));
  for (const std::string& file : fromDirectory.FilesBelowC("NOVX")) {
    EXPECT_EQ(fromImage.ReadC("NOVX/" + file), fromDirectory.ReadC("NOVX/" + file)) << file;
  }
  EXPECT_EQ(fromImage.ReadC("WINDOWS/PLQ.SET"), fromDirectory.ReadC("WINDOWS/PLQ.SET"));
  EXPECT_EQ(fromImage.ReadC("WINDOWS/PMGROUPS.INI"), fromDirectory.ReadC("WINDOWS/PMGROUPS.INI"));
  EXPECT_EQ(zktest::ReadWhole(image), before);
}

}  // namespace
