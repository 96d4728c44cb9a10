// Opening disk streams: missing files, the search path, bad arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/path.h"
#include "lib/status.h"
#include "lib/stream.h"
#include "tests/lib/stream_calls.h"
#include "tests/lib/stream_fake_dos.h"

namespace {

using zktest::FakePc;

// Opens disk streams on a fake DOS and checks the result code, what the out pointer holds
// afterwards and which names were tried in what order. FakePc supplies the files, the environment
// and the log of tried names, so a search can be followed element by element. Here a missing file
// or a null name gives ERR_OPEN less 2, and a null out pointer gives ERR_OPEN less 22. The last
// test opens, writes and appends on a VirtualPc instead, using full paths with drive letters.
TEST(StreamOpen, MissingFileGivesNoSuchFile) {
  FakePc pc;
  // Starts as a non-null junk value, so the null check below proves that the failed open wrote the
  // pointer.
  Stream* s = reinterpret_cast<Stream*>(0x1);
  EXPECT_EQ(StreamOpen(&s, "NOFILE.TXT", OPEN_READ), ERR_OPEN - 2);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(pc.dos.OpenHandles(), 0u);
}

TEST(StreamOpen, FreshStreamHasAnEmptyWindowAtTheStart) {
  FakePc pc;
  pc.dos.Put("A.TXT", "abc");
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, "A.TXT", OPEN_READ), 0);
  EXPECT_EQ(s->flags, OPEN_READ);
  EXPECT_EQ(s->status, 0);
  EXPECT_EQ(s->position, 0);
  EXPECT_EQ(s->windowStart, 0);
  EXPECT_EQ(s->windowEnd, 0);
  EXPECT_EQ(s->bufferSize, STREAM_BUFFER_SIZE);
  EXPECT_NE(s->buffer, nullptr);
  EXPECT_EQ(s->cursor, s->buffer);
  EXPECT_EQ(s->deleteName, nullptr);
  EXPECT_EQ(s->origin, 0);
  EXPECT_EQ(zktest::Close(s), 0);
}

TEST(StreamOpen, BadArgumentsGiveOpenFailures) {
  FakePc pc;
  Stream* s = nullptr;
  EXPECT_EQ(StreamOpen(&s, nullptr, OPEN_READ), ERR_OPEN - 2);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(StreamOpen(nullptr, "A.TXT", OPEN_READ), ERR_OPEN - 22);
  // Both bad calls end before DOS is asked for any name.
  EXPECT_TRUE(pc.dos.tried.empty());
}

struct SearchCase {
  const char* name;
  const char* file;  // what the caller asks for
  // Compared whole and in order, so an extra or a missing attempt fails the case.
  std::vector<std::string> tried;
};

class StreamOpenSearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(StreamOpenSearchTest, TriesTheNameThenEachElement) {
  FakePc pc;
  pc.dos.environment["PATH"] = "E:\\TOOLS;D:\\";
  Stream* s = nullptr;
  EXPECT_EQ(StreamOpen(&s, GetParam().file, OPEN_READ | OPEN_SEARCH), ERR_OPEN - 2);
  EXPECT_EQ(pc.dos.tried, GetParam().tried);
}

// Only the first attempt uses the caller's name untouched. For the path elements the directory is
// dropped and the rest cut to eight characters, a dot and three, so longfilename.text is looked
// for as longfile.tex.
INSTANTIATE_TEST_SUITE_P(
    Candidates, StreamOpenSearchTest,
    ::testing::Values(
        SearchCase{"Plain", "setup.ini", {"setup.ini", "E:\\TOOLS\\setup.ini", "D:\\setup.ini"}},
        SearchCase{"CutTo8Dot3", "longfilename.text",
                   {"longfilename.text", "E:\\TOOLS\\longfile.tex", "D:\\longfile.tex"}},
        SearchCase{"NoDotGetsADot", "README", {"README", "E:\\TOOLS\\README.", "D:\\README."}},
        SearchCase{"OnlyTheBaseNameIsLookedFor", "SUB\\A.INI", {"SUB\\A.INI", "E:\\TOOLS\\A.INI", "D:\\A.INI"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreamOpen, SearchFindsTheFileInALaterElement) {
  FakePc pc;
  pc.dos.environment["PATH"] = "E:\\TOOLS;D:\\";
  pc.dos.Put("D:\\SETUP.INI", "[setup]");
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, "setup.ini", OPEN_READ | OPEN_SEARCH), 0);
  char line[16];
  // The text has no line end, so the line arrives together with ERR_EOF.
  EXPECT_EQ(StreamReadLine(s, line, sizeof line), ERR_EOF);
  EXPECT_STREQ(line, "[setup]");
  EXPECT_EQ(zktest::Close(s), 0);
}

TEST(StreamOpen, SearchUsesTheSavedSearchPathBeforePath) {
  FakePc pc;
  pc.dos.environment["PATH"] = "C:\\DOS";
  char saved[] = "A:\\;B:\\";
  ReplaceSearchPath(saved);
  Stream* s = nullptr;
  EXPECT_EQ(StreamOpen(&s, "X.INI", OPEN_READ | OPEN_SEARCH), ERR_OPEN - 2);
  // C:\DOS is missing from the list: a saved path takes the place of PATH and is not merely
  // searched ahead of it.
  EXPECT_EQ(pc.dos.tried, (std::vector<std::string>{"X.INI", "A:\\X.INI", "B:\\X.INI"}));
  // Takes the path away before the local array holding it goes out of scope.
  ReplaceSearchPath(nullptr);
}

TEST(StreamOpen, TooLongSearchElementIsSkipped) {
  FakePc pc;
  // The first element is 83 characters long before the file name is added. The closing semicolon
  // leaves an empty last element, which must not cause an attempt either.
  pc.dos.environment["PATH"] = "C:\\" + std::string(80, 'L') + ";D:\\;";
  Stream* s = nullptr;
  EXPECT_EQ(StreamOpen(&s, "X.INI", OPEN_READ | OPEN_SEARCH), ERR_OPEN - 2);
  EXPECT_EQ(pc.dos.tried, (std::vector<std::string>{"X.INI", "D:\\X.INI"}));
}

TEST(StreamOpen, NoSearchWithoutTheFlagOrForCreation) {
  FakePc pc;
  pc.dos.environment["PATH"] = "E:\\TOOLS";
  Stream* s = nullptr;
  EXPECT_EQ(StreamOpen(&s, "X.INI", OPEN_READ), ERR_OPEN - 2);
  ASSERT_EQ(StreamOpen(&s, "X.INI", OPEN_CREATE | OPEN_WRITE | OPEN_SEARCH), 0);
  EXPECT_EQ(zktest::Close(s), 0);
  // One entry comes from each open: the first had no search flag, and creation uses the name as
  // given in spite of the flag.
  EXPECT_EQ(pc.dos.tried, (std::vector<std::string>{"X.INI", "X.INI"}));
  EXPECT_EQ(pc.dos.counts.create, 1);
}

}  // namespace

#include "tests/support/virtual_pc.h"

namespace {

TEST(StreamOnVirtualPc, WriteReadAndMissingFiles) {
  zktest::VirtualPc pc;
  MemoryResetForTests();
  ReplaceSearchPath(nullptr);
  pc.WriteFile('C', "DATA/OLD.TXT", "0123456789");
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, "C:\\DATA\\NEW.TXT", OPEN_CREATE | OPEN_TRUNCATE | OPEN_READWRITE), 0);
  EXPECT_EQ(StreamWriteString(s, "line one\r\nline two"), 0);
  EXPECT_EQ(zktest::Close(s), 0);
  EXPECT_EQ(pc.ReadFile('C', "DATA/NEW.TXT"), "line one\r\nline two");

  // Append puts the start at position 10, so AB lands after the 9. It does not hold later writes
  // to the end: after the seek to 3, x replaces the 3.
  ASSERT_EQ(StreamOpen(&s, "c:\\data\\old.txt", OPEN_WRITE | OPEN_APPEND), 0);
  EXPECT_EQ(zktest::WriteBlock(s, "AB", 2), 2);
  EXPECT_EQ(zktest::Seek(s, 3, 0), 0);
  EXPECT_EQ(zktest::WriteByte(s, 'x'), 0);
  EXPECT_EQ(zktest::Close(s), 0);
  EXPECT_EQ(pc.ReadFile('C', "DATA/OLD.TXT"), "012x456789AB");

  EXPECT_EQ(StreamOpen(&s, "C:\\DATA\\NONE.TXT", OPEN_READ), ERR_OPEN - 2);
  // A missing directory, a drive that is not there and an overlong name are all reported like a
  // missing file.
  EXPECT_EQ(StreamOpen(&s, "C:\\NODIR\\NONE.TXT", OPEN_READ), ERR_OPEN - 2);
  EXPECT_EQ(StreamOpen(&s, "Q:\\NONE.TXT", OPEN_READ), ERR_OPEN - 2);
  EXPECT_EQ(StreamOpen(&s, ("C:\\" + std::string(300, 'L')).c_str(), OPEN_READ), ERR_OPEN - 2);
  EXPECT_EQ(s, nullptr);
}

}  // namespace
