/*
 * Turns the bytes of an .ico file into ARGB pixels, top row first. DecodeIcon picks the directory
 * entry with the largest stated area, then checks that image's header, palette, rows and mask
 * against the entry's length before it reads a pixel. Only the picked image is tried; no smaller
 * one stands in for it.
 */
#include "host/ui/window/icon_file.h"

namespace host::ui::window {
namespace {

std::uint32_t Le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t Le32(const unsigned char* p) {
  // The top byte is widened first: as an int, 0x80 or more shifted by 24 would reach the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

bool DecodeIcon(const unsigned char* data, std::size_t size, IconImage* out) {
  if (!data || size < 6 || Le16(data) != 0 || Le16(data + 2) != 1) return false;
  std::size_t count = Le16(data + 4);
  if (count == 0 || size < 6 + 16 * count) return false;
  // The largest image of the directory.
  std::size_t best = 0;
  int bestArea = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* e = data + 6 + 16 * i;
    // A size byte of 0 means 256, which a byte cannot hold.
    int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    if (w * h > bestArea) {
      bestArea = w * h;
      best = i;
    }
  }
  const unsigned char* entry = data + 6 + 16 * best;
  std::size_t length = Le32(entry + 8), offset = Le32(entry + 12);
  // The offset is checked first, so size - offset cannot wrap; the header fields read below need
  // the 40 bytes.
  if (offset > size || length > size - offset || length < 40) return false;
  const unsigned char* dib = data + offset;
  std::uint32_t header = Le32(dib);
  auto width = static_cast<std::int32_t>(Le32(dib + 4));
  auto doubled = static_cast<std::int32_t>(Le32(dib + 8));  // the colours and the mask, one above the other
  int bits = static_cast<int>(Le16(dib + 14));
  std::uint32_t compression = Le32(dib + 16);
  std::uint32_t used = Le32(dib + 32);
  if (header < 40 || header > length || compression != 0 || width <= 0 || width > 256 || doubled <= 0 ||
      doubled % 2 != 0 || doubled / 2 > 256)
    return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  int height = doubled / 2;
  // A count of 0 or one too large means the full palette: 16 colours at 4 bits.
  std::size_t colours = bits <= 8 ? (used && used <= (1u << bits) ? used : (1u << bits)) : 0;
  std::size_t paletteAt = header, pixelsAt = paletteAt + 4 * colours;
  // Rows are padded to 4 bytes: 20 pixels at 4 bits are 80 bits, so 12 bytes.
  std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  std::size_t maskRow = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
  std::size_t maskAt = pixelsAt + rowBytes * height;
  // Past this check nothing fails, so a false return leaves *out untouched.
  if (maskAt + maskRow * height > length) return false;

  out->width = width;
  out->height = height;
  out->argb.assign(static_cast<std::size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = dib + pixelsAt + rowBytes * (height - 1 - y);  // rows are stored bottom up
    const unsigned char* mask = dib + maskAt + maskRow * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      std::uint32_t b = 0, g = 0, r = 0, a = 0xFF;
      if (bits <= 8) {
        std::size_t bit = static_cast<std::size_t>(x) * bits;
        // The leftmost pixel is in the high bits: at 4 bits, x = 3 gives bit 12, the low half of
        // row[1].
        unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        if (index >= colours) index = 0;
        const unsigned char* c = dib + paletteAt + 4 * index;
        b = c[0], g = c[1], r = c[2];
      } else {
        const unsigned char* c = row + static_cast<std::size_t>(x) * (bits / 8);
        b = c[0], g = c[1], r = c[2];
        if (bits == 32) a = c[3];
      }
      if ((mask[x / 8] >> (7 - x % 8)) & 1) a = 0;  // a set mask bit lets the background show
      out->argb[static_cast<std::size_t>(y) * width + x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return true;
}

}  // namespace host::ui::window
