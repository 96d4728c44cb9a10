// The product's Program Manager group: its items and command lines, the
// DsGrab item that depends on qtvwin.exe, and each failure code.
#include "setup/program_group.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "host/dos/faults/faults.h"
#include "setup/resources.h"
#include "setup/setup_state.h"
#include "tests/support/toolkit_fixture.h"

namespace fs = std::filesystem;

namespace {

// A PC with Windows on C and the product's directory on D. The setup state is global and outlives
// each test, so it is reset before the instance, variant and destination are filled in. Only
// D:\ZKWIN is created, whatever dest says; a test that needs another directory makes it itself.
struct GroupPc : zktest::ToolkitPc {
  explicit GroupPc(const char* dest = "D:\\ZKWIN") : ToolkitPc(ZelkonResources()) {
    pc.AddDrive('D');
    pc.Boot();
    fs::create_directories(pc.Root('C') / "WINDOWS");
    fs::create_directories(pc.Root('D') / "ZKWIN");
    ResetSetupState();
    gSetupState.hInstance = windows.instance();
    gSetupState.nVariant = 8;
    std::snprintf(gSetupState.szDestDir, sizeof gSetupState.szDestDir, "%s", dest);
  }
  std::string Groups() { return pc.ReadFile('C', "WINDOWS/PMGROUPS.INI"); }
};

const char kFourItems[] =
    "[Zelkon for Windows]\r\n"
    "Zelkon for Windows=D:\\ZKWIN\\ZKWIN.EXE\r\n"
    "ZKSetup=D:\\ZKWIN\\ZKSETUP.EXE\r\n"
    "ReadMe=D:\\ZKWIN\\README.WRI\r\n"
    "Application Notes=D:\\ZKWIN\\APPNOTE.WRI\r\n";

// The DsGrab item takes the third place, between ZKSetup and ReadMe, and its title carries the
// icon path after a comma.
const char kFiveItems[] =
    "[Zelkon for Windows]\r\n"
    "Zelkon for Windows=D:\\ZKWIN\\ZKWIN.EXE\r\n"
    "ZKSetup=D:\\ZKWIN\\ZKSETUP.EXE\r\n"
    "DsGrab,D:\\ZKWIN\\DSGRAB.ICO=D:\\ZKWIN\\DSGRAB.PIF\r\n"
    "ReadMe=D:\\ZKWIN\\README.WRI\r\n"
    "Application Notes=D:\\ZKWIN\\APPNOTE.WRI\r\n";

TEST(ProgramGroup, FourItemsWithoutQtvwin) {
  GroupPc t;
  // The second argument leaves no trace in the groups file or the transcript.
  EXPECT_EQ(CreateProgramGroup("Zelkon for Windows", "ignored"), 0);
  EXPECT_EQ(t.Groups(), kFourItems);
  EXPECT_EQ(t.Transcript(),
            "group \"Zelkon for Windows\"\n"
            "item \"Zelkon for Windows\" \"D:\\\\ZKWIN\\\\ZKWIN.EXE\"\n"
            "item \"ZKSetup\" \"D:\\\\ZKWIN\\\\ZKSETUP.EXE\"\n"
            "item \"ReadMe\" \"D:\\\\ZKWIN\\\\README.WRI\"\n"
            "item \"Application Notes\" \"D:\\\\ZKWIN\\\\APPNOTE.WRI\"\n");
}

TEST(ProgramGroup, FiveItemsWithQtvwinAndNoDoubledBackslash) {
  for (const char* dest : {"D:\\ZKWIN", "D:\\ZKWIN\\"}) {
    SCOPED_TRACE(dest);
    GroupPc t(dest);
    t.pc.WriteFile('D', "ZKWIN/qtvwin.exe", "viewer");
    // Checked here for its result only: CreateProgramGroup finds qtvwin.exe without a call to this
    // first, as the DsGrab test below shows.
    EXPECT_EQ(ProbeQtvwin(), 1);
    EXPECT_EQ(CreateProgramGroup("Zelkon for Windows", ""), 0);
    EXPECT_EQ(t.Groups(), kFiveItems);
    // Installing again replaces the items instead of adding them twice.
    EXPECT_EQ(CreateProgramGroup("Zelkon for Windows", ""), 0);
    EXPECT_EQ(t.Groups(), kFiveItems);
  }
}

// Groups files written by others or by hand: every line that is not one of
// the product's items stays as it was, where it was; the product's items
// go into the first section of its name and nowhere else.
TEST(ProgramGroup, OtherLinesOfTheGroupsFileAreKeptByteForByte) {
  const std::string ours = kFourItems;
  // The 2 skips the line end of the header. The table does the same once more to leave out the
  // first item, which stands apart there because it replaces an old line.
  const std::string items = ours.substr(ours.find("\r\n") + 2);  // the four item lines
  const std::string longItem = "Long=C:\\" + std::string(300, 'L') + ".EXE\r\n";
  const std::string hugeItem = "Huge=C:\\" + std::string(1000000, 'H') + ".EXE\r\n";
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const std::string accessories = "[Accessories]\r\nNotepad=C:\\WINDOWS\\NOTEPAD.EXE\r\n";
  // The expected texts follow a few rules. Without a section of the product's name, one is added
  // at the end after an empty line, and an unfinished last line is closed first. Within an
  // existing section an item with a known title is replaced where it stands, and a new one goes
  // after the last item recognised there: an old ReadMe stays first, followed by Zelkon for
  // Windows, ZKSetup and Application Notes. Lines after that point, such as the overlong item,
  // move down unchanged.
  const std::vector<Case> cases = {
      {"a header with blanks inside its brackets", accessories + "\r\n[ Games ]\r\nSol=C:\\WINDOWS\\SOL.EXE\r\n",
       accessories + "\r\n[ Games ]\r\nSol=C:\\WINDOWS\\SOL.EXE\r\n\r\n" + ours},
      {"a tab in a group name", accessories + "[Ga\tmes]\r\nSol=C:\\WINDOWS\\SOL.EXE\r\n",
       accessories + "[Ga\tmes]\r\nSol=C:\\WINDOWS\\SOL.EXE\r\n\r\n" + ours},
      {"an item over 255 characters", accessories + longItem, accessories + longItem + "\r\n" + ours},
      {"comments", "; groups of this PC\r\n" + accessories + "; end\r\n",
       "; groups of this PC\r\n" + accessories + "; end\r\n\r\n" + ours},
      {"a 1 MB item", accessories + hugeItem, accessories + hugeItem + "\r\n" + ours},
      {"line feeds only and no last line end", "[Accessories]\nNotepad=C:\\N.EXE",
       "[Accessories]\nNotepad=C:\\N.EXE\r\n\r\n" + ours},
      {"lines it does not take inside the product's own group",
       "[Zelkon for Windows]\r\n; mine\r\nZelkon for Windows=C:\\OLD\\ZKWIN.EXE\r\n" + longItem +
           "no equals sign\r\n",
       "[Zelkon for Windows]\r\n; mine\r\nZelkon for Windows=D:\\ZKWIN\\ZKWIN.EXE\r\n" +
           items.substr(items.find("\r\n") + 2) + longItem + "no equals sign\r\n"},
      {"a refused header right after the product's group",
       "[Zelkon for Windows]\r\nReadMe=C:\\OLD\\README.WRI\r\n[ Games ]\r\nReadMe=C:\\GAMES\\README.WRI\r\n",
       "[Zelkon for Windows]\r\nReadMe=D:\\ZKWIN\\README.WRI\r\nZelkon for Windows=D:\\ZKWIN\\ZKWIN.EXE\r\n"
       "ZKSetup=D:\\ZKWIN\\ZKSETUP.EXE\r\nApplication Notes=D:\\ZKWIN\\APPNOTE.WRI\r\n"
       "[ Games ]\r\nReadMe=C:\\GAMES\\README.WRI\r\n"},
      {"two sections of the product's name: the first is changed",
       "[Zelkon for Windows]\r\nReadMe=C:\\OLD\\README.WRI\r\n\r\n" + accessories +
           "\r\n[ZELKON FOR WINDOWS]\r\nKeep=C:\\KEEP.EXE\r\nReadMe=C:\\OLD2\\README.WRI\r\n",
       "[Zelkon for Windows]\r\nReadMe=D:\\ZKWIN\\README.WRI\r\nZelkon for Windows=D:\\ZKWIN\\ZKWIN.EXE\r\n"
       "ZKSetup=D:\\ZKWIN\\ZKSETUP.EXE\r\nApplication Notes=D:\\ZKWIN\\APPNOTE.WRI\r\n\r\n" +
           accessories + "\r\n[ZELKON FOR WINDOWS]\r\nKeep=C:\\KEEP.EXE\r\nReadMe=C:\\OLD2\\README.WRI\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GroupPc t;
    t.pc.WriteFile('C', "WINDOWS/PMGROUPS.INI", c.before);
    EXPECT_EQ(CreateProgramGroup("Zelkon for Windows", ""), 0);
    const std::string after = t.Groups();
    // Compared as a plain truth value with only the first 2000 characters shown, since EXPECT_EQ
    // would print both texts in full, over a megabyte each for the huge item.
    EXPECT_TRUE(after == c.after) << after.substr(0, 2000);
  }
}

// A groups file the toolkit will not read whole is refused, not rewritten.
TEST(ProgramGroup, AnOversizedGroupsFileIsLeftAlone) {
  GroupPc t;
  // With 1100000 letters this is over what the toolkit reads, while the 1000000 letters of the
  // huge item above are still accepted. The failure comes at the group itself, before any item is
  // tried.
  const std::string big = "[Big]\r\nBig=C:\\" + std::string(1100000, 'B') + ".EXE\r\n";
  t.pc.WriteFile('C', "WINDOWS/PMGROUPS.INI", big);
  EXPECT_EQ(CreateProgramGroup("Zelkon for Windows", ""), GROUP_ERR_CREATE);
  EXPECT_TRUE(t.Groups() == big);
}

// The DsGrab item's title carries its icon path after a comma; the title
// the replace rule compares is the text before it, so installing from
// another directory replaces the item instead of adding a second one.
TEST(ProgramGroup, DsGrabFromAnotherDirectoryReplacesTheItem) {
  GroupPc t("D:\\ZELKON");
  fs::create_directories(t.pc.Root('D') / "ZELKON");
  t.pc.WriteFile('D', "ZELKON/qtvwin.exe", "viewer");
  ASSERT_EQ(CreateProgramGroup("Zelkon for Windows", ""), 0);
  fs::create_directories(t.pc.Root('C') / "ZELKON");
  t.pc.WriteFile('C', "ZELKON/qtvwin.exe", "viewer");
  // Only the destination changes; the state and the groups file of the first installation stay, so
  // the second one meets the old items.
  std::snprintf(gSetupState.szDestDir, sizeof gSetupState.szDestDir, "%s", "C:\\ZELKON");
  ASSERT_EQ(CreateProgramGroup("Zelkon for Windows", ""), 0);
  EXPECT_EQ(t.Groups(),
            "[Zelkon for Windows]\r\n"
            "Zelkon for Windows=C:\\ZELKON\\ZKWIN.EXE\r\n"
            "ZKSetup=C:\\ZELKON\\ZKSETUP.EXE\r\n"
            "DsGrab,C:\\ZELKON\\DSGRAB.ICO=C:\\ZELKON\\DSGRAB.PIF\r\n"
            "ReadMe=C:\\ZELKON\\README.WRI\r\n"
            "Application Notes=C:\\ZELKON\\APPNOTE.WRI\r\n");
}

// A read-only groups file is never rewritten: installing what it already
// holds succeeds, anything new fails with the file as it was.
TEST(ProgramGroup, AReadOnlyGroupsFile) {
  GroupPc t;
  ASSERT_EQ(CreateProgramGroup("Zelkon for Windows", ""), 0);
  ASSERT_EQ(t.pc.dos().SetAttributes("C:\\WINDOWS\\PMGROUPS.INI", host::dos::kAttrReadOnly), host::dos::kDosOk);
  EXPECT_EQ(CreateProgramGroup("Zelkon for Windows", ""), 0);
  t.pc.WriteFile('D', "ZKWIN/qtvwin.exe", "viewer");
  // The group, Zelkon for Windows and ZKSetup are already there as wanted and need no write.
  // DsGrab, now third because of qtvwin.exe, is the first that does, so the error is the item's
  // and not the group's.
  EXPECT_EQ(CreateProgramGroup("Zelkon for Windows", ""), GROUP_ERR_ITEM);
  EXPECT_EQ(t.Groups(), kFourItems);
  EXPECT_FALSE(fs::exists(t.pc.Root('C') / "WINDOWS/PMGROUPS.$$$"));
}

TEST(ProgramGroup, ItemNumbersOutsideTheBuild) {
  GroupPc t;
  GroupItem item;
  std::strcpy(item.szTitle, "untouched");
  // The numbers run from 1 to 5, so 0, -1 and 6 lie outside. Number 3 is DsGrab, which is refused
  // here because this PC has no qtvwin.exe. A refused number must leave the caller's item as it
  // was.
  for (int n : {0, -1, 3, 6}) EXPECT_EQ(GetGroupItem(static_cast<std::int16_t>(n), &item), 0) << n;
  EXPECT_STREQ(item.szTitle, "untouched");
  EXPECT_EQ(FirstGroupItem(), 1);
  EXPECT_EQ(LastGroupItem(), 5);
  // The other build has fewer items, so 4, valid a moment ago, is now out of range; the product's
  // program is PLQ.EXE there.
  gSetupState.nVariant = 11;
  EXPECT_EQ(LastGroupItem(), 3);
  EXPECT_EQ(GetGroupItem(4, &item), 0);
  ASSERT_EQ(GetGroupItem(1, &item), 1);
  EXPECT_STREQ(item.szCommand, "D:\\ZKWIN\\PLQ.EXE");
}

TEST(ProgramGroup, FailureCodes) {
  {
    SCOPED_TRACE("no Windows directory: -8");
    GroupPc t;
    fs::remove(t.pc.Root('C') / "WINDOWS");
    EXPECT_EQ(CreateProgramGroup("Zelkon for Windows", ""), GROUP_ERR_CREATE);
  }
  {
    SCOPED_TRACE("groups file unreadable when shown: -10");
    GroupPc t;
    host::dos::FaultPlan plan;
    // GroupCreate writes the file through its temporary, then GroupShow
    // reads it (the look for a file not there yet opens nothing).
    plan.failOpen = 2;
    plan.openNameFilter = "PMGROUPS";
    host::dos::FaultScope faults(plan);
    EXPECT_EQ(CreateProgramGroup("Zelkon for Windows", ""), GROUP_ERR_SHOW);
  }
  {
    SCOPED_TRACE("a command line that does not fit: -9, no item added");
    GroupPc t(("D:\\" + std::string(70, 'X')).c_str());
    EXPECT_EQ(CreateProgramGroup("Zelkon for Windows", ""), GROUP_ERR_ITEM);
    EXPECT_EQ(t.Groups(), "[Zelkon for Windows]\r\n");
  }
}

}  // namespace
