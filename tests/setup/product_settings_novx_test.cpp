// The NOVX build's settings: plq.set in the destination and the Windows
// directory, and the CD-ROM path read back from them.
#include <gtest/gtest.h>

#include <string>

#include "setup/product_settings.h"
#include "tests/setup/settings_fixture.h"

namespace {

using zktest::FilesOf;
using zktest::PcFiles;

// The destination's plq.set as the CD-ROM installs it, and what both
// copies hold afterwards.
const char kInstalled[] =
    "; settings\r\n[plq]\r\nDBTPATH=Z:\\OLD\\\r\nNAME = Family \r\nCPATH=X\r\nname=Later\r\nEMPTY=\r\n";
// What becomes of kInstalled: the comment, the section header and the empty EMPTY entry are
// dropped, and the later name=Later replaces NAME = Family because keys ignore case. The old
// DBTPATH and CPATH lines go too, and their new values stand at the end, CPATH being the TEMP
// directory with a backslash.
const char kWritten[] = "name=Later\r\nDBTPATH=E:\\\r\nCPATH=C:\\TEMP\\\r\n";

class NovxSettingsTest : public ::testing::Test {
 protected:
  NovxSettingsTest() : machine_(NovxResources(), 11) {}
  zktest::VirtualPc& pc() { return machine_.pc; }
  // The temporary files the system made in C:\TEMP.
  int TempFiles() {
    // Counts every entry of C:\TEMP, so a stray file there also fails the prefix check; rfind with
    // position 0 matches only at the start of the name.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(pc().Root('C') / "TEMP")) {
      std::string name = entry.path().filename().string();
      EXPECT_EQ(name.rfind("~XXX", 0), 0u) << name;
      ++count;
    }
    return count;
  }
  zktest::SettingsPc machine_;
};

TEST_F(NovxSettingsTest, InstallWritesBothCopies) {
  for (const char* cdPath : {"E:", "E:\\"}) {
    SCOPED_TRACE(cdPath);
    pc().WriteFile('C', "ZKWIN/PLQ.SET", kInstalled);
    std::strcpy(gSetupState.szCdPath, cdPath);
    EXPECT_EQ(ConfigureProduct(1), 0);
    EXPECT_STREQ(gSetupState.szCdPath, "E:\\");
    EXPECT_EQ(pc().ReadFile('C', "ZKWIN/PLQ.SET"), kWritten);
    EXPECT_EQ(pc().ReadFile('D', "WINDOWS/PLQ.SET"), kWritten);
  }
  EXPECT_EQ(TempFiles(), 2);  // one per install, left in place
}

TEST_F(NovxSettingsTest, WorkstationSetupWritesOnlyTheWindowsCopy) {
  pc().WriteFile('C', "ZKWIN/PLQ.SET", kInstalled);
  // In this mode the destination's file is only read: the Windows copy is still built from its
  // lines, so name=Later arrives there while the original keeps its old DBTPATH.
  gSetupState.nRunMode = 1;
  std::strcpy(gSetupState.szCdPath, "E:");
  EXPECT_EQ(ConfigureProduct(1), 0);
  EXPECT_EQ(pc().ReadFile('C', "ZKWIN/PLQ.SET"), kInstalled);
  EXPECT_EQ(pc().ReadFile('D', "WINDOWS/PLQ.SET"), kWritten);
}

TEST_F(NovxSettingsTest, TempDirectoryDefaultsToTheRootOfC) {
  pc().SetEnvironment("TEMP", "");
  // The variable has to be gone from the configuration before Boot, so that the machine starts
  // without a TEMP at all; CPATH then falls back to C:\.
  pc().config().environment.erase("TEMP");
  pc().Boot();
  pc().WriteFile('C', "ZKWIN/PLQ.SET", "DBTPATH=x\r\n");
  std::strcpy(gSetupState.szCdPath, "E:\\");
  ConfigureProduct(1);
  EXPECT_EQ(pc().ReadFile('D', "WINDOWS/PLQ.SET"), "DBTPATH=E:\\\r\nCPATH=C:\\\r\n");
}

TEST_F(NovxSettingsTest, InstallWithoutAReadableSettingsFileWritesNothing) {
  std::strcpy(gSetupState.szCdPath, "E:");
  pc().WriteFile('C', "AFILE", "not a directory");
  // A directory in the place of the file makes the name exist without being readable as text. It
  // is made before the snapshot, so it does not count as a change.
  std::filesystem::create_directories(pc().Root('C') / "ZKWIN" / "PLQ.SET");
  PcFiles before = FilesOf(pc());
  std::strcpy(gSetupState.szDestDir, "C:\\NONE");
  EXPECT_EQ(ConfigureProduct(1), 0);  // no plq.set in the destination
  std::strcpy(gSetupState.szDestDir, "C:\\ZKWIN");
  EXPECT_EQ(ConfigureProduct(1), 0);  // a directory of that name
  std::strcpy(gSetupState.szDestDir, "C:\\AFILE");
  EXPECT_EQ(ConfigureProduct(1), 0);  // a destination that is a file
  EXPECT_EQ(FilesOf(pc()), before);
  // Still without its backslash: when the settings cannot be loaded, even the path in the setup
  // state is left as it was, and no temporary file is made.
  EXPECT_STREQ(gSetupState.szCdPath, "E:");
  EXPECT_EQ(TempFiles(), 0);
}

TEST_F(NovxSettingsTest, InstallWithASettingsFileThatIsNoTidyText) {
  // A line too long for the local heap: the load fails, nothing is written.
  const std::string enormous = "DBTPATH=E:\\\r\nJUNK=" + std::string(40000, 'j');
  pc().WriteFile('C', "ZKWIN/PLQ.SET", enormous);
  PcFiles before = FilesOf(pc());
  EXPECT_EQ(ConfigureProduct(1), 0);
  EXPECT_EQ(FilesOf(pc()), before);

  // Binary bytes, Ctrl-Z and no line end: loaded as text lines.
  static const char kBinary[] = "\x01\xff\x00=q\r\nKEY=v\x1a\x1a\rLAST=\x80\x81";
  // The length is passed explicitly, because the text holds a NUL that would end a plain C string
  // after two bytes.
  pc().WriteFile('C', "ZKWIN/PLQ.SET", std::string(kBinary, sizeof kBinary - 1));
  std::strcpy(gSetupState.szCdPath, "E:");
  EXPECT_EQ(ConfigureProduct(1), 0);
  // The first line, with the NUL in its key, is dropped. The two Ctrl-Z bytes after v disappear,
  // the lone carriage return ends that line, and LAST keeps its high bytes and gains the line end
  // it lacked.
  EXPECT_EQ(pc().ReadFile('D', "WINDOWS/PLQ.SET"), "KEY=v\r\nLAST=\x80\x81\r\nDBTPATH=E:\\\r\nCPATH=C:\\TEMP\\\r\n");
}

TEST_F(NovxSettingsTest, RemovalDeletesTheWindowsCopyOnly) {
  pc().WriteFile('C', "ZKWIN/PLQ.SET", kWritten);
  pc().WriteFile('D', "WINDOWS/PLQ.SET", kWritten);
  // The [Zelkon] section belongs to the other build's removal, so here it must survive.
  pc().WriteFile('D', "WINDOWS/WIN.INI", "[Zelkon]\r\nA=1\r\n");
  PcFiles expected = FilesOf(pc());
  expected.erase("D:/WINDOWS/PLQ.SET");
  EXPECT_EQ(ConfigureProduct(0), 0);
  EXPECT_EQ(FilesOf(pc()), expected);
  EXPECT_EQ(ConfigureProduct(0), 0);  // already gone: no error
  EXPECT_EQ(FilesOf(pc()), expected);
}

TEST_F(NovxSettingsTest, CdPathFromTheWindowsCopyFirst) {
  struct Case {
    const char* name;
    const char* windowsCopy;  // null: no file
    const char* destinationCopy;
    const char* cdPath;
  };
  const Case cases[] = {
      {"Windows copy wins", "DBTPATH=W:\\\r\n", "DBTPATH=D:\\\r\n", "W:\\"},
      {"Windows copy without DBTPATH", "CPATH=C:\\\r\n", "dbtpath = D:\\\r\n", "D:\\"},
      {"Windows copy with DBTPATH deleted", "DBTPATH=\r\n", "DBTPATH=D:\\\r\n", "D:\\"},
      {"no Windows copy", nullptr, "DBTPATH=D:\\\r\n", "D:\\"},
      {"neither has it", "A=1\r\n", nullptr, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both copies are cleared first, so that a null in the table really means no file; removing a
    // file that is not there is no error.
    std::filesystem::remove(pc().Root('D') / "WINDOWS" / "PLQ.SET");
    std::filesystem::remove(pc().Root('C') / "ZKWIN" / "PLQ.SET");
    if (c.windowsCopy) pc().WriteFile('D', "WINDOWS/PLQ.SET", c.windowsCopy);
    if (c.destinationCopy) pc().WriteFile('C', "ZKWIN/PLQ.SET", c.destinationCopy);
    // A marker that shows whether the path was set: it must still be there when neither copy has a
    // DBTPATH.
    std::strcpy(gSetupState.szCdPath, "old");
    PcFiles before = FilesOf(pc());
    ReadCdPathFromSettings();
    EXPECT_STREQ(gSetupState.szCdPath, c.cdPath);
    EXPECT_EQ(FilesOf(pc()), before);
  }
}

}  // namespace
