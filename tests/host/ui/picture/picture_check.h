// Compares a picture with the one stored beside the tests, pixel for pixel.
// On a difference (or when none is stored) the picture got is written to
// <build>/test-pictures/<name>.png and the failure names it, so it can be
// looked at and, if right, copied over the stored one. ZK_UPDATE_PICTURES=1
// writes the stored pictures afresh instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/ui/picture/png_file.h"

namespace zktest {

inline ::testing::AssertionResult SamePicture(const host::ui::picture::Image& got, const std::string& expectedPath,
                                              const std::string& name) {
  using host::ui::picture::Image;
  std::string error;
  const char* update = std::getenv("ZK_UPDATE_PICTURES");
  if (update && std::string(update) == "1") {
    if (!host::ui::picture::WritePng(got, expectedPath, &error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
  }
  Image want;
  std::string why;
  if (!host::ui::picture::ReadPng(expectedPath, &want, &error)) {
    why = error;
  } else if (want.width != got.width || want.height != got.height) {
    why = "it is " + std::to_string(got.width) + "x" + std::to_string(got.height) + ", the stored one " +
          std::to_string(want.width) + "x" + std::to_string(want.height);
  } else {
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < got.height; ++y)
      for (int x = 0; x < got.width; ++x)
        if (got.At(x, y) != want.At(x, y) && differing++ == 0) {
          firstX = x;
          firstY = y;
        }
    if (differing == 0) return ::testing::AssertionSuccess();
    char pixel[96];
    std::snprintf(pixel, sizeof pixel, "%d pixels differ, the first at (%d, %d): %06X, stored %06X", differing, firstX,
                  firstY, got.At(firstX, firstY), want.At(firstX, firstY));
    why = pixel;
  }
  std::filesystem::path dir = std::filesystem::path(ZK_BINARY_DIR) / "test-pictures";
  std::filesystem::create_directories(dir);
  std::string gotPath = (dir / (name + ".png")).string();
  host::ui::picture::WritePng(got, gotPath, &error);
  return ::testing::AssertionFailure() << "picture " << name << " is not " << expectedPath << ": " << why
                                       << "; the picture drawn is " << gotPath;
}

}  // namespace zktest
