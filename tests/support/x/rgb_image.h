// Test support: pictures as the window tests compare them. RGB pixels
// read from PNG files with libpng (our own reader, so the program's PNG
// writer is judged by another), compared pixel for pixel, and on a
// mismatch both pictures and a map of the differences written out.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace xtest {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top, 3 bytes a pixel

  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {}
  std::array<std::uint8_t, 3> At(int x, int y) const;
  void Set(int x, int y, std::array<std::uint8_t, 3> pixel);
};

// False with the reason when the file is missing, not a PNG or cut short.
bool ReadPng(const std::filesystem::path& path, RgbImage* image, std::string* error);
bool WritePng(const RgbImage& image, const std::filesystem::path& path, std::string* error);

struct ImageDifference {
  bool sizesDiffer = false;
  long count = 0;  // pixels that differ
  int firstX = -1, firstY = -1;  // the first, row by row from the top
  std::array<std::uint8_t, 3> first{}, second{};  // its colour in each picture

  bool same() const { return !sizesDiffer && count == 0; }
  // "12 pixels differ, the first at (40, 31): #000000 against #ffffff".
  std::string Describe(const RgbImage& a, const RgbImage& b) const;
};

ImageDifference Compare(const RgbImage& a, const RgbImage& b);

// Writes <dir>/<stem>-<aName>.png, <dir>/<stem>-<bName>.png and
// <dir>/<stem>-diff.png (the first picture dimmed, every differing pixel
// red) and returns a line naming them, or why they could not be written.
std::string WriteMismatch(const std::filesystem::path& dir, const std::string& stem, const RgbImage& a,
                          const std::string& aName, const RgbImage& b, const std::string& bName);

}  // namespace xtest
