// Paths the setup program builds from what it is given: a source named by a
// bare drive, the place for temporary files in the NOVX settings, and a
// removal whose entries lie deeper than a full path can hold.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::SetupPc;

std::string SampleResponses(const std::string& name) {
  std::ifstream in(std::string(ZK_BINARY_DIR) + "/media/responses/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A source given as a bare drive whose current directory is a subdirectory:
// the INF and every file come from the drive's root, as "A:\" gives them.
TEST(SourceAndTempPaths, BareDriveSourceIsItsRoot) {
  SetupPc rooted(Build::kZelkon);
  rooted.WriteC("DEST/KEEP", "");
  e2e::SetupResult run = rooted.Run("expect Files Copied!\nclick OK\n", {"A:\\", "C:\\DEST"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
  const std::vector<std::string> expected = rooted.FilesBelowC("DEST");
  ASSERT_GT(expected.size(), 2u);

  SetupPc pc(Build::kZelkon);
  pc.WriteC("DEST/KEEP", "");
  e2e::fs::create_directories(pc.Media() / "SUB");
  pc.Set("ZKMEDIA_CWD", "A:\\SUB");
  run = pc.Run("expect Files Copied!\nclick OK\n", {"A:", "C:\\DEST"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
  EXPECT_EQ(pc.FilesBelowC("DEST"), expected);
}

// The NOVX settings' CPATH is the directory the system's temporary name is
// made in: TEMP when it names a directory that fits, else the root of C:,
// where the empty temporary then lies; either way CPATH moves to the end.
TEST(SourceAndTempPaths, NovxPlaceForTemporaryFiles) {
  // "C:", six directories of 8 characters and one of 6: 63 characters.
  const std::string deep63 = "C:\\D1111111\\D2222222\\D3333333\\D4444444\\D5555555\\D6666666\\D77777";
  const std::string deep64 = deep63 + "7";
  ASSERT_EQ(deep64.size(), 64u);
  struct Case {
    const char* what;
    std::string temp;  // empty: no TEMP variable
    std::string cpath;
  } cases[] = {
      {"no TEMP", "", "C:\\"},
      {"a missing directory", "C:\\NOTHERE", "C:\\"},
      {"a file", "C:\\TEMPFILE", "C:\\"},
      {"a directory of 63 characters", deep63, deep63 + "\\"},
      {"a directory of 64 characters", deep64, "C:\\"},
      {"a directory with its backslash", "C:\\TEMP\\", "C:\\TEMP\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetupPc pc(Build::kNovx);
    pc.WriteC("TEMPFILE", "not a directory");
    pc.WriteC("TEMP/KEEP", "");
    e2e::fs::create_directories(pc.C() / "D1111111/D2222222/D3333333/D4444444/D5555555/D6666666/D777777");
    e2e::fs::create_directories(pc.C() / "D1111111/D2222222/D3333333/D4444444/D5555555/D6666666/D77777");
    if (!c.temp.empty()) pc.Set("ZKMEDIA_ENV_TEMP", c.temp);
    e2e::SetupResult run = pc.Run(SampleResponses("novx_full.rsp"), {"E:\\"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
    const std::string settings = "LANGUAGE=ENGLISH\r\nUNITS=METRIC\r\nDBTPATH=E:\\\r\nCPATH=" + c.cpath + "\r\n";
    EXPECT_EQ(pc.ReadC("WINDOWS/PLQ.SET"), settings);
    EXPECT_EQ(pc.ReadC("NOVX/PLQ.SET"), settings);
    // The temporary the system made lies in that directory.
    std::string hostDir = c.cpath.substr(3);
    for (char& ch : hostDir)
      if (ch == '\\') ch = '/';
    bool madeThere = false;
    for (const auto& entry : e2e::fs::directory_iterator(pc.C() / hostDir))
      if (entry.path().filename().string().rfind("~XXX", 0) == 0) madeThere = true;
    EXPECT_TRUE(madeThere) << c.cpath;
  }
}

// Removing a tree named relative to a deep current directory: an entry
// whose full path does not fit is passed over, and the entries behind it in
// directory order are still removed.
TEST(SourceAndTempPaths, RemovalGoesOnPastAnEntryTooDeepToName) {
  SetupPc pc(Build::kZelkon);
  // 54 characters of current directory; "<cwd>\..\..\..\ZKWIN\" is 70, so
  // ZKWIN.EXE (79) can be named and LONGNAME.TXT (82) cannot.
  const std::string tree = "A1111111/A2222222/A3333333/ZKWIN/";
  for (const char* name : {"A.TXT", "LONGNAME.TXT", "ZKWIN.EXE", "ZZ.TXT"}) pc.WriteC(tree + name, "x");
  pc.WriteC("A1111111/A2222222/A3333333/A4444444/A5555555/A66666/KEEP", "");
  pc.Set("ZKMEDIA_CWD", "C:\\A1111111\\A2222222\\A3333333\\A4444444\\A5555555\\A66666");
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 ..\\..\\..\\ZKWIN\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
      "expect MAINMENU\nclick 109\nclick OK\nexpect Remove directory\nclick Yes\n"
      "expect removal complete.\nclick OK\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
  EXPECT_FALSE(pc.ExistsC(tree + "A.TXT"));
  EXPECT_FALSE(pc.ExistsC(tree + "ZKWIN.EXE"));
  EXPECT_FALSE(pc.ExistsC(tree + "ZZ.TXT"));
}

}  // namespace
