// Text inside the Windows stand-in is in the Windows ANSI code page 1252,
// one byte a character. These convert it to and from UTF-8 (response
// files, recordings) and the terminal's locale (what is drawn and typed).
// The locale is the C library's LC_CTYPE, as the program set it at start.
#pragma once

#include <cstddef>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>

namespace host::ui::code_page {

// The Unicode character of a 1252 byte; none for the five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
std::optional<char32_t> ToUnicode(unsigned char byte);
// The 1252 byte of a Unicode character; none when 1252 cannot hold it.
std::optional<unsigned char> FromUnicode(char32_t c);

// 1252 text as UTF-8; a byte without a character becomes `missing` ('?'
// for what a person reads back, U+FFFD for the font renderer's box).
std::string ToUtf8(std::string_view text, char32_t missing = U'?');

// Why UTF-8 text did not convert.
struct Refusal {
  std::size_t offset = 0;  // the byte of the UTF-8 text where it went wrong
  bool malformed = false;  // not UTF-8 at all
  char32_t character = 0;  // else the character 1252 cannot hold
  // "U+0101 is not in code page 1252", "the bytes are not UTF-8".
  std::string Describe() const;
};
// UTF-8 text in 1252, or why not.
bool FromUtf8(std::string_view utf8, std::string* out, Refusal* refusal = nullptr);

// The wide character the terminal shows for a 1252 byte: the byte's own
// character where the locale can write it in one cell, else L'?' (control
// bytes and the undefined ones included).
wchar_t ShownInLocale(unsigned char byte);
// 1252 text in the locale's multibyte encoding, '?' where it has no way.
std::string ToLocale(std::string_view text);

// A character the terminal's locale gave (a wide character of the C
// library) as a 1252 byte; none when 1252 cannot hold it.
std::optional<unsigned char> FromWide(wchar_t c);

// Bytes typed in the locale's multibyte encoding, taken one at a time
// (a UTF-8 'é' comes as two) and made into 1252 characters.
class LocaleReader {
 public:
  enum class Result {
    kMore,       // part of a character: feed the next byte
    kCharacter,  // a character, its 1252 byte set
    kRefused,    // no character of the locale, or one 1252 cannot hold
  };
  Result Feed(char byte, unsigned char* character);
  void Reset() { state_ = std::mbstate_t{}; }

 private:
  std::mbstate_t state_{};
};

}  // namespace host::ui::code_page
