// The product's Program Manager group: its items and command lines, the
// DsGrab item that depends on qtvwin.exe, and each failure code.
#include "setup/program_group.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "host/dos/faults.h"
#include "setup/resources.h"
#include "setup/setup_state.h"
#include "tests/host/stf/toolkit_fixture.h"

namespace fs = std::filesystem;

namespace {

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

const char kFiveItems[] =
    "[Zelkon for Windows]\r\n"
    "Zelkon for Windows=D:\\ZKWIN\\ZKWIN.EXE\r\n"
    "ZKSetup=D:\\ZKWIN\\ZKSETUP.EXE\r\n"
    "DsGrab,D:\\ZKWIN\\DSGRAB.ICO=D:\\ZKWIN\\DSGRAB.PIF\r\n"
    "ReadMe=D:\\ZKWIN\\README.WRI\r\n"
    "Application Notes=D:\\ZKWIN\\APPNOTE.WRI\r\n";

TEST(ProgramGroup, FourItemsWithoutQtvwin) {
  GroupPc t;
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
    EXPECT_EQ(ProbeQtvwin(), 1);
    EXPECT_EQ(CreateProgramGroup("Zelkon for Windows", ""), 0);
    EXPECT_EQ(t.Groups(), kFiveItems);
    // Installing again replaces the items instead of adding them twice.
    EXPECT_EQ(CreateProgramGroup("Zelkon for Windows", ""), 0);
    EXPECT_EQ(t.Groups(), kFiveItems);
  }
}

TEST(ProgramGroup, ItemNumbersOutsideTheBuild) {
  GroupPc t;
  GroupItem item;
  std::strcpy(item.szTitle, "untouched");
  for (int n : {0, -1, 3, 6}) EXPECT_EQ(GetGroupItem(static_cast<std::int16_t>(n), &item), 0) << n;
  EXPECT_STREQ(item.szTitle, "untouched");
  EXPECT_EQ(FirstGroupItem(), 1);
  EXPECT_EQ(LastGroupItem(), 5);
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
    plan.failOpen = 3;  // GroupCreate reads and writes the file; GroupShow reads it
    plan.openNameFilter = "PMGROUPS";
    auto faulty = host::dos::CreateFaultyDos(t.pc.dos(), plan);
    host::dos::ScopedDos scope(*faulty);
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
