/*
 * Turns an Image into a PNG file and back, three bytes a pixel in the order red, green, blue. Both
 * ways report failure by returning false with error set to the path and the reason.
 */
#include "host/ui/picture/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace host::ui::picture {

bool WritePng(const Image& image, const std::string& path, std::string* error) {
  if (image.width <= 0 || image.height <= 0) {
    *error = path + ": the picture is empty";
    return false;
  }
  std::vector<png_byte> rgb;
  // libpng reads width * height * 3 bytes from this buffer, so image.pixels must hold width *
  // height entries.
  rgb.reserve(image.pixels.size() * 3);
  for (std::uint32_t p : image.pixels) {
    rgb.push_back(static_cast<png_byte>(p >> 16));
    rgb.push_back(static_cast<png_byte>(p >> 8));
    rgb.push_back(static_cast<png_byte>(p));
  }
  png_image png;
  // libpng's simplified calls need the structure zeroed, its opaque pointer included, and the
  // version set.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // Written under a name of its own, then renamed: whoever watches the
  // directory (a test comparing the window with its pictures) never reads
  // a picture half written, and a failed write leaves an earlier one whole.
  const std::string part = path + ".part";
  // The row stride of 0 tells libpng that rows follow each other without padding.
  if (!png_image_write_to_file(&png, part.c_str(), 0, rgb.data(), 0, nullptr)) {
    *error = path + ": " + png.message;
    png_image_free(&png);
    std::remove(part.c_str());
    return false;
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) {
    *error = path + ": " + std::strerror(errno);
    std::remove(part.c_str());
    return false;
  }
  return true;
}

bool ReadPng(const std::string& path, Image* image, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    *error = path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  // Set between the two read calls: it makes libpng convert what the file holds to 8-bit RGB, and
  // PNG_IMAGE_SIZE counts by it.
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    *error = path + ": " + png.message;
    png_image_free(&png);
    return false;
  }
  // The caller's image is touched only once the whole file is decoded, so a failed read leaves it
  // as it was.
  image->width = static_cast<int>(png.width);
  image->height = static_cast<int>(png.height);
  image->pixels.clear();
  image->pixels.reserve(rgb.size() / 3);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    image->pixels.push_back((std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]);
  return true;
}

}  // namespace host::ui::picture
