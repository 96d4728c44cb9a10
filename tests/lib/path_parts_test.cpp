// Taking DOS path names apart, and the library's search path.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "lib/path.h"
#include "lib/status.h"
#include "lib/stream.h"
#include "tests/lib/stream_fake_dos.h"

namespace {

// Checks how the library takes a DOS path apart and how it searches a list of directories. A table
// of paths drives SplitPath, one test per row, while a plain test cuts the single-part functions
// short with small buffers. The search tests run on a FakePc, whose environment map supplies PATH,
// and follow a list from being set to the candidates built from it.
struct PartsCase {
  const char* path;
  const char* directory;
  const char* name;
  const char* extension;
};

class PathPartsTest : public ::testing::TestWithParam<PartsCase> {};

TEST_P(PathPartsTest, SplitsIntoItsParts) {
  const PartsCase& c = GetParam();
  char directory[SPLIT_DIRECTORY_SIZE];
  char name[SPLIT_NAME_SIZE];
  char extension[SPLIT_EXTENSION_SIZE];
  EXPECT_EQ(SplitPath(c.path, directory, name, extension), 0);
  EXPECT_STREQ(directory, c.directory);
  EXPECT_STREQ(name, c.name);
  EXPECT_STREQ(extension, c.extension);
}

// X.Y.Z shows that the name ends at the first dot while the extension starts after the last. The
// dot names . and .. count as directory, and LONGFILENAME.TEXT is cut to 8 and 3 characters.
INSTANTIATE_TEST_SUITE_P(Paths, PathPartsTest,
                         ::testing::Values(PartsCase{"D:\\TOOLS\\EDIT.EXE", "D:\\TOOLS\\", "EDIT", "EXE"},
                                           PartsCase{"SETUP", "", "SETUP", ""},
                                           PartsCase{"A:SETUP.EXE", "A:", "SETUP", "EXE"},
                                           PartsCase{"\\AUTOEXEC.BAT", "\\", "AUTOEXEC", "BAT"},
                                           PartsCase{"X.Y.Z", "", "X", "Z"},
                                           PartsCase{"DIR.X\\NAME", "DIR.X\\", "NAME", ""},
                                           PartsCase{"..", "..", "", ""},
                                           PartsCase{".", ".", "", ""},
                                           PartsCase{".PROFILE", "", "", ""},
                                           PartsCase{"\\LONGFILENAME.TEXT", "\\", "LONGFILE", "TEX"},
                                           PartsCase{"", "", "", ""}),
                         [](const ::testing::TestParamInfo<PartsCase>& info) {
                           // The path spelt in name characters: "\\" as "_", "." as "Dot".
                           std::string name;
                           for (const char* p = info.param.path; *p; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             else if (*p == '.') name += "Dot";
                             else if (*p == '\\') name += "_";
                           }
                           // GoogleTest refuses an empty test name, so the empty path needs a word
                           // of its own.
                           return name.empty() ? std::string("Empty") : name;
                         });

TEST(PathParts, CutsToTheGivenSizeAndCountsWhatItStored) {
  char out[6];
  // The size includes the terminator, so 6 bytes hold LONGF and the count is 5.
  EXPECT_EQ(PathBaseName("\\LONGFILENAME.TXT", out, 6), 5);
  EXPECT_STREQ(out, "LONGF");
  EXPECT_EQ(PathDirectory("C:\\ABCDEFGH\\X", out, 6), 5);
  EXPECT_STREQ(out, "C:\\AB");
  EXPECT_EQ(PathExtension("A.LONGEXT", out, 4), 3);
  EXPECT_STREQ(out, "LON");
  EXPECT_EQ(PathDirectory(nullptr, out, 6), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(PathBaseName("A.B", out, 0), 0);
}

class SearchPathTest : public ::testing::Test {
 protected:
  zktest::FakePc pc_;
};

TEST_F(SearchPathTest, DirectoryOfTheNameThenPath) {
  pc_.dos.environment["PATH"] = "D:\\DOS";
  EXPECT_EQ(SetSearchPath("A:\\SETUP.EXE"), 0);
  EXPECT_STREQ(GetSearchPath(), "A:\\;D:\\DOS");
  EXPECT_STREQ(SearchList(), "A:\\;D:\\DOS");
}

TEST_F(SearchPathTest, WithoutPathGivesTheDirectoryCount) {
  EXPECT_EQ(SetSearchPath("A:\\INSTALL\\SETUP.EXE"), 11);
  EXPECT_STREQ(GetSearchPath(), "A:\\INSTALL\\");
  EXPECT_EQ(SetSearchPath(nullptr), 0);
  EXPECT_EQ(GetSearchPath(), nullptr);
  EXPECT_EQ(SearchList(), nullptr);
  pc_.dos.environment["PATH"] = "C:\\BIN";
  EXPECT_STREQ(SearchList(), "C:\\BIN");
}

TEST_F(SearchPathTest, CandidatesWalkTheListToItsEnd) {
  const char* list = "E:\\TOOLS;A:;;D:\\;";
  char out[SEARCH_CANDIDATE_SIZE];
  std::vector<std::string> got;
  // Each call fills out and returns where the next element starts, or null after the last, so out
  // is stored before the loop tests at.
  for (const char* at = list; at != nullptr;) {
    at = NextSearchCandidate(out, at, "sub\\readme");
    got.push_back(out);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"E:\\TOOLS\\readme.", "A:readme.", "\\readme.", "D:\\readme."}));
}

TEST_F(SearchPathTest, TooLongElementGivesNoCandidate) {
  // 74 characters of element, a backslash and X.INI make 80: one too many.
  std::string list = "C:\\" + std::string(71, 'D') + ";B:";
  char out[SEARCH_CANDIDATE_SIZE + 8];
  std::memset(out, '#', sizeof out);
  const char* next = NextSearchCandidate(out, list.c_str(), "X.INI");
  EXPECT_STREQ(out, "");
  // An element that is too long costs only its own candidate: the walk goes on at B:.
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next, "B:");
  EXPECT_EQ(out[SEARCH_CANDIDATE_SIZE], '#');
  // One character less fits exactly.
  list = "C:\\" + std::string(70, 'D');
  // 73 + 1 + 5 characters make 79, and the terminator fills the buffer. Null here means the list
  // has ended, not that there is no candidate.
  EXPECT_EQ(NextSearchCandidate(out, list.c_str(), "X.INI"), nullptr);
  EXPECT_EQ(std::strlen(out), 79u);
  EXPECT_EQ(NextSearchCandidate(nullptr, list.c_str(), "X"), nullptr);
  EXPECT_EQ(NextSearchCandidate(out, nullptr, "X"), nullptr);
  EXPECT_STREQ(out, "");
}

}  // namespace
