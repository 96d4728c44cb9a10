// The groups file: its text form, replacing items by title, and reading
// and writing it in the Windows directory.
#include "host/stf/program_groups.h"

#include <gtest/gtest.h>

#include "tests/support/virtual_pc.h"

namespace {

using host::stf::GroupItem;
using host::stf::ProgramGroup;

TEST(ProgramGroups, TextFormRoundTripsAndReplacesByTitle) {
  std::vector<ProgramGroup> groups = {{"Zelkon for Windows", {}}, {"Other", {{"Tool", "C:\\T.EXE"}}}};
  host::stf::PutItem(groups[0], {"Zelkon for Windows", "C:\\ZKWIN\\ZKWIN.EXE"});
  host::stf::PutItem(groups[0], {"DsGrab,C:\\ZKWIN\\DSGRAB.ICO", "C:\\ZKWIN\\DSGRAB.PIF"});
  host::stf::PutItem(groups[0], {"ZELKON FOR WINDOWS", "D:\\ZKWIN\\ZKWIN.EXE"});  // same title: replaced in place
  const std::string text = host::stf::FormatGroups(groups);
  EXPECT_EQ(text,
            "[Zelkon for Windows]\r\n"
            "ZELKON FOR WINDOWS=D:\\ZKWIN\\ZKWIN.EXE\r\n"
            "DsGrab,C:\\ZKWIN\\DSGRAB.ICO=C:\\ZKWIN\\DSGRAB.PIF\r\n"
            "\r\n"
            "[Other]\r\n"
            "Tool=C:\\T.EXE\r\n");
  EXPECT_EQ(host::stf::FormatGroups(host::stf::ParseGroups(text)), text);
}

TEST(ProgramGroups, HandEditedTextIsReadLeniently) {
  const auto groups = host::stf::ParseGroups(
      "; comment\nStray=before any group\n[ A ]\n[A]\n  X = C:\\X.EXE  \nno equals sign\n[A]\nx=C:\\Y.EXE\n");
  ASSERT_EQ(groups.size(), 1u);  // "[ A ]" has blanks at its ends and is passed over
  EXPECT_EQ(groups[0].name, "A");
  ASSERT_EQ(groups[0].items.size(), 1u);
  EXPECT_EQ(groups[0].items[0].command, "C:\\Y.EXE");
}

TEST(ProgramGroups, NamesTitlesAndCommandsThatCannotStandInTheFile) {
  EXPECT_TRUE(host::stf::IsValidItemTitle("DsGrab,C:\\ZKWIN\\DSGRAB.ICO"));
  for (const char* bad : {"", "a=b", "[a", ";a", "a\nb", " a"}) EXPECT_FALSE(host::stf::IsValidItemTitle(bad)) << bad;
  for (const char* bad : {"", "a]", "a\rb", "a "}) EXPECT_FALSE(host::stf::IsValidGroupName(bad)) << bad;
  EXPECT_FALSE(host::stf::IsValidItemCommand(""));
  EXPECT_FALSE(host::stf::IsValidItemCommand("C:\\A.EXE\r\n[Evil]"));
}

TEST(ProgramGroups, LoadAndSaveInTheWindowsDirectory) {
  zktest::VirtualPc pc;
  std::vector<ProgramGroup> groups;
  std::string reason;
  EXPECT_TRUE(host::stf::LoadGroups("C:\\WINDOWS", &groups, &reason)) << reason;  // no file yet: no groups
  EXPECT_TRUE(groups.empty());
  EXPECT_FALSE(host::stf::SaveGroups("C:\\WINDOWS", groups, &reason));  // no such directory
  pc.WriteFile('C', "WINDOWS/PMGROUPS.INI", "[Old]\r\nA=C:\\A.EXE\r\n");
  pc.WriteFile('C', "WINDOWS/WIN.INI", "[windows]\r\n");
  ASSERT_TRUE(host::stf::LoadGroups("C:\\WINDOWS", &groups, &reason)) << reason;
  groups.push_back({"New", {{"B", "C:\\B.EXE"}}});
  ASSERT_TRUE(host::stf::SaveGroups("C:\\WINDOWS\\", groups, &reason)) << reason;
  EXPECT_EQ(pc.ReadFile('C', "WINDOWS/PMGROUPS.INI"), "[Old]\r\nA=C:\\A.EXE\r\n\r\n[New]\r\nB=C:\\B.EXE\r\n");
  EXPECT_EQ(pc.ReadFile('C', "WINDOWS/WIN.INI"), "[windows]\r\n");
  EXPECT_FALSE(std::filesystem::exists(pc.Root('C') / "WINDOWS/PMGROUPS.$$$"));
}

}  // namespace
