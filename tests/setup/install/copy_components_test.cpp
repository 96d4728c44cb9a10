// The copy step on the sample media: every result code from a real cause,
// the second attempt, and bad source descriptions that change nothing.
#include "setup/install/copy_components.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "host/dos/faults/faults.h"
#include "host/stf/setup_toolkit.h"
#include "setup/resources.h"
#include "tests/setup/install/install_fixture.h"

namespace fs = std::filesystem;

namespace {

using zktest::PcFiles;

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every test builds its own CopyPc. The base constructor resets the global setup state, copies the
// media to A: and selects the components, and the body then attaches the installer to the frame.
// Variant 8 is not 11, so the INF is zkwin.inf.
struct CopyPc : zktest::InstallPc {
  explicit CopyPc(host::stf::ToolkitHooks hooks = {}) : InstallPc(ZelkonResources(), "zelkon", 8, std::move(hooks)) {
    const int token = FrameOpen("");
    InstallerAttach(token, FrameWindow());
  }
};

TEST(CopyComponents, InstallsTheDefaultSelectionFromTheSampleDisks) {
  CopyPc t;
  EXPECT_EQ(t.Copy(), COPY_OK);
  // Below strips the prefix and the whole maps are compared, so an extra file, a missing one or
  // different bytes all fail. The expected map has 15 entries, matching files=15 in the
  // transcript.
  EXPECT_EQ(zktest::Below(zktest::FilesOf(t.pc), "C:/ZKWIN/"), zktest::ZelkonDefaultInstall());
  EXPECT_TRUE(Holds(t.Transcript(), "copy begin files=15 bytes=")) << t.Transcript();
  EXPECT_TRUE(Holds(t.Transcript(), "copy end result=0\n"));
}

TEST(CopyComponents, EachCodeFromARealCause) {
  // Several rows share a code, such as the two COPY_ERR_CREATE ones, so the reason has to show
  // which cause was met. Backslashes in it are doubled, as the transcript writes them.
  struct Case {
    const char* name;
    std::function<void(CopyPc&)> arrange;
    std::int16_t code;
    const char* reason;  // in the transcript
  };
  // A missing file in a present disk directory gives COPY_ERR_SECTION, while a missing disk
  // directory gets as far as "copy begin" and ends in a request for the disk.
  const Case cases[] = {
      {"no INF in the source directory", [](CopyPc& t) { fs::remove(t.pc.Root('A') / "zkwin.inf"); },
       COPY_ERR_SOURCE, "cannot open A:\\\\zkwin.inf"},
      {"destination is a file", [](CopyPc& t) { t.pc.WriteFile('C', "ZKWIN", "a file"); }, COPY_ERR_CREATE,
       "C:\\\\ZKWIN exists and is not a directory"},
      {"destination on an absent drive", [](CopyPc&) { std::strcpy(gSetupState.szDestDir, "Q:\\ZKWIN"); },
       COPY_ERR_CREATE, "toolkit DestinationCreate failed"},
      {"a selected section the INF lacks",
       [](CopyPc& t) {
         std::string inf = t.pc.ReadFile('A', "zkwin.inf");
         // The new name has the same length but matches no selected section. The INF must contain
         // "[pcl]": with npos, replace would throw.
         inf.replace(inf.find("[pcl]"), 5, "[pcx]");
         t.pc.WriteFile('A', "zkwin.inf", inf);
       },
       COPY_ERR_SECTION, "the INF has no section [pcl]"},
      {"a section naming a missing file", [](CopyPc& t) { fs::remove(t.pc.Root('A') / "disk2/pcl4.flt"); },
       COPY_ERR_SECTION, "names A:\\\\DISK2\\\\PCL4.FLT, which is not on Zelkon for Windows Disk 2"},
      {"a full drive", [](CopyPc& t) { t.pc.SetFreeCap('C', 20000); t.pc.Boot(); }, COPY_ERR_DISKSPACE,
       "the files do not fit: C: needs "},
      {"cancel in the gauge", [](CopyPc& t) { t.front.cancelAt = 5; }, COPY_ERR_INCOMPLETE,
       "action cancel-copy"},
      {"cancel when asked for disk 3",
       [](CopyPc& t) { fs::rename(t.pc.Root('A') / "disk3", t.pc.Root('A') / "away"); }, COPY_ERR_INCOMPLETE,
       "copy begin files=15 bytes=1118\ndisk \"Zelkon for Windows Disk 3\" \"A:\\\\DISK3\\\\ZKWIN3.DAT\"\n"
       "action click Cancel\n"},
      {"a directory where a file goes", [](CopyPc& t) { fs::create_directories(t.pc.Root('C') / "ZKWIN/README.WRI"); },
       COPY_ERR_FAILED, "a directory has that name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyPc t;
    // This has to follow construction, because the constructor sets szDestDir and copies the
    // media, and would overwrite what a row arranges.
    c.arrange(t);
    EXPECT_EQ(t.Copy(), c.code);
    EXPECT_TRUE(Holds(t.Transcript(), c.reason)) << t.Transcript();
  }
}

TEST(CopyComponents, AnUnwritableDestination) {
  CopyPc t;
  host::dos::FaultPlan refuse;
  refuse.failOpen = 1;
  refuse.openNameFilter = "~WRT";
  // The plan holds until the end of the test, so it covers the whole Copy call. The filter keeps
  // the refusal to names with "~WRT", leaving the opens of the INF and the media alone.
  host::dos::FaultScope faults(refuse);
  EXPECT_EQ(t.Copy(), COPY_ERR_WRITABLE);
  EXPECT_TRUE(fs::is_directory(t.pc.Root('C') / "ZKWIN"));  // created in the step before: it stays
}

TEST(CopyComponents, ASecondAttemptClearsTheQueueInsteadOfReadingTheInfAgain) {
  // Declared before the PC because the hook holds a reference to it, so it must be destroyed after
  // the PC.
  std::vector<std::string> calls;
  host::stf::ToolkitHooks hooks;
  hooks.onCall = [&](const char* op) {
    if (std::strcmp(op, "SourceOpen") == 0 || std::strcmp(op, "CopyQueueClear") == 0) calls.push_back(op);
  };
  CopyPc t(hooks);
  // Too little for the files, so the first attempt stops after the INF is read and the queue
  // filled, which is the state the second attempt must handle.
  t.pc.SetFreeCap('C', 4096);
  t.pc.Boot();
  EXPECT_EQ(t.Copy(), COPY_ERR_DISKSPACE);
  fs::remove(t.pc.Root('A') / "zkwin.inf");  // proves the INF is not read again
  // Index 2 is drive C:, counting from A: as 0. The reset removes the cap altogether.
  t.pc.config().freeCaps[2].reset();
  t.pc.Boot();
  EXPECT_EQ(t.Copy(), COPY_OK);
  EXPECT_EQ(calls, (std::vector<std::string>{"SourceOpen", "CopyQueueClear"}));
  EXPECT_TRUE(Holds(t.Transcript(), "copy begin files=15 ")) << t.Transcript();  // not 30
}

TEST(CopyComponents, AFailedFirstReadIsTriedAgain) {
  CopyPc t;
  const std::string inf = t.pc.ReadFile('A', "zkwin.inf");
  fs::remove(t.pc.Root('A') / "zkwin.inf");
  EXPECT_EQ(t.Copy(), COPY_ERR_SOURCE);
  t.pc.WriteFile('A', "zkwin.inf", inf);
  // Only a successful read may be remembered. If the failed one were, this attempt would not pick
  // up the restored INF.
  EXPECT_EQ(t.Copy(), COPY_OK);
}

TEST(CopyComponents, TheSpaceCheckAtItsBoundary) {
  // The first attempt, on a drive with no room, tells what the files need.
  CopyPc t;
  t.pc.SetFreeCap('C', 1);
  t.pc.Boot();
  EXPECT_EQ(t.Copy(), COPY_ERR_DISKSPACE);
  const std::string transcript = t.Transcript();
  const std::size_t at = transcript.find("C: needs ");
  ASSERT_NE(at, std::string::npos) << transcript;
  // 9 is the length of "C: needs ", and stoull stops at the first character that is not a digit.
  const std::uint64_t need = std::stoull(transcript.substr(at + 9));
  // A need of 0 would make need - 1 below wrap to the largest 64-bit value.
  ASSERT_GT(need, 0u);

  // Short by exactly one byte: the shortfall is 1.
  t.pc.SetFreeCap('C', need - 1);
  t.pc.Boot();
  EXPECT_EQ(t.Copy(), COPY_ERR_DISKSPACE);
  // Exactly enough: the shortfall is 0 and the copy goes on.
  t.pc.SetFreeCap('C', need);
  // The third attempt on the same PC. Files left queued by the earlier two would raise the need
  // above this cap.
  t.pc.Boot();
  EXPECT_EQ(t.Copy(), COPY_OK);
  EXPECT_EQ(zktest::Below(zktest::FilesOf(t.pc), "C:/ZKWIN/"), zktest::ZelkonDefaultInstall());
}

TEST(CopyComponents, ResultsOfTheToolkitCondensed) {
  // Each row sets one of the two optionals. The empty one leaves its hook without a forced result.
  struct Case {
    const char* name;
    std::optional<std::int32_t> shortfall;
    std::optional<int> run;
    std::int16_t code;
  };
  // A negative shortfall lets the copy go on. For the run, zero and below are success, 48 alone is
  // COPY_ERR_INCOMPLETE, and its neighbours 47 and 49 show that other positive values are
  // COPY_ERR_FAILED.
  const Case cases[] = {
      {"a space check that failed itself is passed over", -1, {}, COPY_OK},
      {"a large surplus", -70000, {}, COPY_OK},
      {"48 ended before completion", {}, 48, COPY_ERR_INCOMPLETE},
      {"47 failed", {}, 47, COPY_ERR_FAILED},
      {"49 failed", {}, 49, COPY_ERR_FAILED},
      {"1 failed", {}, 1, COPY_ERR_FAILED},
      {"0 done", {}, 0, COPY_OK},
      {"-5 done", {}, -5, COPY_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::stf::ToolkitHooks hooks;
    hooks.copyQueueShortfallResult = c.shortfall;
    hooks.copyQueueRunResult = c.run;
    // The hooks are passed by value, so both results must be set before this line.
    CopyPc t(hooks);
    EXPECT_EQ(t.Copy(), c.code);
  }
}

TEST(CopyComponents, AnEmptySelectionRunsOnAnEmptyQueue) {
  CopyPc t;
  // The fixture has already made the default selection, so it is cleared here, with both index
  // bounds inclusive.
  for (int i = FirstComponentIndex(); i <= LastComponentIndex(); ++i) gComponentTable.rows[i].fSelected = 0;
  EXPECT_EQ(t.Copy(), COPY_OK);
  EXPECT_TRUE(Holds(t.Transcript(), "copy begin files=0 bytes=0\ncopy end result=0\n"));
  EXPECT_TRUE(fs::is_directory(t.pc.Root('C') / "ZKWIN"));
}

TEST(CopyComponents, BadSourceDescriptionsChangeNothing) {
  struct Case {
    const char* name;
    std::string inf;
    const char* reason;
  };
  const std::string head = "[disks]\r\n1 = .\r\n[install]\r\n";
  const Case cases[] = {
      {"empty", "", "no component sections"},
      {"binary", std::string("MZ\x90\0\3\0\0\0\4\0", 10), "binary data"},
      {"malformed", head + "1 ZKWIN.EX_\r\n", "line 4: a file line is"},
      {"escaping", head + "1, ..\\WINDOWS\\WIN.INI\r\n", "leaves the destination"},
      {"drive", head + "1, C:\\AUTOEXEC.BAT\r\n", "names a drive"},
      {"unknown disk", head + "7, README.WRI\r\n", "line 4: unknown disk \\\"7\\\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CopyPc t;
    // Gives the "escaping" row a real target: from C:\ZKWIN, ..\WINDOWS\WIN.INI is this file, so
    // overwriting it would show in the comparison.
    t.pc.WriteFile('C', "WINDOWS/WIN.INI", "[windows]\r\n");
    t.pc.WriteFile('A', "zkwin.inf", c.inf);
    // Taken after both writes, so only what Copy does can differ.
    const PcFiles before = zktest::FilesOf(t.pc);
    EXPECT_EQ(t.Copy(), COPY_ERR_SOURCE);
    EXPECT_TRUE(Holds(t.Transcript(), "toolkit SourceOpen failed \"A:\\\\zkwin.inf: ")) << t.Transcript();
    EXPECT_TRUE(Holds(t.Transcript(), c.reason)) << t.Transcript();
    EXPECT_EQ(zktest::FilesOf(t.pc), before);
    // Checked apart from the file map, which pairs names with bytes and need not show an empty
    // directory. The source is thus refused before the destination is created.
    EXPECT_FALSE(fs::exists(t.pc.Root('C') / "ZKWIN"));
  }
}

TEST(CopyComponents, AMissingFileChangesNothingOutsideTheDestination) {
  CopyPc t;
  fs::remove(t.pc.Root('A') / "disk3/zkwp.wcm");
  const PcFiles before = zktest::FilesOf(t.pc);
  EXPECT_EQ(t.Copy(), COPY_ERR_SECTION);
  // The snapshot needs no filter, since nothing is below C:/ZKWIN/ before the copy.
  EXPECT_EQ(zktest::Outside(zktest::FilesOf(t.pc), "C:/ZKWIN/"), before);
}

}  // namespace
