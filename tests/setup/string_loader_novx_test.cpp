// The NOVX build's string table: its configuration values under the
// Zelkon ids, and a text for every id the program loads.
#include <gtest/gtest.h>

#include "host/win16/resources.h"
#include "setup/resources.h"

namespace {

TEST(NovxResourcesTest, ConfigurationValuesAndTitles) {
  const auto& set = NovxResources();
  EXPECT_STREQ(set.buildName, "novx");
  const struct {
    int id;
    const char* text;
  } kValues[] = {{64, "11"}, {42, "c:\\novx"}, {43, "plq.exe"}, {68, "novx.inf"}, {69, "family.plq"},
                 {24, "NOVX Installation"}, {25, "NOVX Setup"}, {52, "NOVX for Windows"},
                 {22, "Cannot find resource string"}, {23, "Resource string too long"},
                 {80, "The NOVX settings could not be updated."},
                 {82, "The Program Manager group could not be created."}};
  for (const auto& v : kValues) {
    const auto* s = host::win16::FindString(set, static_cast<std::uint16_t>(v.id));
    ASSERT_NE(s, nullptr) << v.id;
    EXPECT_STREQ(s->text, v.text) << v.id;
  }
  // The same ids as the Zelkon build, no more and no fewer.
  const int kIds[] = {1,  2,  22, 23, 24, 25, 26, 28, 30, 31, 32, 34, 35, 36, 37, 39, 40, 41, 42, 43, 52,
                      53, 54, 55, 56, 57, 58, 59, 61, 62, 63, 64, 65, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82};
  ASSERT_EQ(set.stringCount, std::size(kIds));
  for (std::size_t i = 0; i < set.stringCount; ++i) {
    EXPECT_EQ(set.strings[i].id, kIds[i]);
    EXPECT_NE(std::string(set.strings[i].text), "") << set.strings[i].id;
  }
  EXPECT_NE(host::win16::FindDialog(set, "NOVXMainMenu"), nullptr);
  EXPECT_NE(host::win16::FindDialog(set, "AskPathCD"), nullptr);
  EXPECT_NE(host::win16::FindIcon(set, "_TEV_STF"), nullptr);
}

}  // namespace
