// ZKMEDIA_PICTURES: a run writes each view it shows as a numbered picture
// of the whole screen, whatever the front end (here the script's).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/ui/picture/png_file.h"
#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::SetupPc;

std::vector<std::string> Names(const e2e::fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : e2e::fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Pictures, AScriptedInstallLeavesOnePictureForEachViewShown) {
  SetupPc pc(Build::kZelkon);
  e2e::fs::path dir = pc.root() / "pictures";
  e2e::fs::create_directory(dir);
  pc.Set("ZKMEDIA_PICTURES", dir.string());
  e2e::SetupResult run = pc.Run(e2e::SampleResponses("zelkon_full.rsp"), {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // ASKPATH waits once (OK), MAINMENU twice (the radio button, OK), then
  // the gauge appears, then the closing message.
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"0001-ASKPATH.png", "0002-MAINMENU.png", "0003-MAINMENU.png",
                                                   "0004-GAUGE.png", "0005-MESSAGE.png"}));
  for (const std::string& name : Names(dir)) {
    SCOPED_TRACE(name);
    host::ui::picture::Image image;
    std::string error;
    ASSERT_TRUE(host::ui::picture::ReadPng((dir / name).string(), &image, &error)) << error;
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 480);
  }
  // The run is the same with pictures as without.
  SetupPc plain(Build::kZelkon);
  EXPECT_EQ(plain.Run(e2e::SampleResponses("zelkon_full.rsp"), {"A:\\"}).transcript, run.transcript);
}

// What each picture shows is the view of its moment: the dialog on top
// over the frame, the message box over the dialog it belongs to.
TEST(Pictures, EachPictureShowsTheViewOfItsMoment) {
  SetupPc pc(Build::kZelkon);
  e2e::fs::path dir = pc.root() / "pictures";
  e2e::fs::create_directory(dir);
  pc.Set("ZKMEDIA_PICTURES", dir.string());
  e2e::SetupResult run =
      pc.Run("expect ASKPATH\nclick Cancel\nexpect Are you sure\nclick No\nexpect ASKPATH\nclick Cancel\n"
             "expect Are you sure\nclick Yes\n",
             {"A:\\"});
  ASSERT_EQ(run.exitCode, 7) << run.err;
  std::vector<std::string> names = Names(dir);
  ASSERT_EQ(names, (std::vector<std::string>{"0001-ASKPATH.png", "0002-MESSAGE.png", "0003-ASKPATH.png",
                                              "0004-MESSAGE.png"}));
  std::vector<host::ui::picture::Image> images(names.size());
  std::string error;
  for (std::size_t i = 0; i < names.size(); ++i)
    ASSERT_TRUE(host::ui::picture::ReadPng((dir / names[i]).string(), &images[i], &error)) << error;
  // The dialog shown again after No is the same picture; the message box
  // differs from it, and both message pictures are alike.
  EXPECT_EQ(images[0].pixels, images[2].pixels);
  EXPECT_EQ(images[1].pixels, images[3].pixels);
  EXPECT_NE(images[0].pixels, images[1].pixels);
}

}  // namespace
