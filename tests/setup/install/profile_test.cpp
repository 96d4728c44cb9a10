// Profile documents: loading, setting, looking up, saving, and the
// failures of each.
#include "setup/install/profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/dos/faults/faults.h"
#include "lib/path.h"
#include "tests/setup/install/memory_exhaustion.h"
#include "tests/support/virtual_pc.h"

namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override { document_ = ProfileCreate(); ASSERT_NE(document_, nullptr); }
  void TearDown() override { EXPECT_EQ(ProfileDestroy(document_), 0); }

  // Loads `text` from C:\IN.SET and gives the load's status.
  int Load(const std::string& text) {
    pc_.WriteFile('C', "IN.SET", text);
    return ProfileLoad(document_, "C:\\IN.SET");
  }
  std::string Saved() {
    EXPECT_EQ(ProfileSave(document_, "C:\\OUT.SET"), 0);
    return pc_.ReadFile('C', "OUT.SET");
  }

  zktest::VirtualPc pc_;
  ProfileDocument* document_ = nullptr;
};

TEST_F(ProfileTest, LoadTrimsKeysAndValuesAndSavesInOrder) {
  ASSERT_EQ(Load("dbtpath = D:\\DATA\\\r\nCPATH=C:\\TEMP\r\n"), 0);
  EXPECT_EQ(Saved(), "dbtpath=D:\\DATA\\\r\nCPATH=C:\\TEMP\r\n");

  // Setting a key replaces it whatever its case and moves it to the end,
  // spelled as it was set.
  ASSERT_EQ(ProfileSet(document_, "DBTPATH", "E:\\"), 0);
  EXPECT_EQ(Saved(), "CPATH=C:\\TEMP\r\nDBTPATH=E:\\\r\n");
  EXPECT_STREQ(ProfileGet(document_, "dbtPath"), "E:\\");
}

TEST_F(ProfileTest, LineFormsOfTheFile) {
  struct Case {
    const char* name;
    std::string file;
    std::string saved;
  };
  const std::vector<Case> cases = {
      {"lines without = are dropped", "[plq]\r\n; comment\r\nA=1\r\n", "A=1\r\n"},
      {"TAB before =", "KEY\t=V\r\n", "KEY=V\r\n"},
      {"blanks, TABs and Ctrl-Z around both", " \t\x1a" "K \x1a= \tv w\x1a \r\n", "K=v w\r\n"},
      {"value keeps further =", "A=b=c\r\n", "A=b=c\r\n"},
      {"LF and CR alone end lines", "A=1\nB=2\rC=3", "A=1\r\nB=2\r\nC=3\r\n"},
      {"later duplicate wins and moves last", "A=1\r\nB=2\r\na=3\r\n", "B=2\r\na=3\r\n"},
      {"empty value deletes", "A=1\r\nA=\r\nB=2\r\n", "B=2\r\n"},
      {"marker value is dropped", "A=deleteme\r\nB=2\r\n", "B=2\r\n"},
      {"Ctrl-Z ends no line", "A=1\x1a" "B=2\r\n", "A=1\x1a" "B=2\r\n"},
      {"empty file", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProfileDestroy(document_);
    document_ = ProfileCreate();
    ASSERT_EQ(Load(c.file), 0);
    EXPECT_EQ(Saved(), c.saved);
  }
}

TEST_F(ProfileTest, EmptyValueReadsAsDeleted) {
  ASSERT_EQ(Load("KEY=\r\nOTHER=x\r\n"), 0);
  EXPECT_EQ(ProfileGet(document_, "KEY"), nullptr);
  EXPECT_STREQ(ProfileGet(document_, "OTHER"), "x");
  ASSERT_EQ(ProfileSet(document_, "OTHER", nullptr), 0);
  EXPECT_EQ(ProfileGet(document_, "OTHER"), nullptr);
  EXPECT_EQ(Saved(), "");
}

TEST_F(ProfileTest, LongLinesLoadWhole) {
  // Past the first line buffer (100 bytes) and several doublings.
  std::string value(1500, 'v');
  ASSERT_EQ(Load("SHORT=1\r\nLONG=" + value + "\r\nLAST=2"), 0);
  EXPECT_EQ(ProfileGet(document_, "LONG"), value);
  EXPECT_EQ(Saved(), "SHORT=1\r\nLONG=" + value + "\r\nLAST=2\r\n");
}

TEST_F(ProfileTest, LookupWithWildcards) {
  ASSERT_EQ(ProfileSet(document_, "DBTPATH", "d"), 0);
  EXPECT_STREQ(ProfileGet(document_, "DBT?ATH"), "d");
  EXPECT_EQ(ProfileGet(document_, "DBTPAT"), nullptr);  // lengths differ

  // Setting a "?" key matches only that very key, so it adds an entry.
  ASSERT_EQ(ProfileSet(document_, "DBT?ATH", "q"), 0);
  EXPECT_EQ(Saved(), "DBTPATH=d\r\nDBT?ATH=q\r\n");

  // The entry with the fewest differences wins, the front one on a tie.
  ProfileSet(document_, "AB?D", "wild");
  ProfileSet(document_, "ABCD", "exact");
  ProfileSet(document_, "A??D", "wilder");
  EXPECT_STREQ(ProfileGet(document_, "abcd"), "exact");
  EXPECT_STREQ(ProfileGet(document_, "ABXD"), "wild");
  EXPECT_STREQ(ProfileGet(document_, "A?CD"), "exact");  // one difference against two
  EXPECT_STREQ(ProfileGet(document_, "A??D"), "wilder");  // two "?" facing: no difference
  ProfileSet(document_, "X?Y", "front");
  ProfileSet(document_, "?XY", "back");
  EXPECT_STREQ(ProfileGet(document_, "XXY"), "front");
}

TEST_F(ProfileTest, LookupResultsStayValidForTheLastSix) {
  for (int i = 0; i < 7; ++i) ProfileSet(document_, ("K" + std::to_string(i)).c_str(), "v");
  std::vector<const char*> values;
  for (int i = 0; i < 7; ++i) values.push_back(ProfileGet(document_, ("K" + std::to_string(i)).c_str()));

  EXPECT_EQ(document_->nCacheCount, 6);
  std::vector<const char*> cached;
  for (ListLink* link = document_->pCache->first; link != nullptr; link = link->next) {
    const char* copy = static_cast<const char*>(ListPayload(link));
    cached.push_back(copy + std::strlen(copy) + 1);
  }
  // Newest first: the 7th lookup down to the 2nd; the 1st is gone.
  ASSERT_EQ(cached.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(cached[i], values[6 - i]);
  for (int i = 1; i < 7; ++i) EXPECT_STREQ(values[i], "v");
}

TEST_F(ProfileTest, LoadFindsTheFileOnTheSearchPath) {
  pc_.WriteFile('C', "SRC/PLQ.SET", "DBTPATH=E:\\\r\n");
  SetSearchPath("C:\\SRC\\SETUP.EXE");
  EXPECT_EQ(ProfileLoad(document_, "C:\\ELSEWHR\\PLQ.SET"), 0);
  EXPECT_STREQ(ProfileGet(document_, "DBTPATH"), "E:\\");
  SetSearchPath(nullptr);
}

TEST_F(ProfileTest, FilesThatCannotBeOpenedOrCreated) {
  EXPECT_EQ(ProfileLoad(document_, "C:\\MISSING.SET"), ERR_PROFILE_OPEN);
  EXPECT_EQ(ProfileLoad(document_, ""), ERR_PROFILE_OPEN);
  ProfileSet(document_, "A", "1");
  EXPECT_EQ(ProfileSave(document_, "C:\\NODIR\\OUT.SET"), ERR_PROFILE_CREATE);
  EXPECT_EQ(ProfileSave(document_, ""), ERR_PROFILE_CREATE);
  // A failed save leaves the document as it was.
  EXPECT_EQ(Saved(), "A=1\r\n");
}

TEST_F(ProfileTest, BinaryBytesAreHandledSafely) {
  static const char kBytes[] = "A=1\r\n\x00\x01\xff=x\r\nB\x00=2\r\nC=3";
  std::string file(kBytes, sizeof kBytes - 1);
  ASSERT_EQ(Load(file), 0);
  EXPECT_STREQ(ProfileGet(document_, "A"), "1");
  EXPECT_STREQ(ProfileGet(document_, "C"), "3");
}

TEST(ProfileFaults, OutOfMemory) {
  zktest::VirtualPc pc;
  pc.WriteFile('C', "IN.SET", "A=1\r\nB=2\r\n");
  {
    zktest::HeapExhausted full(true);
    EXPECT_EQ(ProfileCreate(), nullptr);
  }
  ProfileDocument* document = ProfileCreate();
  ASSERT_NE(document, nullptr);
  {
    zktest::HeapExhausted full(true);
    EXPECT_EQ(ProfileSet(document, "KEY", "value"), ERR_PROFILE_MEMORY);
    EXPECT_EQ(ProfileLoad(document, "C:\\IN.SET"), ERR_PROFILE_MEMORY);  // the last line's status
  }
  {
    // No near memory: no stream record, no line buffer, no lookup copy.
    ProfileSet(document, "KEY", "value");
    zktest::HeapExhausted full(false);
    EXPECT_EQ(ProfileGet(document, "KEY"), nullptr);
    EXPECT_EQ(ProfileLoad(document, "C:\\IN.SET"), ERR_PROFILE_OPEN);
  }
  EXPECT_STREQ(ProfileGet(document, "KEY"), "value");
  ProfileDestroy(document);
}

TEST(ProfileFaults, AFailedReadFailsTheLoad) {
  // Two buffers of lines: the second read of the file fails.
  zktest::VirtualPc pc;
  std::string file;
  for (int i = 0; i < 100; ++i) file += "KEY" + std::to_string(i) + "=value\r\n";
  pc.WriteFile('C', "IN.SET", file);
  host::dos::FaultPlan plan;
  plan.failRead = 2;
  host::dos::FaultScope faults(plan);

  ProfileDocument* document = ProfileCreate();
  EXPECT_LT(ProfileLoad(document, "C:\\IN.SET"), 0);
  // What was read before the failure stays in the document.
  EXPECT_STREQ(ProfileGet(document, "KEY0"), "value");
  ProfileDestroy(document);
}

TEST(ProfileFaults, AFailedWriteFailsTheSave) {
  zktest::VirtualPc pc;
  host::dos::FaultPlan plan;
  plan.failWrite = 1;
  host::dos::FaultScope faults(plan);

  ProfileDocument* document = ProfileCreate();
  ProfileSet(document, "A", "1");
  EXPECT_LT(ProfileSave(document, "C:\\OUT.SET"), 0);
  ProfileDestroy(document);
}

}  // namespace
