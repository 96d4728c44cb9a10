/*
 * Reads and writes PNG files through libpng's png_image interface and finds where two pictures
 * differ. The pixel layout is shared throughout: rows from the top, three bytes a pixel, no
 * padding between rows, which is also what libpng is asked for. Compare yields an ImageDifference
 * that Describe puts into words, while WriteMismatch looks at the pixels again itself and needs no
 * earlier Compare.
 */
#include "tests/support/x/rgb_image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace xtest {

namespace fs = std::filesystem;

std::array<std::uint8_t, 3> RgbImage::At(int x, int y) const {
  // The cast comes first so that the product is worked out in size_t, not int. With width 10,
  // pixel (2, 1) starts at (1 * 10 + 2) * 3 = 36. Nothing checks the range: x and y must lie
  // inside the picture.
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

void RgbImage::Set(int x, int y, std::array<std::uint8_t, 3> pixel) {
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
  std::copy(pixel.begin(), pixel.end(), rgb.begin() + static_cast<std::ptrdiff_t>(at));
}

bool ReadPng(const fs::path& path, RgbImage* image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = path.string() + ": " + png.message;
    return false;
  }
  // Set between the two libpng calls: the first fills in the file's own format, and this asks the
  // second to convert to plain RGB, matching the buffer's three bytes a pixel.
  png.format = PNG_FORMAT_RGB;
  // Decoded into a local picture, so a failed read leaves the caller's image as it was.
  RgbImage read(static_cast<int>(png.width), static_cast<int>(png.height));
  if (!png_image_finish_read(&png, nullptr, read.rgb.data(), 0, nullptr)) {
    *error = path.string() + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  *image = std::move(read);
  return true;
}

bool WritePng(const RgbImage& image, const fs::path& path, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr)) {
    *error = path.string() + ": " + png.message;
    return false;
  }
  return true;
}

ImageDifference Compare(const RgbImage& a, const RgbImage& b) {
  ImageDifference d;
  if (a.width != b.width || a.height != b.height) {
    // count stays 0 here, so same() has to look at sizesDiffer as well.
    d.sizesDiffer = true;
    return d;
  }
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) == b.At(x, y)) continue;
      // The old value of count is tested, so the position and colours are kept for the first
      // difference alone.
      if (d.count++ == 0) {
        d.firstX = x;
        d.firstY = y;
        d.first = a.At(x, y);
        d.second = b.At(x, y);
      }
    }
  }
  return d;
}

std::string ImageDifference::Describe(const RgbImage& a, const RgbImage& b) const {
  char text[160];
  if (sizesDiffer) {
    std::snprintf(text, sizeof text, "the sizes differ: %dx%d against %dx%d", a.width, a.height, b.width,
                  b.height);
  } else if (count == 0) {
    std::snprintf(text, sizeof text, "the pictures are the same");
  } else {
    std::snprintf(text, sizeof text, "%ld pixels differ, the first at (%d, %d): #%02x%02x%02x against #%02x%02x%02x",
                  count, firstX, firstY, first[0], first[1], first[2], second[0], second[1], second[2]);
  }
  return text;
}

std::string WriteMismatch(const fs::path& dir, const std::string& stem, const RgbImage& a,
                          const std::string& aName, const RgbImage& b, const std::string& bName) {
  std::error_code made;
  fs::create_directories(dir, made);
  if (made) return "cannot make " + dir.string() + ": " + made.message();
  // Large enough for both: 10x5 and 8x6 give 10x6, and pixels that either picture lacks come out
  // red.
  RgbImage diff(std::max(a.width, b.width), std::max(a.height, b.height));
  for (int y = 0; y < diff.height; ++y) {
    for (int x = 0; x < diff.width; ++x) {
      const bool inA = x < a.width && y < a.height, inB = x < b.width && y < b.height;
      if (inA && inB && a.At(x, y) == b.At(x, y)) {
        std::array<std::uint8_t, 3> p = a.At(x, y);
        // Channels land between 160 (from 0) and 223 (from 255), so a dimmed pixel can't be
        // mistaken for the pure red mark.
        for (std::uint8_t& c : p) c = static_cast<std::uint8_t>(160 + c / 4);  // dimmed, still readable
        diff.Set(x, y, p);
      } else {
        diff.Set(x, y, {255, 0, 0});
      }
    }
  }
  const fs::path aPath = dir / (stem + "-" + aName + ".png");
  const fs::path bPath = dir / (stem + "-" + bName + ".png");
  const fs::path diffPath = dir / (stem + "-diff.png");
  std::string error;
  // Stops at the first failure; pictures written before it stay on disk.
  if (!WritePng(a, aPath, &error) || !WritePng(b, bPath, &error) || !WritePng(diff, diffPath, &error))
    return "the pictures could not be written: " + error;
  return "written: " + aPath.string() + ", " + bPath.string() + ", " + diffPath.string();
}

}  // namespace xtest
