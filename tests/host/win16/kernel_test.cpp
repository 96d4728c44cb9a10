// KERNEL: version and Windows directory from the environment, WIN.INI
// editing and temporary files on a virtual PC.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "host/dos/faults/faults.h"
#include "host/win16/windows.h"
#include "tests/support/fake_front_end.h"
#include "tests/support/virtual_pc.h"

namespace {

// Lays the variables out as a C environment block, an array of pointers closed by a null. The
// pointers lead into vars, which is taken by value and so stays alive and writable during the
// call. The configuration is returned even when parsing fails; callers look at ok first.
host::win16::WindowsConfig Parse(std::vector<std::string> vars, bool* ok, std::string* error) {
  std::vector<char*> envp;
  for (auto& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  host::win16::WindowsConfig config;
  *ok = host::win16::ParseWindowsConfig(envp.data(), &config, error);
  return config;
}

TEST(WindowsConfigTest, VersionsAndWindowsDirectory) {
  struct Case {
    std::vector<std::string> vars;
    // The minor number as Windows reports it: the setting 3.1 means 10, and 3.11 means 11. With no
    // variables set the version is 3.10.
    int major, minor;
    const char* dir;
  } cases[] = {
      {{}, 3, 10, "C:\\WINDOWS"},
      {{"ZKMEDIA_WINVER=3.0"}, 3, 0, "C:\\WINDOWS"},
      {{"ZKMEDIA_WINVER=3.1"}, 3, 10, "C:\\WINDOWS"},
      {{"ZKMEDIA_WINVER=3.11", "ZKMEDIA_WINDIR=D:\\WIN31"}, 3, 11, "D:\\WIN31"},
  };
  for (const Case& c : cases) {
    bool ok;
    std::string error;
    auto config = Parse(c.vars, &ok, &error);
    ASSERT_TRUE(ok) << error;
    // Built anew for each case, since the configuration is handed over at construction.
    zktest::WindowsFixture fx(ZelkonResources(), config);
    DWORD v = GetVersion();
    // The low word holds the major version in its low byte and the minor in its high byte, so 3.10
    // reads as 0x0A03.
    EXPECT_EQ(LOBYTE(LOWORD(v)), c.major);
    EXPECT_EQ(HIBYTE(LOWORD(v)), c.minor);
    char dir[78];
    // With enough room the result is the length without the terminator, 10 for C:\WINDOWS. When
    // the buffer is too small it is the size required with the terminator, 11.
    EXPECT_EQ(GetWindowsDirectory(dir, sizeof dir), std::strlen(c.dir));
    EXPECT_STREQ(dir, c.dir);
    char tiny[4];
    EXPECT_EQ(GetWindowsDirectory(tiny, sizeof tiny), std::strlen(c.dir) + 1);  // the size it needs
  }
  // Accepted versions must be spelled exactly: 3.10 is refused although 3.1 reports minor 10, and
  // so are a leading zero and a trailing space. A directory needs a drive and backslashes.
  for (const char* bad : {"ZKMEDIA_WINVER=3", "ZKMEDIA_WINVER=three", "ZKMEDIA_WINVER=3.111", "ZKMEDIA_WINVER=",
                          "ZKMEDIA_WINVER=3.2", "ZKMEDIA_WINVER=4.0", "ZKMEDIA_WINVER=2.0", "ZKMEDIA_WINVER=3.10",
                          "ZKMEDIA_WINVER=3.01", "ZKMEDIA_WINVER=03.1", "ZKMEDIA_WINVER=3.1 ",
                          "ZKMEDIA_WINDIR=WINDOWS", "ZKMEDIA_WINDIR=C:/WINDOWS", "ZKMEDIA_WINDIR="}) {
    bool ok;
    std::string error;
    Parse({bad}, &ok, &error);
    EXPECT_FALSE(ok) << bad;
    std::string name(bad, std::strchr(bad, '=') - bad);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with the variable's name and a colon.
    EXPECT_EQ(error.rfind(name + ":", 0), 0u) << error;
  }
}

class ProfileTest : public ::testing::Test {
 protected:
  // Writes and reads go straight to the file on the virtual drive, past the profile functions, so
  // line ends are compared exactly.
  void WinIni(const std::string& text) { pc.WriteFile('C', "WINDOWS/WIN.INI", text); }
  std::string WinIni() { return pc.ReadFile('C', "WINDOWS/WIN.INI"); }
  // Declared before fx, so the virtual PC is there before Windows starts on it and is destroyed
  // after it.
  zktest::VirtualPc pc;
  zktest::WindowsFixture fx;
};

TEST_F(ProfileTest, EditsKeepEverythingElse) {
  // Holds what an edit could easily lose: comments, a key without a value, blank lines between
  // sections and neighbouring sections.
  const std::string before =
      "; my settings\r\n[windows]\r\nload=\r\n\r\n[Zelkon]\r\nPath=C:\\ZKWIN\r\n; keep me\r\nFonts=US\r\n\r\n"
      "[embedding]\r\nZKWIN1.0=Zelkon,Zelkon,zkwin.exe,picture\r\nPackage=Package\r\n";
  struct Case {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
    // The whole file expected. A replaced key takes the caller's spelling while the section
    // heading keeps its own; an added key goes in front of the blank line that closes the section;
    // a new section is set off by a blank line.
    std::string after;
  } cases[] = {
      {"replace a key (any case)", "zelkon", "path", "D:\\ZK",
       "; my settings\r\n[windows]\r\nload=\r\n\r\n[Zelkon]\r\npath=D:\\ZK\r\n; keep me\r\nFonts=US\r\n\r\n"
       "[embedding]\r\nZKWIN1.0=Zelkon,Zelkon,zkwin.exe,picture\r\nPackage=Package\r\n"},
      {"add a key at the section's end", "Zelkon", "Mode", "1",
       "; my settings\r\n[windows]\r\nload=\r\n\r\n[Zelkon]\r\nPath=C:\\ZKWIN\r\n; keep me\r\nFonts=US\r\nMode=1\r\n\r\n"
       "[embedding]\r\nZKWIN1.0=Zelkon,Zelkon,zkwin.exe,picture\r\nPackage=Package\r\n"},
      {"no value removes the key", "embedding", "ZKWIN1.0", nullptr,
       "; my settings\r\n[windows]\r\nload=\r\n\r\n[Zelkon]\r\nPath=C:\\ZKWIN\r\n; keep me\r\nFonts=US\r\n\r\n"
       "[embedding]\r\nPackage=Package\r\n"},
      {"no key removes the section", "Zelkon", nullptr, nullptr,
       "; my settings\r\n[windows]\r\nload=\r\n\r\n[embedding]\r\nZKWIN1.0=Zelkon,Zelkon,zkwin.exe,picture\r\n"
       "Package=Package\r\n"},
      {"a new section goes at the end", "New", "a", "b", before + "\r\n[New]\r\na=b\r\n"},
      {"removing what is not there changes nothing", "Gone", nullptr, nullptr, before},
  };
  for (const Case& c : cases) {
    // The edits change the file on disk, so each case starts by restoring it.
    WinIni(before);
    EXPECT_TRUE(WriteProfileString(c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(WinIni(), c.after) << c.name;
  }
}

TEST_F(ProfileTest, CreatesWinIniAndMendsBareLineFeeds) {
  // Writing this file creates the WINDOWS directory while leaving WIN.INI absent.
  pc.WriteFile('C', "WINDOWS/KEEP", "");
  EXPECT_TRUE(WriteProfileString("Zelkon", "Path", "C:\\ZKWIN"));
  EXPECT_EQ(WinIni(), "[Zelkon]\r\nPath=C:\\ZKWIN\r\n");
  // Has a bare line feed and no line end after the last key. The rewrite turns both into CR LF, so
  // the new key does not run on from x=1.
  WinIni("[a]\nx=1");
  EXPECT_TRUE(WriteProfileString("a", "y", "2"));
  EXPECT_EQ(WinIni(), "[a]\r\nx=1\r\ny=2\r\n");
  EXPECT_FALSE(WriteProfileString(nullptr, "k", "v"));
}

// A write that fails or falls short, and a read-only WIN.INI: FALSE, the
// old file byte for byte, no WIN.$$$ beside it. A good rewrite keeps the
// file's mode.
TEST_F(ProfileTest, AFailedWriteLeavesWinIniAsItWas) {
  namespace fs = std::filesystem;
  const std::string before = "[windows]\r\nload=\r\n[Zelkon]\r\nPath=C:\\ZKWIN\r\n";
  for (bool shortWrite : {false, true}) {
    SCOPED_TRACE(shortWrite ? "short" : "fail");
    WinIni(before);
    host::dos::FaultPlan plan;
    // Makes the first write go wrong; shortWrite chooses between writing too little and failing
    // outright.
    plan.failWrite = 1;
    plan.shortWrite = shortWrite;
    // Lasts until the end of the loop body, so the next pass can restore WIN.INI without a fault.
    host::dos::FaultScope faults(plan);
    EXPECT_FALSE(WriteProfileString("Zelkon", nullptr, nullptr));
    EXPECT_EQ(WinIni(), before);
    EXPECT_FALSE(fs::exists(pc.Root('C') / "WINDOWS" / "WIN.$$$"));
  }
  fs::path winIni = pc.Root('C') / "WINDOWS" / "WIN.INI";
  // Here no fault is injected: the file's read-only mode alone has to make the call fail.
  fs::permissions(winIni, fs::perms::owner_read);
  EXPECT_FALSE(WriteProfileString("Zelkon", nullptr, nullptr));
  EXPECT_EQ(WinIni(), before);
  EXPECT_FALSE(fs::exists(pc.Root('C') / "WINDOWS" / "WIN.$$$"));
  // An uncommon mode, 0640, so that a rewrite which gave the file default permissions would be
  // noticed.
  fs::permissions(winIni, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(WriteProfileString("Zelkon", nullptr, nullptr));
  EXPECT_EQ(WinIni(), "[windows]\r\nload=\r\n");
  EXPECT_EQ(fs::status(winIni).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ProfileTest, FailsWithoutAWindowsDirectory) {
  EXPECT_FALSE(WriteProfileString("Zelkon", "Path", "x"));  // C:\WINDOWS does not exist
}

TEST(TempFileTest, UniqueEmptyFilesInTemp) {
  zktest::VirtualPc pc;
  pc.WriteFile('C', "TEMP/KEEP", "");
  pc.SetEnvironment("TEMP", "C:\\TEMP");
  // The environment is set before booting, and Windows is started after that, so that it sees the
  // new TEMP.
  pc.Boot();
  zktest::WindowsFixture fx;
  char first[144], second[144];
  int a = GetTempFileName(0, "stfx", 0, first);
  // The same arguments again. A number of 0 asks for a unique name, and the first file already
  // exists, so the second name must differ.
  int b = GetTempFileName(0, "stfx", 0, second);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_NE(std::string(first), std::string(second));
  // Only the first three letters of the prefix are used, in upper case after a tilde: stfx gives
  // ~STF.
  EXPECT_EQ(std::string(first).rfind("C:\\TEMP\\~STF", 0), 0u) << first;
  EXPECT_EQ(std::strlen(first), std::strlen("C:\\TEMP\\~STF0001.TMP"));
  std::string name = std::string(first).substr(8);
  EXPECT_EQ(pc.ReadFile('C', "TEMP/" + name), "");
}

// Without a TEMP that names a directory whose names fit, the temporary goes
// to the root of C:.
TEST(TempFileTest, RootOfCWhenTempIsUnusable) {
  zktest::VirtualPc pc;
  pc.WriteFile('C', "FILE.TXT", "");
  pc.WriteFile('C', "TEMP/KEEP", "");
  const std::string deep = "D1111111/D2222222/D3333333/D4444444/D5555555/D6666666/D77777";
  pc.WriteFile('C', deep + "/KEEP", "");
  // A real directory one character longer, so that its length, not its absence, is what rules it
  // out below.
  pc.WriteFile('C', deep + "7/KEEP", "");
  std::string dos63 = "C:\\" + deep;
  for (char& c : dos63)
    if (c == '/') c = '\\';
  ASSERT_EQ(dos63.size(), 63u);
  struct Case {
    const char* temp;  // nullptr: no TEMP
    // The expected start of the path. A usable TEMP keeps its own spelling, and a backslash is
    // added only if it does not already end in a separator: c:/temp/ stays as it is.
    std::string directory;
  } cases[] = {
      {nullptr, "C:\\"},          {"", "C:\\"},
      {"C:\\NOWHERE", "C:\\"},   {"C:\\FILE.TXT", "C:\\"},
      {"C:\\TEMP", "C:\\TEMP\\"}, {"c:/temp/", "c:/temp/"},
      {"C:", "C:\\"},             {"Q:\\TEMP", "C:\\"},  // no such drive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.temp ? c.temp : "(none)");
    // A missing TEMP and an empty one are separate cases, so a null removes the variable instead
    // of setting it to an empty string.
    if (c.temp) pc.SetEnvironment("TEMP", c.temp);
    else pc.config().environment.erase("TEMP");
    // Boots again for each case so that the changed environment takes effect before Windows
    // starts.
    pc.Boot();
    zktest::WindowsFixture fx;
    char path[144];
    ASSERT_NE(GetTempFileName(0, "ab", 0, path), 0);
    // The prefix ab is shorter than three letters and is used whole, giving ~AB.
    EXPECT_EQ(std::string(path).rfind(c.directory + "~AB", 0), 0u) << path;
  }
  // 63 characters and a backslash fit; 64 and a backslash do not.
  for (const std::string& temp : {dos63, dos63 + "7"}) {
    SCOPED_TRACE(temp);
    pc.SetEnvironment("TEMP", temp);
    pc.Boot();
    zktest::WindowsFixture fx;
    char path[144];
    ASSERT_NE(GetTempFileName(0, "ab", 0, path), 0);
    const std::string wanted = temp.size() == 63 ? temp + "\\~AB" : "C:\\~AB";
    EXPECT_EQ(std::string(path).rfind(wanted, 0), 0u) << path;
  }
}

}  // namespace
