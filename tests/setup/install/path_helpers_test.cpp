// Joining paths, the two existence tests and a directory's full path.
#include "setup/install/path_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/virtual_pc.h"

namespace {

namespace fs = std::filesystem;

TEST(JoinPath, OneBackslashBetween) {
  struct Case {
    const char* directory;
    const char* name;
    const char* joined;
  };
  const Case cases[] = {
      {"C:\\ZKWIN", "README.WRI", "C:\\ZKWIN\\README.WRI"},
      {"C:\\ZKWIN\\", "README.WRI", "C:\\ZKWIN\\README.WRI"},
      {"C:\\", "README.WRI", "C:\\README.WRI"},
      {"", "README.WRI", "\\README.WRI"},
      {"C:", "X", "C:\\X"},
  };
  for (const Case& c : cases) EXPECT_STREQ(JoinPath(c.directory, c.name), c.joined) << c.directory;
}

TEST(JoinPath, SharedBufferAndItsLimit) {
  char* first = JoinPath("C:\\A", "ONE");
  char* second = JoinPath("C:\\B", "TWO");
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "C:\\B\\TWO");

  // 79 characters fit; one more would be cut, so nothing is given.
  const std::string directory = "C:\\" + std::string(70, 'D');  // 73 characters
  EXPECT_EQ(std::string(JoinPath(directory.c_str(), "ABCDE")), directory + "\\ABCDE");
  EXPECT_STREQ(JoinPath(directory.c_str(), "ABCDEF"), "");
  EXPECT_STREQ(JoinPath((directory + "\\").c_str(), "ABCDEF"), "");
}

TEST(FileReadable, WhatCanBeOpenedForReading) {
  zktest::VirtualPc pc;
  fs::path readOnly = pc.WriteFile('C', "RO.TXT", "x");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read);
  pc.WriteFile('C', "SUB/FILE.TXT", "");
  ASSERT_EQ(mkfifo((pc.Root('C') / "PIPE").c_str(), 0600), 0);

  EXPECT_EQ(FileReadable("C:\\RO.TXT"), 1);
  EXPECT_EQ(FileReadable("c:\\sub\\file.txt"), 1);
  EXPECT_EQ(FileReadable("C:\\SUB"), 0);
  EXPECT_EQ(FileReadable("C:\\MISSING.TXT"), 0);
  EXPECT_EQ(FileReadable("C:\\PIPE"), 0);  // would block: never opened
  EXPECT_EQ(FileReadable("D:\\ANY.TXT"), 0);
  EXPECT_EQ(FileReadable(""), 0);
}

TEST(DirectoryExists, DirectoriesOnly) {
  zktest::VirtualPc pc;
  pc.WriteFile('C', "ZKWIN/FILE.TXT", "");
  EXPECT_EQ(DirectoryExists("C:\\ZKWIN"), 1);
  EXPECT_EQ(DirectoryExists("C:\\ZKWIN\\"), 1);
  EXPECT_EQ(DirectoryExists("C:\\ZKWIN\\FILE.TXT"), 0);
  EXPECT_EQ(DirectoryExists("C:\\NONE"), 0);
  EXPECT_EQ(DirectoryExists(""), 0);
}

// The full path as the DOS services reach the directory: relative forms,
// "." and "..", '/' and repeated separators, a bare drive.
TEST(ResolveDirectory, TheDirectoryDosReaches) {
  zktest::VirtualPc pc;
  pc.WriteFile('C', "WORK/SUB/X.TXT", "x");
  pc.AddDrive('D');
  pc.SetCurrentDirectory("C:\\WORK\\SUB");
  pc.Boot();
  struct Case {
    const char* typed;
    const char* full;  // null: no full path
  };
  const Case cases[] = {
      {"", "C:\\WORK\\SUB"},
      {".", "C:\\WORK\\SUB"},
      {"C:", "C:\\WORK\\SUB"},
      {"..", "C:\\WORK"},
      {"..\\..\\..\\..", "C:\\"},
      {"\\", "C:\\"},
      {"c:\\zkwin\\", "c:\\zkwin"},
      {"c:/a//b/./c/", "c:\\a\\b\\c"},
      {"C:\\A\\..\\B\\.", "C:\\B"},
      {"D:", "D:\\"},
      {"d:tools", "D:\\tools"},
      {"Q:\\X", "Q:\\X"},  // a full path needs no drive behind it
      {"Q:X", nullptr},    // a relative one needs its current directory
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    char out[80];
    EXPECT_EQ(ResolveDirectory(c.typed, out, sizeof out), c.full ? 1 : 0);
    if (c.full) {
      EXPECT_STREQ(out, c.full);
    }
  }
  // The result and its NUL in size bytes, or nothing.
  char small[8];
  EXPECT_EQ(ResolveDirectory("C:\\ABCD", small, sizeof small), 1);
  EXPECT_STREQ(small, "C:\\ABCD");
  EXPECT_EQ(ResolveDirectory("C:\\ABCDE", small, sizeof small), 0);
  EXPECT_STREQ(small, "");
}

}  // namespace
