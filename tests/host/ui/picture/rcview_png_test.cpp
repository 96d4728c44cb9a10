// rcview --png as a user runs it: no terminal, no display. The seven
// dialogs of the setup program are the pictures in docs/pictures, so the
// README's pictures stay what the program draws.
#include <gtest/gtest.h>

#include <string>

#include "host/ui/picture/png_file.h"
#include "tests/host/ui/picture/picture_check.h"
#include "tests/support/child.h"
#include "tests/support/virtual_pc.h"

namespace {

class RcviewPngTest : public ::testing::Test {
 protected:
  int Rcview(const std::string& args) {
    zktest::ChildResult run =
        zktest::RunChild({.argv = zktest::Words(std::string(ZK_BINARY_DIR) + "/bin/rcview", args), .cwd = temp.path()});
    errors_ = run.err;
    return run.exitCode;
  }
  const std::string& Errors() const { return errors_; }
  zktest::TempDir temp;
  std::string errors_;
};

TEST_F(RcviewPngTest, TheSevenDialogsAreTheDocsPictures) {
  const struct {
    const char* build;
    const char* dialog;
  } dialogs[] = {
      {"zelkon", "MAINMENU"}, {"novx", "NOVXMAINMENU"}, {"zelkon", "ASKPATH"},          {"novx", "ASKPATHCD"},
      {"zelkon", "CUSTOMENU"}, {"zelkon", "NETWORKMENU"}, {"novx", "NOVXNETWORKMENU"},
  };
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.dialog);
    std::string file = std::string(d.dialog) + ".png";
    ASSERT_EQ(Rcview(std::string("--build ") + d.build + " --png " + file + " " + d.dialog), 0) << Errors();
    host::ui::picture::Image got;
    std::string error;
    ASSERT_TRUE(host::ui::picture::ReadPng((temp.path() / file).string(), &got, &error)) << error;
    EXPECT_TRUE(zktest::SamePicture(got, std::string(ZK_SOURCE_DIR) + "/docs/pictures/" + file, d.dialog));
  }
}

TEST_F(RcviewPngTest, AMessageBoxAndWhatGoesWrong) {
  EXPECT_EQ(Rcview("--png box.png --message 41 --style yesno"), 0) << Errors();
  host::ui::picture::Image got;
  std::string error;
  ASSERT_TRUE(host::ui::picture::ReadPng((temp.path() / "box.png").string(), &got, &error)) << error;
  EXPECT_GT(got.width, 100);
  // A file that cannot be written: status 1, and the message names it.
  EXPECT_EQ(Rcview("--png no/such/dir/x.png MAINMENU"), 1);
  EXPECT_NE(Errors().find("no/such/dir/x.png"), std::string::npos) << Errors();
  // The usual checks still come first.
  EXPECT_EQ(Rcview("--png x.png NOSUCHDIALOG"), 2);
  EXPECT_EQ(Rcview("--png"), 2);
}

}  // namespace
