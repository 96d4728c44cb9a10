// Bounded-time fuzzing of the profile loader: whatever the file holds, the
// load succeeds, a saved document loads back to the same document, every
// saved line is KEY=VALUE with the value found again under its key, and no
// memory is lost from one document to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/memory.h"
#include "setup/install/profile.h"
#include "tests/setup/install/fuzz_support.h"
#include "tests/support/virtual_pc.h"

namespace {

bool Trims(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x1A; }

TEST(ProfileFuzz, LoadAndSaveAgree) {
  const std::vector<std::string> seeds = {
      "DBTPATH=E:\\\r\nCPATH=C:\\TEMP\\\r\n",
      "[plq]\r\n; comment\r\n dbtpath = D:\\DATA\\ \r\nKEY=\r\nA=b=c\n",
      "AB?D=1\rABCD=2\r\x1a",
      "",
  };
  static const char kAlphabet[] = "=\r\n \t\x1a\0AB?D";
  zktest::Mutator mutator(std::string(kAlphabet, sizeof kAlphabet - 1));
  zktest::VirtualPc pc;

  int runs = 0;
  std::int32_t nearUsed = -1;
  while (mutator.Running()) {
    ++runs;
    // Small enough that six cached lookups fit the local heap.
    std::string file = mutator.Mutate(seeds[mutator.Below(seeds.size())], 2000);
    pc.WriteFile('C', "IN.SET", file);
    SCOPED_TRACE(testing::PrintToString(file));

    ProfileDocument* document = ProfileCreate();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(ProfileLoad(document, "C:\\IN.SET"), 0);
    ASSERT_EQ(ProfileSave(document, "C:\\A.SET"), 0);
    std::string saved = pc.ReadFile('C', "A.SET");

    // Every line: a key without trimmed bytes at its ends or "=", an "=",
    // a value that reads back; CR LF after each.
    std::size_t at = 0;
    while (at < saved.size()) {
      std::size_t end = saved.find("\r\n", at);
      ASSERT_NE(end, std::string::npos);
      std::string line = saved.substr(at, end - at);
      std::size_t equals = line.find('=');
      ASSERT_NE(equals, std::string::npos) << line;
      std::string key = line.substr(0, equals);
      std::string value = line.substr(equals + 1);
      ASSERT_FALSE(value.empty());
      ASSERT_FALSE(Trims(value.front()) || Trims(value.back())) << line;
      if (!key.empty()) {
        ASSERT_FALSE(Trims(key.front()) || Trims(key.back())) << line;
      }
      ASSERT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
      const char* found = ProfileGet(document, key.c_str());
      ASSERT_NE(found, nullptr) << key;
      ASSERT_EQ(std::string(found), value) << key;
      at = end + 2;
    }
    ProfileDestroy(document);

    // The saved form is a fixed point.
    document = ProfileCreate();
    ASSERT_EQ(ProfileLoad(document, "C:\\A.SET"), 0);
    ASSERT_EQ(ProfileSave(document, "C:\\B.SET"), 0);
    ASSERT_EQ(pc.ReadFile('C', "B.SET"), saved);
    ProfileDestroy(document);

    if (nearUsed < 0) nearUsed = NearUsedTotal();
    ASSERT_EQ(NearUsedTotal(), nearUsed);
  }
  EXPECT_GT(runs, 0);
}

}  // namespace
