// A whole NOVX installation from the sample CD-ROM and its removal, with
// every file of the virtual PC checked after each step.
#include <gtest/gtest.h>

#include <regex>

#include "setup/install/autoexec_path.h"
#include "setup/install/setup_frame.h"
#include "setup/install/tree_removal.h"
#include "setup/product_settings.h"
#include "setup/program_group.h"
#include "setup/resources.h"
#include "setup/string_loader.h"
#include "tests/setup/install/install_fixture.h"

namespace {

using zktest::PcFiles;

// Installs NOVX from drive E: and removes it again, one setup step at a time. The map expected
// models every file on the PC: each step's change is entered by hand and the whole map compared,
// so a stray write anywhere fails. The steps share gSetupState and build on each other's files, so
// their order matters.
const std::string kCd = "NOVX sample CD-ROM: ";
const char kAutoexec[] = "PATH C:\\DOS\r\n";
const char kSettings[] = "LANGUAGE=ENGLISH\r\nUNITS=METRIC\r\nDBTPATH=E:\\\r\nCPATH=C:\\TEMP\\\r\n";

std::string Text(std::uint16_t id) { return LoadResString(id); }

TEST(InstallRoundTrip, NovxFromTheSampleCdAndBack) {
  // Variant 11 selects novx.inf and the "novx" media selects drive E:, so the two arguments must
  // agree.
  zktest::InstallPc t(NovxResources(), "novx", 11);
  // Must follow the constructor, which resets the setup state.
  std::strcpy(gSetupState.szCdPath, "E:");  // as start-up finds it beside family.plq
  t.pc.WriteFile('C', "AUTOEXEC.BAT", kAutoexec);
  t.pc.WriteFile('C', "WINDOWS/WIN.INI", "[windows]\r\n");
  PcFiles expected = zktest::FilesOf(t.pc);

  ASSERT_EQ(OpenSetupFrame("E:\\"), 0);
  SetFrameTitle(gSetupState.szInstallCaption);
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  ASSERT_EQ(t.Copy(), COPY_OK);
  expected = zktest::With(expected, "C:/ZKWIN/",
                          {{"PLQ.EXE", kCd + "PLQ.EXE, the main program.\n"},
                           {"NOVXSET.EXE", kCd + "NOVXSET.EXE, the settings program.\n"},
                           {"README.WRI", kCd + "README.WRI, the read-me document.\n"},
                           {"PLQ.SET", t.pc.ReadFile('E', "program/plq.set")},
                           {"DATA/FAMILY.IDX", kCd + "FAMILY.IDX, the index of the family data.\n"}});
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  LoadResStringInto(52, gSetupState.szWork, sizeof gSetupState.szWork);
  // Kept in a string of its own, because szWork is a shared work buffer.
  const std::string group = gSetupState.szWork;
  ASSERT_EQ(CreateProgramGroup(gSetupState.szWork, gSetupState.szDestDir), 0);
  // String 52 serves twice, as the group's name and as the caption of its first item.
  expected["C:/WINDOWS/PMGROUPS.INI"] = "[" + group + "]\r\n" + Text(52) + "=C:\\ZKWIN\\PLQ.EXE\r\n" + Text(53) +
                                        "=C:\\ZKWIN\\NOVXSET.EXE\r\n" + Text(54) + "=C:\\ZKWIN\\README.WRI\r\n";
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  ASSERT_EQ(AddToAutoexecPath(gSetupState.szDestDir, 1), 0);
  expected["C:/AUTOEXEC.BAK"] = kAutoexec;
  expected["C:/AUTOEXEC.BAT"] = "PATH C:\\ZKWIN;C:\\DOS\r\n";
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  ConfigureProduct(1);
  // Configuring adds the missing backslash to "E:", and the settings carry that form as DBTPATH.
  EXPECT_STREQ(gSetupState.szCdPath, "E:\\");
  expected["C:/WINDOWS/PLQ.SET"] = kSettings;
  // Replaces the PLQ.SET that the copy step brought from the CD.
  expected["C:/ZKWIN/PLQ.SET"] = kSettings;
  // The system made an empty temporary file for CPATH, and it stays.
  PcFiles after = zktest::FilesOf(t.pc);
  PcFiles temporaries = zktest::Below(after, "C:/TEMP/");
  // An assertion that stops the test, since begin() is dereferenced next and must not be the end
  // of an empty map.
  ASSERT_EQ(temporaries.size(), 1u);
  EXPECT_TRUE(std::regex_match(temporaries.begin()->first, std::regex("~XXX[0-9A-F]{4}\\.TMP")))
      << temporaries.begin()->first;
  EXPECT_EQ(temporaries.begin()->second, "");
  // The name varies, so it is taken from the PC once its pattern has been checked.
  expected["C:/TEMP/" + temporaries.begin()->first] = "";
  EXPECT_EQ(after, expected);

  // Removal.
  std::snprintf(gSetupState.szWork, sizeof gSetupState.szWork, "%s", gSetupState.szDestDir);
  // Works on a copy in szWork; szDestDir is still needed to find the entry in the PATH.
  RemoveTree(gSetupState.szWork);
  expected = zktest::Outside(expected, "C:/ZKWIN/");
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  ASSERT_EQ(RemoveFromAutoexecPath(gSetupState.szDestDir, 1), 0);
  // The backup is overwritten: it now holds the file as it was just before the removal, not the
  // user's first one.
  expected["C:/AUTOEXEC.BAK"] = "PATH C:\\ZKWIN;C:\\DOS\r\n";
  expected["C:/AUTOEXEC.BAT"] = kAutoexec;
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  ConfigureProduct(0);
  // Only the settings file goes; PMGROUPS.INI, AUTOEXEC.BAK and the temporary file remain in the
  // expected map.
  expected.erase("C:/WINDOWS/PLQ.SET");
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);

  CloseSetupFrame();
  EXPECT_EQ(zktest::FilesOf(t.pc), expected);
}

}  // namespace
