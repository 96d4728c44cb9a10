// Code page 1252 against known answers, to and from UTF-8 and the
// terminal's locale.
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

#include "host/ui/code_page.h"

namespace {

namespace cp = host::ui::code_page;

// The C library's character type set for the life of the object.
class Locale {
 public:
  // Passing null only asks for the current setting. The answer is copied into a string at once,
  // because a later setlocale call may overwrite the storage it points to.
  explicit Locale(const char* name) : before_(std::setlocale(LC_CTYPE, nullptr)) {
    // When the name is unknown, setlocale returns null and changes nothing, so restoring in the
    // destructor is harmless either way.
    ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~Locale() { std::setlocale(LC_CTYPE, before_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string before_;
  bool ok_ = false;
};

TEST(CodePage, KnownAnswers) {
  struct Case {
    unsigned char byte;
    std::optional<char32_t> character;
  } cases[] = {
      {'A', U'A'},      {0x00, U'\0'},    {0x7F, 0x7F},   {0x80, 0x20AC},  // €
      {0x82, 0x201A},   {0x8A, 0x0160},   {0x92, 0x2019}, {0x99, 0x2122},  // ‚ Š ’ ™
      {0x9F, 0x0178},   {0xA0, 0x00A0},   {0xE9, 0x00E9}, {0xFF, 0x00FF},  // Ÿ, no-break space, é, ÿ
      {0x81, std::nullopt}, {0x8D, std::nullopt}, {0x8F, std::nullopt},
      {0x90, std::nullopt}, {0x9D, std::nullopt},
  };
  for (const Case& c : cases) {
    // The cast makes the trace print a number instead of a raw, perhaps unprintable, character.
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(cp::ToUnicode(c.byte), c.character);
    // The way back is checked just for bytes that have a character; the five undefined ones have
    // nothing to convert.
    if (c.character) {
      EXPECT_EQ(cp::FromUnicode(*c.character), c.byte);
    }
  }
  // Characters 1252 cannot hold, the C1 controls whose bytes it uses
  // otherwise or leaves undefined among them.
  for (char32_t c : {char32_t{0x0100}, char32_t{0x0101}, char32_t{0x0080}, char32_t{0x0081}, char32_t{0x009F},
                     char32_t{0x20AD}, char32_t{0xFFFD}, char32_t{0x1F600}}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    // For example, byte 0x80 means U+20AC, so U+0080 has no byte of its own. U+20AD is the euro
    // sign's direct neighbour and catches a match that is too loose.
    EXPECT_EQ(cp::FromUnicode(c), std::nullopt);
  }
}

TEST(CodePage, EveryByteWithACharacterGoesThereAndBack) {
  std::string all;
  int defined = 0;
  // The range starts at 0, so the collected string begins with a NUL. The round trip below must
  // therefore go by length and not stop at a terminator.
  for (int b = 0; b < 256; ++b) {
    std::optional<char32_t> c = cp::ToUnicode(static_cast<unsigned char>(b));
    if (!c) continue;
    ++defined;
    EXPECT_EQ(cp::FromUnicode(*c), b);
    all += static_cast<char>(b);
  }
  // 256 bytes less the five undefined ones: 0x81, 0x8D, 0x8F, 0x90 and 0x9D.
  EXPECT_EQ(defined, 251);
  std::string back;
  ASSERT_TRUE(cp::FromUtf8(cp::ToUtf8(all), &back));
  EXPECT_EQ(back, all);
}

TEST(CodePage, Utf8) {
  // One byte can become two or three: E9 gives C3 A9, 80 gives E2 82 AC and 9F gives C5 B8.
  EXPECT_EQ(cp::ToUtf8("D:\\ZEL\xE9KON \x80\x9F"), "D:\\ZEL\xC3\xA9KON \xE2\x82\xAC\xC5\xB8");
  EXPECT_EQ(cp::ToUtf8("a\x81z"), "a?z");  // a byte without a character
  std::string out = "kept";
  cp::Refusal why;
  // C3 89 decodes to U+00C9, which is byte C9. The result replaces the earlier contents of the
  // string.
  EXPECT_TRUE(cp::FromUtf8("D:\\Z\xC3\x89", &out, &why));
  EXPECT_EQ(out, "D:\\Z\xC9");

  // There are two kinds of refusal. Sound UTF-8 for a character outside 1252 names that character,
  // while malformed input gets a general message. The offset is the byte where the offending
  // sequence starts, so "ab" before it gives 2.
  struct Bad {
    const char* utf8;
    std::size_t offset;
    const char* described;
  } bad[] = {
      {"ab\xC4\x81", 2, "U+0101 is not in code page 1252"},
      {"\xF0\x9F\x98\x80", 0, "U+1F600 is not in code page 1252"},
      {"\xC2\x81", 0, "U+0081 is not in code page 1252"},
      {"x\xC3", 1, "the bytes are not UTF-8"},          // cut short
      {"\xC0\xAF", 0, "the bytes are not UTF-8"},       // overlong '/'
      {"\xED\xA0\x80", 0, "the bytes are not UTF-8"},   // a surrogate
      {"\xE9t\xE9", 0, "the bytes are not UTF-8"},      // 1252 itself
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.utf8);
    // Reset for each row, so that the check after the call proves a refusal leaves the output
    // untouched.
    out = "kept";
    EXPECT_FALSE(cp::FromUtf8(b.utf8, &out, &why));
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(why.offset, b.offset);
    EXPECT_EQ(why.Describe(), b.described);
  }
}

TEST(CodePage, ShownInTheLocale) {
  {
    Locale utf8("C.UTF-8");
    // GTEST_SKIP returns from the whole test, so the block for the "C" locale is passed over too.
    if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
    EXPECT_EQ(cp::ShownInLocale(0xE9), L'\u00E9');
    EXPECT_EQ(cp::ShownInLocale(0x80), L'\u20AC');
    EXPECT_EQ(cp::ShownInLocale(0x81), L'?');  // no character
    EXPECT_EQ(cp::ShownInLocale(0x07), L'?');  // a control
    EXPECT_EQ(cp::ToLocale("Z\xC9 \x80"), "Z\xC3\x89 \xE2\x82\xAC");
  }
  {
    // The braces have ended the UTF-8 object by now, so its restore cannot undo this setting.
    // Every C library has the "C" locale, hence an assertion and not a skip.
    Locale ascii("C");
    ASSERT_TRUE(ascii.ok());
    EXPECT_EQ(cp::ShownInLocale('A'), L'A');
    EXPECT_EQ(cp::ToLocale("caf\xE9 \x80"), "caf? ?");  // the locale cannot show them
  }
}

TEST(CodePage, KeysTypedInTheLocale) {
  Locale utf8("C.UTF-8");
  if (!utf8.ok()) GTEST_SKIP() << "no C.UTF-8 locale";
  using R = cp::LocaleReader::Result;
  struct Case {
    const char* bytes;
    R last;
    unsigned char character;
  } cases[] = {
      {"\xC3\xA9", R::kCharacter, 0xE9},      // é
      {"\xE2\x82\xAC", R::kCharacter, 0x80},  // €
      {"a", R::kCharacter, 'a'},
      {"\xC4\x81", R::kRefused, 0},           // ā: not in 1252
      {"\xA9", R::kRefused, 0},               // no character of the locale
      {"o", R::kCharacter, 'o'},              // and the next one is read afresh
  };
  // One reader serves all the rows on purpose: bytes left over from a finished or refused sequence
  // would spoil the next row.
  cp::LocaleReader reader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string bytes = c.bytes;
    unsigned char character = 0;
    // Every byte but the last must ask for more. The euro sign gives kMore twice and its character
    // on the third byte; a one-byte row skips this loop.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) EXPECT_EQ(reader.Feed(bytes[i], &character), R::kMore);
    EXPECT_EQ(reader.Feed(bytes.back(), &character), c.last);
    // After a refusal the character is not looked at, so the 0 in those rows is just a filler.
    if (c.last == R::kCharacter) {
      EXPECT_EQ(character, c.character);
    }
  }
}

}  // namespace
