// The groups file: how its lines are read, edited in place, and written
// back in the Windows directory.
#include "host/stf/program_groups.h"

#include <gtest/gtest.h>

#include "tests/support/virtual_pc.h"

namespace {

using host::stf::GroupsFile;

// Edits, reads and saves the groups file, comparing the whole text so that order and blank lines
// count too. AddGroup has to come before PutItem, which refuses a group that is not there. Groups
// and titles are matched in any case, and a title only by the part before its comma, so the new
// icon path of dsgrab replaces the old item where it stands.
TEST(ProgramGroups, ItemsAreAddedAfterTheLastAndReplacedByTitleInPlace) {
  GroupsFile file;
  file.AddGroup("Zelkon for Windows");
  file.AddGroup("Other");
  file.AddGroup("OTHER");  // already there
  ASSERT_TRUE(file.PutItem("other", {"Tool", "C:\\T.EXE"}));
  ASSERT_TRUE(file.PutItem("Zelkon for Windows", {"Zelkon for Windows", "C:\\ZKWIN\\ZKWIN.EXE"}));
  ASSERT_TRUE(file.PutItem("Zelkon for Windows", {"DsGrab,C:\\ZKWIN\\DSGRAB.ICO", "C:\\ZKWIN\\DSGRAB.PIF"}));
  ASSERT_TRUE(file.PutItem("Zelkon for Windows", {"ZELKON FOR WINDOWS", "D:\\ZKWIN\\ZKWIN.EXE"}));
  ASSERT_TRUE(file.PutItem("Zelkon for Windows", {"dsgrab,D:\\ZKWIN\\DSGRAB.ICO", "D:\\ZKWIN\\DSGRAB.PIF"}));
  EXPECT_FALSE(file.PutItem("Missing", {"A", "C:\\A.EXE"}));
  const std::string text = file.Text();
  EXPECT_EQ(text,
            "[Zelkon for Windows]\r\n"
            "ZELKON FOR WINDOWS=D:\\ZKWIN\\ZKWIN.EXE\r\n"
            "dsgrab,D:\\ZKWIN\\DSGRAB.ICO=D:\\ZKWIN\\DSGRAB.PIF\r\n"
            "\r\n"
            "[Other]\r\n"
            "Tool=C:\\T.EXE\r\n");
  EXPECT_EQ(GroupsFile(text).Text(), text);
}

// What the reader takes from a hand-edited file: a refused header starts a
// section of no group, so its items are nobody's; a later section of a
// name already seen is not the group.
TEST(ProgramGroups, WhatTheReaderTakes) {
  const std::string text =
      "; comment\nStray=before any group\n[A]\n  X = C:\\X.EXE  \nno equals sign\n[ B ]\nY=C:\\Y.EXE\n"
      "[a]\nZ=C:\\Z.EXE\n[C]\t\r\nW=C:\\W.EXE";
  const GroupsFile file(text);
  const auto groups = file.Groups();
  // [ B ] is refused for its spaces, so Y goes to no group, and Z under the repeated [a] is not
  // added to A. The tab after [C] does no harm. Text() still gives back every line, even those the
  // reader passed over.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, "A");
  ASSERT_EQ(groups[0].items.size(), 1u);
  EXPECT_EQ(groups[0].items[0].title, "X");
  EXPECT_EQ(groups[0].items[0].command, "C:\\X.EXE");
  EXPECT_EQ(groups[1].name, "C");
  ASSERT_EQ(groups[1].items.size(), 1u);
  EXPECT_FALSE(file.HasGroup("B"));
  EXPECT_FALSE(file.HasGroup(" B "));
  EXPECT_EQ(file.Text(), text);
}

TEST(ProgramGroups, NamesTitlesAndCommandsThatCannotStandInTheFile) {
  EXPECT_TRUE(host::stf::IsValidItemTitle("DsGrab,C:\\ZKWIN\\DSGRAB.ICO"));
  // Each would be read back as something else: an equals sign ends the title early, a leading
  // bracket starts a header, a semicolon a comment, and outer spaces are trimmed.
  for (const char* bad : {"", "a=b", "[a", ";a", "a\nb", " a"}) EXPECT_FALSE(host::stf::IsValidItemTitle(bad)) << bad;
  for (const char* bad : {"", "a]", "a\rb", "a ", "a\tb"}) EXPECT_FALSE(host::stf::IsValidGroupName(bad)) << bad;
  EXPECT_FALSE(host::stf::IsValidItemCommand(""));
  // A line break would end the item, and what follows would be read as a header of its own.
  EXPECT_FALSE(host::stf::IsValidItemCommand("C:\\A.EXE\r\n[Evil]"));
  EXPECT_EQ(host::stf::TitleKey("DsGrab,C:\\ZKWIN\\DSGRAB.ICO"), "DsGrab");
  EXPECT_EQ(host::stf::TitleKey("ReadMe"), "ReadMe");
}

TEST(ProgramGroups, LoadAndSaveInTheWindowsDirectory) {
  zktest::VirtualPc pc;
  GroupsFile file;
  std::string reason;
  EXPECT_TRUE(host::stf::LoadGroups("C:\\WINDOWS", &file, &reason)) << reason;  // no file yet: no groups
  EXPECT_EQ(file.Text(), "");
  // This has to come before the first WriteFile, which brings the directory into being; saving
  // does not create it.
  EXPECT_FALSE(host::stf::SaveGroups("C:\\WINDOWS", file, &reason));  // no such directory
  pc.WriteFile('C', "WINDOWS/PMGROUPS.INI", "[Old]\r\nA=C:\\A.EXE\r\n");
  pc.WriteFile('C', "WINDOWS/WIN.INI", "[windows]\r\n");
  ASSERT_TRUE(host::stf::LoadGroups("C:\\WINDOWS", &file, &reason)) << reason;
  file.AddGroup("New");
  ASSERT_TRUE(file.PutItem("New", {"B", "C:\\B.EXE"}));
  // The directory is taken with or without a backslash at its end.
  ASSERT_TRUE(host::stf::SaveGroups("C:\\WINDOWS\\", file, &reason)) << reason;
  EXPECT_EQ(pc.ReadFile('C', "WINDOWS/PMGROUPS.INI"), "[Old]\r\nA=C:\\A.EXE\r\n\r\n[New]\r\nB=C:\\B.EXE\r\n");
  EXPECT_EQ(pc.ReadFile('C', "WINDOWS/WIN.INI"), "[windows]\r\n");
  EXPECT_FALSE(std::filesystem::exists(pc.Root('C') / "WINDOWS/PMGROUPS.$$$"));
}

}  // namespace
