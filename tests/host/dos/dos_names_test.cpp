// 8.3 names, aliases and wildcard matching.
#include "host/dos/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace host::dos {
namespace {

// Checks the 8.3 name rules in two ways: tables of single names and patterns with known answers,
// and properties of whole listings given to AssignDosNames. That function answers by position, so
// each result is read at the index of its host name. Most alias spellings are left open; what
// counts is that the names are valid, unique and independent of listing order.
TEST(DosNames, ValidNamesAndNormalizedComponents) {
  struct Case {
    const char* name;
    bool valid;
  } valid[] = {
      {"README.TXT", true}, {"A", true},        {"ABCDEFGH.ABC", true}, {"A~1.X", true},
      {"readme.txt", false}, {"ABCDEFGHI", false}, {"A.ABCD", false},    {"A.B.C", false},
      {".PROFILE", false},  {"A B", false},     {"A+B", false},         {"NAME.", false},
      {"", false},          {"\xC4.TXT", false},
  };
  for (const Case& c : valid) EXPECT_EQ(IsValidDosName(c.name), c.valid) << c.name;

  // Normalizing is more lenient than the validity check above: it folds case, drops a trailing dot
  // and cuts to eight and three, so LongFileName.Text becomes LONGFILE.TEX. A second dot or a
  // leading one is still refused.
  struct Norm {
    const char* raw;
    const char* want;  // null: refused
  } norms[] = {
      {"readme.txt", "README.TXT"}, {"LongFileName.Text", "LONGFILE.TEX"}, {"NAME.", "NAME"},
      {"a.b.c", nullptr},           {".profile", nullptr},                 {"a*b", nullptr},
      {"", nullptr},
  };
  for (const Norm& n : norms) {
    auto got = NormalizeComponent(n.raw);
    if (n.want) {
      ASSERT_TRUE(got.has_value()) << n.raw;
      EXPECT_EQ(*got, n.want);
    } else {
      EXPECT_FALSE(got.has_value()) << n.raw;
    }
  }
  // The second argument lets wildcards through; without it a*b is refused above.
  EXPECT_EQ(NormalizeComponent("*.t?t", true).value_or(""), "*.T?T");
}

TEST(DosNames, WildcardsMatchBaseAndExtensionSeparately) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README.TXT", true},  {"*.*", "README", true},     {"*.*", ".", true},
      {"*", "README", true},        {"*", "README.TXT", false},  {"*.", "README", true},
      {"*.TXT", "A.TXT", true},     {"*.TXT", "A.TX", false},    {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},   {"A?.TXT", "ABC.TXT", false}, {"?", "AB", false},
      {"R*E.TXT", "README.TXT", true},  // the rest of a field after '*' is ignored
      {"README.TXT", "README.TXT", true}, {"README.TXT", "README.TX", false},
      {"*.T*", "A.TXT", true},      {"*.T*", "A", false},        {"????????.???", "ABCDEFGH.ABC", true},
  };
  // A missing extension counts as an empty field, so * takes README but not README.TXT. A ? also
  // matches past the end of a field: A?.TXT takes A.TXT and AB.TXT, but not ABC.TXT. A letter
  // needs a real character, so *.T* refuses A.
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(DosNames, PlainNamesFirstThenStableAliases) {
  std::vector<std::string> names = {"readme.txt", "README.TXT", "longname.html", ".bashrc", "Makefile", "a b.c",
                                    "LONGNA~1.HTM"};
  std::vector<std::string> dos = AssignDosNames(names);
  // Of the two spellings, the one first in byte order keeps the name.
  EXPECT_EQ(dos[1], "README.TXT");
  // Upper-case R sorts before lower-case r, so README.TXT wins although it is listed second.
  EXPECT_NE(dos[0], "README.TXT");
  EXPECT_EQ(dos[4], "MAKEFILE");
  EXPECT_EQ(dos[6], "LONGNA~1.HTM");  // a real name is never taken by an alias
  // The base longname fits in eight characters, but html is too long for an extension, so an alias
  // is needed.
  EXPECT_NE(dos[2].find('~'), std::string::npos);
  EXPECT_EQ(dos[2].substr(dos[2].size() - 4), ".HTM");
  EXPECT_EQ(dos[3].substr(0, 6), "BASHRC");
  for (const std::string& d : dos) EXPECT_TRUE(IsValidDosName(d)) << d;
  std::vector<std::string> sorted = dos;
  std::sort(sorted.begin(), sorted.end());
  // Sorting brings equal names together, which is what adjacent_find needs to see a duplicate.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "names must be unique";

  // The listing order changes nothing.
  std::vector<std::string> reversed(names.rbegin(), names.rend());
  std::vector<std::string> dosReversed = AssignDosNames(reversed);
  // Name i sits at size - 1 - i in the reversed list: of seven names, the first is found at index
  // 6.
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(dos[i], dosReversed[names.size() - 1 - i]);
}

TEST(DosNames, AliasCollisionsAreSettledWithLongerTails) {
  // Far more long names sharing a prefix than one-digit tails exist.
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("documentation" + std::to_string(i) + ".txt");
  std::vector<std::string> dos = AssignDosNames(names);
  std::vector<std::string> sorted = dos;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (const std::string& d : dos) {
    EXPECT_TRUE(IsValidDosName(d)) << d;
    // Only two letters are pinned because a longer tail leaves less room for the prefix: ~10 takes
    // three of the eight places.
    EXPECT_EQ(d.substr(0, 2), "DO");
  }
}

}  // namespace
}  // namespace host::dos
