// Little-endian fields of on-disk structures.
#pragma once

#include <cstdint>

namespace host::dos::fat {

// Converts 16- and 32-bit fields byte by byte, so neither alignment nor the host's byte order
// matters; the pointer must cover two or four bytes.
inline std::uint16_t Get16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const unsigned char* p) {
  // Each byte is widened first, since shifting a promoted int by 24 could reach its sign bit.
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
inline void Put16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void Put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace host::dos::fat
