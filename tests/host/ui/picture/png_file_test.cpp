// Pictures on disk: a picture is either there whole or not at all, so a
// reader watching the directory never meets half of one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/ui/picture/png_file.h"
#include "tests/support/virtual_pc.h"

namespace {

namespace fs = std::filesystem;
using host::ui::picture::Image;

Image Filled(int width, int height, std::uint32_t colour) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<std::size_t>(width) * height, colour);
  return image;
}

TEST(PngFile, AWriteLeavesOnlyTheWholePictureAndAFailedOneTheEarlierPicture) {
  zktest::TempDir temp;
  const std::string path = (temp.path() / "0001-ASKPATH.png").string();
  std::string error;
  ASSERT_TRUE(host::ui::picture::WritePng(Filled(3, 2, 0x112233), path, &error)) << error;
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(temp.path())) {
    ++files;
    EXPECT_EQ(entry.path().filename(), "0001-ASKPATH.png");
  }
  EXPECT_EQ(files, 1u);

  // The next write cannot be made (its working name is taken by a
  // directory): it fails, and the picture already there stays as it was.
  fs::create_directory(path + ".part");
  EXPECT_FALSE(host::ui::picture::WritePng(Filled(3, 2, 0xFFFFFF), path, &error));
  EXPECT_NE(error.find("0001-ASKPATH.png"), std::string::npos) << error;
  Image back;
  ASSERT_TRUE(host::ui::picture::ReadPng(path, &back, &error)) << error;
  EXPECT_EQ(back.pixels, Filled(3, 2, 0x112233).pixels);
}

}  // namespace
