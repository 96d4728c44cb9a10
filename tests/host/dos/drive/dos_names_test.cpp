// 8.3 names, aliases and wildcard matching.
#include "host/dos/drive/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <set>
#include <unordered_map>
#include <utility>

namespace host::dos {
namespace {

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
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// Aliases worked out apart from this code (a short FNV-1a-64 script): the
// first three valid characters of the folded base, '~', four base-32
// digits of the hash's top 20 bits, the first three valid characters of
// the last extension. Attempts 1 and 2 take the next 20 bits each; from
// attempt 3 on, the hash is carried on over the name again.
TEST(DosNames, AliasCandidatesHaveKnownValues) {
  struct Case {
    const char* name;
    const char* candidates[5];
  } cases[] = {
      {"longname_12.txt", {"LON~Q3N5.TXT", "LON~EOP7.TXT", "LON~UT78.TXT", "LON~5S12.TXT", "LON~C1O5.TXT"}},
      {"longname_1.txt", {"LON~J3NG.TXT", "LON~9T50.TXT", "LON~KDU0.TXT", "LON~ULFE.TXT", "LON~GHQG.TXT"}},
      {"A long name.html", {"ALO~GJE3.HTM", "ALO~69F5.HTM", "ALO~DK62.HTM", "ALO~1EDE.HTM", "ALO~T1B4.HTM"}},
      {".bashrc", {"BAS~A7FH", "BAS~EB9M", "BAS~HJFF", "BAS~C6J2", "BAS~3F01"}},
      {"archive.tar.gz", {"ARC~JT62.GZ", "ARC~44L1.GZ", "ARC~5LAF.GZ", "ARC~G2TM.GZ", "ARC~DF5E.GZ"}},
      {"caf\xC3\xA9.txt", {"CAF~R96D.TXT", "CAF~D451.TXT", "CAF~9P68.TXT", "CAF~V87L.TXT", "CAF~MTR3.TXT"}},
      {"ab+cd efgh.t+x+t", {"ABC~N503.TXT", "ABC~RCBV.TXT", "ABC~59UB.TXT", "ABC~G303.TXT", "ABC~M8G1.TXT"}},
      {"...", {"_~UVCJ", "_~S5VC", "_~9C91", "_~A2R9", "_~ISST"}},
      {"x.+++", {"X~EPHN", "X~OFPF", "X~6BGG", "X~G7E3", "X~QVRR"}},
      {"readme.txt", {"REA~S3NL.TXT", "REA~CN7P.TXT", "REA~S242.TXT", "REA~S6RB.TXT", "REA~S0DD.TXT"}},
      {"Makefile", {"MAK~VICU", "MAK~UKFO", "MAK~256G", "MAK~U8B2", "MAK~03EB"}},
      {"longname_130.txt", {"LON~TVUS.TXT", nullptr}},
      {"longname_2079.txt", {"LON~TVUS.TXT", "LON~C7IH.TXT", nullptr}},
  };
  for (const Case& c : cases) {
    for (int attempt = 0; attempt < 5 && c.candidates[attempt]; ++attempt) {
      EXPECT_EQ(AliasCandidate(c.name, attempt), c.candidates[attempt]) << c.name << " attempt " << attempt;
      EXPECT_TRUE(IsValidDosName(c.candidates[attempt]));
    }
  }
}

TEST(DosNames, PlainNamesFirstThenAliasesByByteOrder) {
  // LON~Q3N5.TXT is the first candidate of longname_12.txt, REA~S3NL.TXT
  // that of readme.txt: real names always keep theirs.
  std::vector<std::string> names = {"readme.txt", "README.TXT", "longname_12.txt", "LON~Q3N5.TXT",
                                    "Makefile",   ".bashrc",    "ReadMe.txt",      "A long name.html",
                                    "REA~S3NL.TXT", "longname_130.txt", "longname_2079.txt"};
  std::vector<std::string> want = {"REA~CN7P.TXT", "README.TXT",   "LON~EOP7.TXT", "LON~Q3N5.TXT",
                                   "MAKEFILE",     "BAS~A7FH",     "REA~1MTQ.TXT", "ALO~GJE3.HTM",
                                   "REA~S3NL.TXT", "LON~TVUS.TXT", "LON~C7IH.TXT"};
  EXPECT_EQ(AssignDosNames(names), want);
  // The listing order changes nothing.
  std::vector<std::string> reversed(names.rbegin(), names.rend());
  std::vector<std::string> dosReversed = AssignDosNames(reversed);
  EXPECT_EQ(std::vector<std::string>(dosReversed.rbegin(), dosReversed.rend()), want);
}

// Long names of one prefix whose first candidates coincide, found by search.
std::vector<std::pair<std::string, std::string>> CollidingPairs(std::size_t wanted) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::unordered_map<std::string, std::string> byFirst;
  for (int i = 0; pairs.size() < wanted; ++i) {
    std::string name = "longname_" + std::to_string(i) + ".txt";
    auto [it, fresh] = byFirst.emplace(AliasCandidate(name, 0), name);
    if (!fresh) pairs.emplace_back(it->second, name);
  }
  return pairs;
}

TEST(DosNames, NamesWithOneCandidateAreSettledByByteOrder) {
  for (auto [a, b] : CollidingPairs(3)) {
    const std::string& first = std::min(a, b);
    const std::string& second = std::max(a, b);
    std::vector<std::string> dos = AssignDosNames({second, first});
    EXPECT_EQ(dos[1], AliasCandidate(first, 0));
    EXPECT_EQ(dos[0], AliasCandidate(second, 1));
    // Alone, each has its first candidate.
    EXPECT_EQ(AssignDosNames({second})[0], AliasCandidate(second, 0));
  }
}

// The candidates a name tried up to the DOS name it got: its own folded
// name when valid, then its aliases in order.
std::set<std::string> Tried(const std::string& hostName, const std::string& dosName) {
  std::set<std::string> tried;
  const std::string own = FoldName(hostName);
  if (IsValidDosName(own)) tried.insert(own);
  if (own == dosName) return tried;
  for (int attempt = 0; attempt < 32; ++attempt) {
    std::string candidate = AliasCandidate(hostName, attempt);
    tried.insert(candidate);
    if (candidate == dosName) break;
  }
  return tried;
}

std::map<std::string, std::string> Named(const std::set<std::string>& names) {
  std::vector<std::string> list(names.begin(), names.end());
  std::vector<std::string> dos = AssignDosNames(list);
  std::map<std::string, std::string> named;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_TRUE(IsValidDosName(dos[i])) << list[i] << " as " << dos[i];
    EXPECT_TRUE(seen.insert(dos[i]).second) << dos[i] << " given twice";
    named[list[i]] = dos[i];
  }
  return named;
}

// Adding or deleting an entry changes no other name except of an entry
// whose candidates meet that entry's name or candidates. The pool is made
// to meet: case twins, long names sharing a first candidate, real names
// spelling another entry's first or second candidate.
TEST(DosNames, AnEntryComingOrGoingMovesOnlyNamesThatMeetIt) {
  std::vector<std::string> pool = {"A.TXT", "B.TXT", "README.TXT", "readme.txt", "ReadMe.txt", "Makefile", "MAKEFILE",
                                   AliasCandidate("readme.txt", 0), ".bashrc", "two words.txt"};
  for (auto [a, b] : CollidingPairs(3)) {
    pool.push_back(a);
    pool.push_back(b);
    pool.push_back(AliasCandidate(std::min(a, b), 0));
    pool.push_back(AliasCandidate(std::max(a, b), 1));
    std::string twin = AliasCandidate(a, 0);  // folds to the pair's first candidate
    for (char& c : twin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    pool.push_back(twin);
  }
  for (int i = 0; i < 20; ++i) pool.push_back("some document " + std::to_string(i) + ".doc");

  std::mt19937 random(1234);
  std::set<std::string> names;
  std::map<std::string, std::string> before = Named(names);
  for (int step = 0; step < 3000; ++step) {
    const std::string& entry = pool[random() % pool.size()];
    const bool adding = names.insert(entry).second;
    if (!adding) names.erase(entry);
    std::map<std::string, std::string> after = Named(names);
    const std::set<std::string> entryTried = Tried(entry, adding ? after[entry] : before[entry]);
    for (const auto& [host, dos] : after) {
      auto old = before.find(host);
      if (old == before.end() || old->second == dos) continue;
      std::set<std::string> tried = Tried(host, dos);
      tried.merge(Tried(host, old->second));
      bool meets = std::any_of(tried.begin(), tried.end(), [&](const std::string& t) { return entryTried.count(t); });
      EXPECT_TRUE(meets) << (adding ? "adding " : "deleting ") << entry << " moved " << host << " from "
                         << old->second << " to " << dos;
    }
    before = std::move(after);
  }
}

}  // namespace
}  // namespace host::dos
