// The toolkit operations as the setup program calls them: the frame, the
// install library, the source description, the destination checks, the
// copy run and Program Manager groups.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/dos/faults/faults.h"
#include "host/stf/setup_toolkit.h"
#include "tests/support/toolkit_fixture.h"

namespace fs = std::filesystem;

namespace {

// A plain search for a run of text, so two transcript lines are proved to follow one another only
// when a single part spans both.
bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The token ties the calls together: FrameOpen hands it out, InstallerAttach checks it, and after
// FrameClose it is stale, so CopyQueueRun answers 1 instead of the 0 of a finished copy.
TEST(Toolkit, FrameTitleAndInstallLibrary) {
  zktest::ToolkitPc t;
  EXPECT_EQ(FrameOpen("not empty"), 0);  // the frame takes no command text
  const int token = FrameOpen("");
  EXPECT_NE(token, 0);
  EXPECT_NE(token, -1);
  EXPECT_EQ(FrameToken(), token);
  const HWND frame = FrameWindow();
  EXPECT_TRUE(IsWindow(frame));
  EXPECT_EQ(InstallerAttach(token + 1, frame), 0);
  EXPECT_EQ(InstallerAttach(token, frame), 1);

  SetWindowText(frame, "Zelkon Installation");
  // The whole list is compared: neither the untitled open nor the refused attach may have shown a
  // frame.
  EXPECT_EQ(t.front.frames, std::vector<std::string>{"Zelkon Installation"});
  EXPECT_TRUE(Holds(t.Transcript(), "\nframe \"Zelkon Installation\"\n")) << t.Transcript();

  FrameClose();
  InstallerDetach();
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(t.front.frames.back(), "<hidden>");
  EXPECT_EQ(FrameToken(), 0);
  EXPECT_EQ(CopyQueueRun(token), 1);  // no frame: the copy cannot run
}

// A bare drive counts as a directory with or without its backslash, while a file, a missing
// directory, the absent drive Q: and an empty or null path give 0.
TEST(Toolkit, DirectoryPresentWithoutTheFrame) {
  zktest::ToolkitPc t;
  t.pc.WriteFile('C', "ZKWIN/ZKWIN.EXE", "x");
  struct Case {
    const char* path;
    int present;
  };
  for (const Case& c : {Case{"C:\\ZKWIN", 1}, Case{"c:\\zkwin\\", 1}, Case{"C:\\", 1}, Case{"C:", 1},
                        Case{"C:\\ZKWIN\\ZKWIN.EXE", 0}, Case{"C:\\NONE", 0}, Case{"Q:\\", 0}, Case{"", 0}}) {
    EXPECT_EQ(DirectoryPresent(c.path), c.present) << c.path;
  }
  EXPECT_EQ(DirectoryPresent(nullptr), 0);
}

TEST(Toolkit, SourceOpenPutsTheReasonInTheTranscript) {
  zktest::ToolkitPc t;
  t.pc.WriteFile('C', "SRC/ZKWIN.INF", "[disks]\n1 = .\n[install]\n1, ..\\..\\AUTOEXEC.BAT\n");
  EXPECT_EQ(SourceOpen("C:\\SRC\\ZKWIN.INF", 1, 0), 0);
  // The transcript escapes backslashes and quotes inside its quoted text, and the C++ literal
  // escapes them again, so one backslash of a path shows as four here.
  EXPECT_TRUE(Holds(t.Transcript(),
                    "toolkit SourceOpen failed \"C:\\\\SRC\\\\ZKWIN.INF: line 4: name \\\"..\\\\..\\\\AUTOEXEC.BAT\\\" "
                    "leaves the destination\"\n"))
      << t.Transcript();
  EXPECT_EQ(SourceOpen("C:\\SRC\\NONE.INF", 1, 0), 0);
  EXPECT_TRUE(Holds(t.Transcript(), "cannot open C:\\\\SRC\\\\NONE.INF")) << t.Transcript();
  EXPECT_EQ(CopyQueueAddSection("install", "C:\\SRC", "C:\\DEST"), 0);  // nothing read
}

TEST(Toolkit, DestinationCreateAndWritable) {
  zktest::ToolkitPc t;
  t.pc.WriteFile('C', "FILE", "a file");
  EXPECT_EQ(DestinationCreate("C:\\A\\B\\C\\", 1), 1);
  EXPECT_TRUE(fs::is_directory(t.pc.Root('C') / "A/B/C"));
  EXPECT_EQ(DestinationCreate("C:\\A\\B", 1), 1);  // already there
  EXPECT_EQ(DestinationCreate("C:\\FILE", 1), 0);
  EXPECT_TRUE(Holds(t.Transcript(), "C:\\\\FILE exists and is not a directory"));
  EXPECT_EQ(DestinationCreate("C:\\FILE\\SUB", 1), 0);
  EXPECT_EQ(DestinationCreate("Q:\\ZKWIN", 1), 0);
  EXPECT_EQ(DestinationCreate("", 1), 0);

  EXPECT_EQ(DestinationWritable("C:\\A\\B"), 1);
  // The test file is gone again: B holds only C.
  EXPECT_EQ(std::distance(fs::directory_iterator(t.pc.Root('C') / "A/B"), fs::directory_iterator()), 1);
  EXPECT_EQ(DestinationWritable("C:\\FILE"), 0);
  EXPECT_EQ(DestinationWritable("C:\\NONE"), 0);

  // The right to create a file is what counts: refused creation, not space.
  host::dos::FaultPlan refuse;
  refuse.failOpen = 1;
  refuse.openNameFilter = "~WRT";
  host::dos::FaultScope faults(refuse);
  // The same directory passed a few lines above, so the refused creation alone changes the answer.
  EXPECT_EQ(DestinationWritable("C:\\A\\B"), 0);
  EXPECT_TRUE(Holds(t.Transcript(), "toolkit DestinationWritable failed \"cannot create a file in C:\\\\A\\\\B"));
}

// A copy ready to run, built in the order the calls depend on: the frame gives the token, the
// attach needs it, and a section can be queued only once a source is open. A.TXT holds 4 bytes and
// B.TXT 6, hence the 10 bytes the tests expect. An ASSERT that fails in SetUp keeps the test body
// from running.
class ToolkitCopy : public testing::Test {
 protected:
  void SetUp() override {
    t.pc.WriteFile('C', "SRC/ZKWIN.INF", "[disks]\n1 = .\n[main]\n1, A.TXT\n1, B.TXT, dir=SUB\n");
    t.pc.WriteFile('C', "SRC/A.TXT", "aaaa");
    t.pc.WriteFile('C', "SRC/B.TXT", "bbbbbb");
    token = FrameOpen("");
    ASSERT_EQ(InstallerAttach(token, FrameWindow()), 1);
    ASSERT_EQ(SourceOpen("C:\\SRC\\ZKWIN.INF", 1, 0), 1);
    ASSERT_EQ(CopyQueueAddSection("main", "C:\\SRC\\", "C:\\DEST"), 1);
  }
  zktest::ToolkitPc t;
  int token = 0;
};

TEST_F(ToolkitCopy, RunShowsTheGaugeAndWritesTheTranscript) {
  EXPECT_EQ(CopyQueueRun(token), 0);
  EXPECT_EQ(t.front.began, std::vector<std::string>{"2/10"});
  EXPECT_EQ(t.front.ends, std::vector<int>{0});
  EXPECT_EQ(t.front.last.filesTotal, 2);
  EXPECT_EQ(t.front.last.bytesDone, 10u);
  EXPECT_TRUE(Holds(t.Transcript(), "copy begin files=2 bytes=10\ncopy end result=0\n")) << t.Transcript();
  EXPECT_EQ(t.pc.ReadFile('C', "DEST/SUB/B.TXT"), "bbbbbb");
  // The run emptied the queue: a second one copies nothing.
  EXPECT_EQ(CopyQueueRun(token), 0);
  EXPECT_EQ(t.front.began.back(), "0/0");
}

// Result 48 marks the cancelled run, against 0 for a finished one. The transcript must show the
// cancel between begin and end, and the second file must not have been written.
TEST_F(ToolkitCopy, CancelInTheGaugeEndsBeforeCompletion) {
  t.front.cancelAt = 3;
  EXPECT_EQ(CopyQueueRun(token), 48);
  EXPECT_TRUE(Holds(t.Transcript(), "copy begin files=2 bytes=10\naction cancel-copy\ncopy end result=48\n"))
      << t.Transcript();
  EXPECT_FALSE(fs::exists(t.pc.Root('C') / "DEST/SUB/B.TXT"));
}

// Zero or less means the queue fits, a positive figure that it does not. Room is counted in whole
// allocation units, so even a file of 4 bytes takes a full one.
TEST_F(ToolkitCopy, ShortfallAgainstTheReportedFreeSpace) {
  char work[3][32] = {};
  EXPECT_LE(CopyQueueShortfall(work[0], work[1], work[2]), 0);
  t.pc.SetFreeCap('C', 100);  // two files need two allocation units
  t.pc.Boot();
  // The queue built in SetUp outlives Boot: the same two files are now measured against the capped
  // drive.
  EXPECT_GT(CopyQueueShortfall(work[0], work[1], work[2]), 0);
  EXPECT_TRUE(Holds(t.Transcript(), "toolkit CopyQueueShortfall failed \"the files do not fit: C: needs "))
      << t.Transcript();
  EXPECT_EQ(work[1][0], '2');  // the work areas hold the figures as text
  CopyQueueClear();
  EXPECT_EQ(CopyQueueShortfall(work[0], work[1], work[2]), 0);
}

// Groups are sections of PMGROUPS.INI with one title=command line for each item, and their names
// match in any case. An equals sign within a title would split such a line in the wrong place, and
// that title is refused.
TEST(ToolkitGroups, KeptInTheWindowsDirectory) {
  zktest::ToolkitPc t;
  EXPECT_EQ(GroupCreate("Zelkon for Windows", "", 0x500), 0);  // no Windows directory yet
  fs::create_directories(t.pc.Root('C') / "WINDOWS");
  EXPECT_EQ(GroupShow("Zelkon for Windows", "1", 0), 0);  // no such group
  EXPECT_EQ(GroupCreate("Zelkon for Windows", "", 0x500), 1);
  EXPECT_EQ(GroupCreate("Zelkon for Windows", "", 0x500), 1);  // exists: still true
  EXPECT_EQ(GroupShow("ZELKON FOR WINDOWS", "1", 0), 1);
  EXPECT_EQ(GroupItemAdd("Zelkon for Windows", "ReadMe", "C:\\ZKWIN\\README.WRI", 0x400), 1);
  // Adding a title again replaces its command line, so the file below names D: and no longer C:.
  EXPECT_EQ(GroupItemAdd("Zelkon for Windows", "ReadMe", "D:\\ZKWIN\\README.WRI", 0x400), 1);
  EXPECT_EQ(GroupItemAdd("Zelkon for Windows", "Bad=Title", "C:\\X.EXE", 0x400), 0);
  EXPECT_EQ(GroupItemAdd("Zelkon for Windows", "Empty", "", 0x400), 0);
  EXPECT_EQ(GroupItemAdd("Other", "ReadMe", "C:\\X.EXE", 0x400), 0);
  // The whole file is compared, so this also proves that the repeated GroupCreate made no second
  // section and that the three refused items left no trace.
  EXPECT_EQ(t.pc.ReadFile('C', "WINDOWS/PMGROUPS.INI"), "[Zelkon for Windows]\r\nReadMe=D:\\ZKWIN\\README.WRI\r\n");
  EXPECT_TRUE(Holds(t.Transcript(), "group \"Zelkon for Windows\"\n"));
  EXPECT_TRUE(Holds(t.Transcript(), "item \"ReadMe\" \"D:\\\\ZKWIN\\\\README.WRI\"\n"));
  EXPECT_TRUE(Holds(t.Transcript(), "toolkit GroupItemAdd failed \"\\\"\\\" cannot be a command line\"\n"))
      << t.Transcript();
}

}  // namespace
