// A Windows .ico file's largest image as 32-bit pixels, for the window's
// icon. Uncompressed images of 1, 4, 8, 24 and 32 bits a pixel, with their
// transparency mask; PNG-compressed images are not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host::ui::window {

struct IconImage {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;  // 0xAARRGGBB, row by row from the top
};

// False when the bytes hold no image it reads (too short, cut, unknown depth).
bool DecodeIcon(const unsigned char* data, std::size_t size, IconImage* out);

}  // namespace host::ui::window
