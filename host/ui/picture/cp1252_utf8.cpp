/*
 * Maps each byte to its code point, through kHigh for 0x80-0x9F and unchanged otherwise, and
 * appends that as one to three UTF-8 bytes.
 */
#include "host/ui/picture/cp1252_utf8.h"

#include <cstdint>

namespace host::ui::picture {
namespace {

// 0x80-0x9F: the only bytes whose code point is not the byte itself.
constexpr char16_t kHigh[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Enough for code points up to 0xFFFF, which kHigh stays within. The euro sign 0x20AC takes the
// last branch: 0xE2, 0x82, 0xAC.
void Append(std::string* out, std::uint32_t cp) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Cp1252ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Plain char may be signed; without the cast 0x80 could be negative and miss the table.
    auto b = static_cast<unsigned char>(c);
    Append(&out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
  }
  return out;
}

}  // namespace host::ui::picture
