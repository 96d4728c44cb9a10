/*
 * Converts between code page 1252 bytes, UTF-8 and the locale's multibyte text, with Unicode code
 * points as the meeting point. ToUnicode and FromUnicode hold the mapping over one table, and the
 * text converters and the reader of typed bytes go through them. What is drawn or typed depends on
 * the C library's current LC_CTYPE; the UTF-8 paths do not.
 */
#include "host/ui/code_page.h"

#include <climits>
#include <cstdio>
#include <cwchar>

// Wide characters are taken as Unicode code points, whatever the locale.
#if !defined(__STDC_ISO_10646__)
#error "wchar_t must hold Unicode code points"
#endif

namespace host::ui::code_page {
namespace {

// 0x80-0x9F, where 1252 differs from Latin-1; 0 marks a byte without a
// character. Every other byte is the code point of its own value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Every character of 1252 lies in the Basic Multilingual Plane.
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character at `at` of UTF-8 text and the bytes it takes; none for a
// sequence that is not UTF-8 (cut short, overlong, a surrogate, past
// U+10FFFF).
std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t at, std::size_t* length) {
  const unsigned char lead = static_cast<unsigned char>(s[at]);
  std::size_t n;
  char32_t c;
  char32_t least;
  // The lead byte fixes the length, the first payload bits and the least value that length may
  // carry. 0xC0 and 0xC1 are left out because they could only begin overlong forms, and leads past
  // 0xF4 would exceed U+10FFFF.
  if (lead < 0x80) {
    *length = 1;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + n > s.size()) return std::nullopt;
  for (std::size_t i = 1; i < n; ++i) {
    const unsigned char next = static_cast<unsigned char>(s[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: for C3 A9, c starts as 3 and becomes (3 << 6) | 0x29 =
    // 0xE9.
    c = (c << 6) | (next & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 gives 0, below 0x800; ED A0 80 gives the
  // surrogate 0xD800; F4 90 80 80 gives 0x110000.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  *length = n;
  return c;
}

}  // namespace

std::optional<char32_t> ToUnicode(unsigned char byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char32_t c = kHigh[byte - 0x80];
  if (c == 0) return std::nullopt;
  return c;
}

std::optional<unsigned char> FromUnicode(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  // Code points 0x80 to 0x9F get here too and match nothing in the table, so a control character
  // of that range is refused rather than passed through as a byte with another meaning.
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] != 0 && kHigh[i] == c) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

std::string ToUtf8(std::string_view text, char32_t missing) {
  std::string out;
  out.reserve(text.size());
  for (char b : text) AppendUtf8(ToUnicode(static_cast<unsigned char>(b)).value_or(missing), &out);
  return out;
}

std::string Refusal::Describe() const {
  if (malformed) return "the bytes are not UTF-8";
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  return std::string(code) + " is not in code page 1252";
}

// The text is built aside and reaches *out only on success, so a refusal leaves the caller's
// string as it was.
bool FromUtf8(std::string_view utf8, std::string* out, Refusal* refusal) {
  std::string text;
  text.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t length = 0;
    std::optional<char32_t> c = DecodeUtf8(utf8, at, &length);
    std::optional<unsigned char> byte = c ? FromUnicode(*c) : std::nullopt;
    if (!byte) {
      if (refusal) {
        // `at` has not moved yet, so the offset is the first byte of the refused sequence.
        refusal->offset = at;
        refusal->malformed = !c;
        refusal->character = c.value_or(0);
      }
      return false;
    }
    text += static_cast<char>(*byte);
    at += length;
  }
  *out = std::move(text);
  return true;
}

wchar_t ShownInLocale(unsigned char byte) {
  std::optional<char32_t> c = ToUnicode(byte);
  if (!c || *c < 0x20 || (*c >= 0x7F && *c < 0xA0)) return L'?';
  const wchar_t wide = static_cast<wchar_t>(*c);
  // One cell, as the layout counts it, and a character the locale can write.
  if (wcwidth(wide) != 1) return L'?';
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  if (std::wcrtomb(bytes, wide, &state) == static_cast<std::size_t>(-1)) return L'?';
  return wide;
}

std::string ToLocale(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char b : text) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t n = std::wcrtomb(bytes, ShownInLocale(static_cast<unsigned char>(b)), &state);
    if (n == static_cast<std::size_t>(-1)) out += '?';
    else out.append(bytes, n);
  }
  return out;
}

std::optional<unsigned char> FromWide(wchar_t c) {
  if (c < 0) return std::nullopt;
  return FromUnicode(static_cast<char32_t>(c));
}

// state_ carries an unfinished character between calls: in a UTF-8 locale C3 gives kMore, and A9
// then completes 0xE9.
LocaleReader::Result LocaleReader::Feed(char byte, unsigned char* character) {
  wchar_t wide = 0;
  const std::size_t n = std::mbrtowc(&wide, &byte, 1, &state_);
  if (n == static_cast<std::size_t>(-2)) return Result::kMore;
  if (n == static_cast<std::size_t>(-1)) {
    // The conversion state is unspecified after an encoding error; clearing it lets the next byte
    // start a new character. The byte that failed is dropped.
    Reset();
    return Result::kRefused;
  }
  std::optional<unsigned char> b = FromWide(wide);
  if (!b) return Result::kRefused;
  *character = *b;
  return Result::kCharacter;
}

}  // namespace host::ui::code_page
