// The directory search over a virtual PC's drive: the entries in order as
// full paths, the three ways a search ends, and records it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/memory.h"
#include "lib/path.h"
#include "lib/status.h"
#include "tests/lib/stream_fake_dos.h"
#include "tests/support/virtual_pc.h"

namespace {

// Each test gets a fresh virtual PC, because googletest builds a new fixture per test: C:\DIR
// holds FILE.TXT and the directory SUB, and C:\DIR is current. Walk drives a whole search through
// open, steps and close, and returns the paths with the status that stopped it. The two long-path
// and error tests further down build their own PC instead, since they need other drive contents or
// forced DOS errors.
class DirSearchTest : public ::testing::Test {
 protected:
  DirSearchTest() {
    pc_.WriteFile('C', "DIR/FILE.TXT", "text");
    // SUB is created without any file, so a walk inside it can yield nothing but the two dot
    // entries.
    std::filesystem::create_directories(pc_.Root('C') / "DIR" / "SUB");
    pc_.SetCurrentDirectory("C:\\DIR");
    pc_.Boot();
    MemoryResetForTests();
  }

  // Every entry until the search ends, and the step status it ends with.
  std::vector<std::string> Walk(const char* directory, const char* pattern, std::uint16_t attributes,
                                int* ending, std::vector<std::uint8_t>* attribs = nullptr) {
    std::vector<std::string> found;
    DirSearch* search = DirSearchOpen(directory, pattern, attributes);
    EXPECT_NE(search, nullptr);
    if (search == nullptr) return found;
    char out[FULL_PATH_SIZE];
    // A successful step returns the caller's own buffer, so comparing with out tells an entry from
    // the null that ends the search.
    while (DirSearchNext(search, out) == out) {
      found.push_back(out);
      if (attribs != nullptr) attribs->push_back(search->findData.attrib);
    }
    *ending = search->stepStatus;
    // The ending status is copied before this extra step and before the close, so neither can
    // affect what the caller gets.
    EXPECT_EQ(DirSearchNext(search, out), nullptr) << "a search stays ended";
    EXPECT_EQ(DirSearchClose(search), 0);
    return found;
  }

  zktest::VirtualPc pc_;
};

TEST_F(DirSearchTest, AllEntriesInDirectoryOrder) {
  int ending = 0;
  std::vector<std::uint8_t> attribs;
  // 0x16 is the sum of the DOS attribute bits hidden (0x02), system (0x04) and directory (0x10);
  // without 0x10 the dot entries and SUB would be left out, as the next test shows.
  EXPECT_EQ(Walk("C:\\DIR", "*.*", 0x16, &ending, &attribs),
            (std::vector<std::string>{"C:\\DIR\\.", "C:\\DIR\\..", "C:\\DIR\\FILE.TXT", "C:\\DIR\\SUB"}));
  EXPECT_EQ(ending, ERR_NO_MORE_ENTRIES);
  ASSERT_EQ(attribs.size(), 4u);
  // The attributes run parallel to the paths: index 0 is the dot entry, 2 is FILE.TXT and 3 is
  // SUB.
  EXPECT_NE(attribs[0] & host::dos::kAttrDirectory, 0);
  EXPECT_EQ(attribs[2] & host::dos::kAttrDirectory, 0);
  EXPECT_NE(attribs[3] & host::dos::kAttrDirectory, 0);
}

TEST_F(DirSearchTest, FilesOnlyAndRelativeDirectories) {
  int ending = 0;
  EXPECT_EQ(Walk("C:\\DIR", "*.*", 0, &ending), (std::vector<std::string>{"C:\\DIR\\FILE.TXT"}));
  EXPECT_EQ(Walk("", "*.TXT", 0, &ending), (std::vector<std::string>{"C:\\DIR\\FILE.TXT"}));
  // SUB is resolved against the current directory C:\DIR, and the results still carry the drive
  // and the full path.
  EXPECT_EQ(Walk("SUB", "*.*", 0x10, &ending),
            (std::vector<std::string>{"C:\\DIR\\SUB\\.", "C:\\DIR\\SUB\\.."}));
  EXPECT_EQ(ending, ERR_NO_MORE_ENTRIES);
}

// Opening succeeds in both cases, as Walk checks; the missing directory or the lack of a match
// shows at the first step, and the status tells the two apart.
TEST_F(DirSearchTest, EndsAtOnceForAMissingPathOrNoMatch) {
  int ending = 0;
  EXPECT_TRUE(Walk("C:\\NODIR", "*.*", 0, &ending).empty());
  EXPECT_EQ(ending, ERR_PATH_NOT_FOUND);
  EXPECT_TRUE(Walk("C:\\DIR", "*.XYZ", 0, &ending).empty());
  EXPECT_EQ(ending, ERR_NO_MATCH);
}

TEST_F(DirSearchTest, RefusesWhatItsFieldsCannotHold) {
  // Three characters of root and 61 letters make 64, the longest directory accepted here; one more
  // letter is refused below. The pattern limit is 12 characters, a full 8.3 name, so the 13 of
  // 123456789.123 are refused.
  const std::string dir64 = "C:\\" + std::string(61, 'D');
  DirSearch* search = DirSearchOpen(dir64.c_str(), "12345678.123", 0);
  ASSERT_NE(search, nullptr);
  EXPECT_STREQ(search->directory, dir64.c_str());
  EXPECT_STREQ(search->pattern, "12345678.123");
  // The record is still marked as being before its first step, since opening it does not advance
  // the search.
  EXPECT_EQ(search->first, 1);
  EXPECT_EQ(DirSearchClose(search), 0);

  EXPECT_EQ(DirSearchOpen((dir64 + "X").c_str(), "*.*", 0), nullptr);
  EXPECT_EQ(DirSearchOpen("C:\\DIR", "123456789.123", 0), nullptr);
  EXPECT_EQ(DirSearchOpen(nullptr, "*.*", 0), nullptr);
  EXPECT_EQ(DirSearchOpen("C:\\DIR", nullptr, 0), nullptr);
  char out[FULL_PATH_SIZE];
  EXPECT_EQ(DirSearchNext(nullptr, out), nullptr);
}

// A relative directory below a deep current directory: an entry whose full
// path is longer than 79 characters is passed over and the walk goes on to
// the entries behind it.
TEST(DirSearchLongPaths, PassesOverAnEntryThatDoesNotFit) {
  zktest::VirtualPc pc;
  // 54 characters of current directory and the relative directory make a
  // prefix of 70: ZKWIN.EXE gives 79 characters and fits, LONGNAME.TXT 82.
  const std::string cwd = "C:\\A1111111\\A2222222\\A3333333\\A4444444\\A5555555\\A66666";
  // Three steps up from A66666 lead to A3333333, which is where the ZKWIN directory with the four
  // files lies.
  const std::string dir = "..\\..\\..\\ZKWIN";
  for (const char* name : {"A.TXT", "LONGNAME.TXT", "ZKWIN.EXE", "ZZ.TXT"})
    pc.WriteFile('C', std::string("A1111111/A2222222/A3333333/ZKWIN/") + name, "x");
  // This file exists to create the whole chain of directories that the current directory names.
  pc.WriteFile('C', "A1111111/A2222222/A3333333/A4444444/A5555555/A66666/KEEP", "");
  pc.SetCurrentDirectory(cwd);
  pc.Boot();
  MemoryResetForTests();
  DirSearch* search = DirSearchOpen(dir.c_str(), "*.*", 0);
  ASSERT_NE(search, nullptr);
  std::vector<std::string> found;
  char out[FULL_PATH_SIZE];
  while (DirSearchNext(search, out) == out) found.push_back(out);
  EXPECT_EQ(search->stepStatus, ERR_NO_MORE_ENTRIES);
  EXPECT_EQ(DirSearchClose(search), 0);
  // The expected paths keep the dot-dot parts as written: current directory and relative directory
  // are joined, not shortened.
  const std::string prefix = cwd + "\\" + dir + "\\";
  EXPECT_EQ(found, (std::vector<std::string>{prefix + "A.TXT", prefix + "ZKWIN.EXE", prefix + "ZZ.TXT"}));
}

// An error at the first step becomes one of three statuses; access denied has none of its own and
// ends the search like a normal end of entries.
TEST(DirSearchErrors, DosErrorsMapToStepStatus) {
  const struct {
    int dosError;
    int status;
  } cases[] = {{host::dos::kDosFileNotFound, ERR_NO_MATCH},
               {host::dos::kDosPathNotFound, ERR_PATH_NOT_FOUND},
               {host::dos::kDosNoMoreFiles, ERR_NO_MORE_ENTRIES},
               {host::dos::kDosAccessDenied, ERR_NO_MORE_ENTRIES}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dosError);
    zktest::FakePc pc;
    // Drives count from 0 for A, so 3 is D, and its current directory is stored without drive or
    // leading backslash.
    pc.dos.currentDrive = 3;
    pc.dos.cwd[3] = "WORK";
    pc.dos.findError = c.dosError;
    DirSearch* search = DirSearchOpen("SUB", "*.*", 0x16);
    ASSERT_NE(search, nullptr);
    char out[FULL_PATH_SIZE];
    EXPECT_EQ(DirSearchNext(search, out), nullptr);
    EXPECT_EQ(search->stepStatus, c.status);
    // One step makes exactly one find call, with drive, current directory, relative directory and
    // pattern joined into a single path.
    EXPECT_EQ(pc.dos.findPatterns, (std::vector<std::string>{"D:\\WORK\\SUB\\*.*"}));
    EXPECT_EQ(DirSearchClose(search), 0);
  }
}

}  // namespace
