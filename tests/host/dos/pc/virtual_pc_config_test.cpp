// The ZKMEDIA_ variables of the virtual PC, and the program host's refusal
// of malformed ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dos/pc/virtual_pc.h"
#include "tests/support/environment_block.h"
#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

using namespace host::dos;

// Builds small environment blocks, hands them to ParseVirtualPcConfig and checks the config or the
// message it fills in. Later tests carry a config on into CreateVirtualPcDos and ProgramHost,
// which look at real host directories made by TempDir. A bad value comes back from the parser as
// false, but ends the process in ProgramHost, so those cases run as death tests in a child.
// Working directory and TMPDIR belong to the whole process, so a test that changes one puts it
// back.
TEST(VirtualPcConfig, ReadsDrivesCapsDefaultDriveDirectoryAndEnvironment) {
  Env env({"ZKMEDIA_DRIVE_A=/media/floppy", "ZKMEDIA_DRIVE_C=/srv/c", "ZKMEDIA_DRIVE_A_FREE=1457664",
           "ZKMEDIA_DEFAULT_DRIVE=a", "ZKMEDIA_CWD=c:/work/sub/", "ZKMEDIA_ENV_PATH=C:\\DOS;C:\\WINDOWS",
           "ZKMEDIA_ENV_temp=C:\\TEMP", "PATH=/usr/bin", "ZKMEDIA_UI=script", "ZKMEDIA_COPY_THREADS=0"});
  VirtualPcConfig config;
  std::string error;
  ASSERT_TRUE(ParseVirtualPcConfig(env.envp(), &config, &error)) << error;
  EXPECT_EQ(config.driveRoots[0].value_or(""), "/media/floppy");
  EXPECT_EQ(config.driveRoots[2].value_or(""), "/srv/c");
  EXPECT_FALSE(config.driveRoots[3].has_value());
  EXPECT_EQ(config.freeCaps[0].value_or(0), 1457664u);
  // Drives are numbered from 0 for A, so "a" gives 0 and index 2 above is C.
  EXPECT_EQ(config.defaultDrive, 0);
  // The value is brought to DOS form: "c:/work/sub/" gets upper case and backslashes and loses its
  // last slash.
  EXPECT_EQ(config.cwd, "C:\\WORK\\SUB");
  EXPECT_EQ(config.environment.at("PATH"), "C:\\DOS;C:\\WINDOWS");
  // The name is stored in upper case, temp as TEMP, while the value stays as given.
  EXPECT_EQ(config.environment.at("TEMP"), "C:\\TEMP");
  EXPECT_EQ(config.environment.count("HOME"), 0u);  // the host's variables stay out
  // Zero is a real setting here, distinct from the unset value checked further down.
  EXPECT_EQ(config.copyThreads, 0u);

  Env empty({});
  // The same config goes in again, so parsing must replace what it held: a leftover /srv/c or PATH
  // would fail the checks below.
  ASSERT_TRUE(ParseVirtualPcConfig(empty.envp(), &config, &error));
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(config.driveRoots[2].value_or(""), here);  // C: is where we are
  EXPECT_EQ(config.defaultDrive, 2);
  EXPECT_TRUE(config.environment.empty());
  EXPECT_FALSE(config.copyThreads.has_value());
}

TEST(VirtualPcConfig, MalformedValuesNameTheirVariable) {
  // Each entry is parsed alone, and variable is the name the message must start with. Limits show
  // in pairs with the first test: 0 threads pass but 5 do not, and a lower-case letter passes as
  // the default drive's value but not in a DRIVE_ name.
  struct Case {
    const char* entry;
    const char* variable;
  } cases[] = {
      {"ZKMEDIA_DRIVE_C=", "ZKMEDIA_DRIVE_C"},
      {"ZKMEDIA_DRIVE_c=/tmp", "ZKMEDIA_DRIVE_c"},
      {"ZKMEDIA_DRIVE_CD=/tmp", "ZKMEDIA_DRIVE_CD"},
      {"ZKMEDIA_DRIVE_C_FREE=12k", "ZKMEDIA_DRIVE_C_FREE"},
      {"ZKMEDIA_DRIVE_C_FREE=-1", "ZKMEDIA_DRIVE_C_FREE"},
      {"ZKMEDIA_DRIVE_C_FREE=99999999999999999999999", "ZKMEDIA_DRIVE_C_FREE"},
      {"ZKMEDIA_DEFAULT_DRIVE=CD", "ZKMEDIA_DEFAULT_DRIVE"},
      {"ZKMEDIA_DEFAULT_DRIVE=3", "ZKMEDIA_DEFAULT_DRIVE"},
      {"ZKMEDIA_DEFAULT_DRIVE=Q", "ZKMEDIA_DEFAULT_DRIVE"},  // not mapped
      {"ZKMEDIA_CWD=WORK", "ZKMEDIA_CWD"},
      {"ZKMEDIA_CWD=C:WORK", "ZKMEDIA_CWD"},
      {"ZKMEDIA_CWD=C:\\LONGDIRECTORY", "ZKMEDIA_CWD"},
      {"ZKMEDIA_CWD=C:\\..\\X", "ZKMEDIA_CWD"},
      {"ZKMEDIA_CWD=E:\\", "ZKMEDIA_CWD"},  // not mapped
      {"ZKMEDIA_ENV_=x", "ZKMEDIA_ENV_"},
      {"ZKMEDIA_COPY_THREADS=5", "ZKMEDIA_COPY_THREADS"},
      {"ZKMEDIA_COPY_THREADS=", "ZKMEDIA_COPY_THREADS"},
      {"ZKMEDIA_COPY_THREADS=two", "ZKMEDIA_COPY_THREADS"},
  };
  for (const Case& c : cases) {
    Env env({c.entry});
    VirtualPcConfig config;
    std::string error;
    EXPECT_FALSE(ParseVirtualPcConfig(env.envp(), &config, &error)) << c.entry;
    // rfind from position 0 can match only at the very start. The colon keeps a message about
    // ZKMEDIA_DRIVE_C_FREE from passing for ZKMEDIA_DRIVE_C.
    EXPECT_EQ(error.rfind(std::string(c.variable) + ":", 0), 0u) << c.entry << " gave: " << error;
  }
}

TEST(VirtualPcConfig, StartsInTheHostDirectorysPlaceInsideTheDrive) {
  TempDir root;
  std::filesystem::create_directories(root.path() / "Work" / "sub");
  char saved[4096];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
  // The config sets no cwd, so the start directory has to come from where the process stands while
  // the services are created.
  ASSERT_EQ(::chdir((root.path() / "Work" / "sub").c_str()), 0);
  VirtualPcConfig config;
  config.driveRoots[2] = root.path().string();
  std::unique_ptr<Dos> dos = CreateVirtualPcDos(config);
  // Go back before the checks that can leave the test early, and before root is removed. The
  // answer below still names the old place, so it was settled at creation.
  ASSERT_EQ(::chdir(saved), 0);
  char cwd[65];
  ASSERT_EQ(dos->GetCurrentDirectory(2, cwd, sizeof cwd), kDosOk);
  EXPECT_STREQ(cwd, "WORK\\SUB");
}

using ProgramHostDeathTest = ::testing::Test;

TEST_F(ProgramHostDeathTest, MalformedVariableEndsTheProcessWith125) {
  // In this style the child starts the test program afresh instead of going on from a bare fork,
  // which matters once threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Env bad({"ZKMEDIA_DRIVE_C_FREE=lots"});
  // The last argument is a pattern looked for in what the child writes to standard error.
  EXPECT_EXIT({ ProgramHost host(bad.envp()); }, ::testing::ExitedWithCode(kExitBadHostConfig),
              "ZKMEDIA_DRIVE_C_FREE");
  TempDir root;
  std::string drive = "ZKMEDIA_DRIVE_C=" + root.path().string();
  // The path is well formed, but the fresh root holds no such directory.
  Env missingCwd({drive, "ZKMEDIA_CWD=C:\\NOWHERE"});
  EXPECT_EXIT({ ProgramHost host(missingCwd.envp()); }, ::testing::ExitedWithCode(kExitBadHostConfig),
              "ZKMEDIA_CWD");
  Env badFaults({drive, "ZKMEDIA_FAULTS=open=x"});
  EXPECT_EXIT({ ProgramHost host(badFaults.envp()); }, ::testing::ExitedWithCode(kExitBadHostConfig),
              "ZKMEDIA_FAULTS");
}

// The death test's child runs the test from its start and ends with 125
// before any destructor: the temporary directories it made go at its exit
// all the same, and the parent's stay.
TEST_F(ProgramHostDeathTest, TheChildLeavesNoTemporaryDirectory) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir outer;
  const char* saved = std::getenv("TMPDIR");
  // Copied, because the setenv below may invalidate the pointer getenv gave.
  std::string before = saved ? saved : "";
  ::setenv("TMPDIR", outer.path().c_str(), 1);
  {
    TempDir root;  // in `outer`; the child makes its own `outer` in there too
    Env missingCwd({"ZKMEDIA_DRIVE_C=" + root.path().string(), "ZKMEDIA_CWD=C:\\NOWHERE"});
    EXPECT_EXIT({ ProgramHost host(missingCwd.envp()); }, ::testing::ExitedWithCode(kExitBadHostConfig),
                "ZKMEDIA_CWD");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(outer.path())) left.push_back(e.path().string());
    // Only the parent's root may remain; a directory left by the child would be a second entry.
    EXPECT_EQ(left, std::vector<std::string>{root.path().string()});
  }
  // An unset TMPDIR differs from an empty one, so the pointer decides which state comes back.
  if (saved) ::setenv("TMPDIR", before.c_str(), 1);
  else ::unsetenv("TMPDIR");
}

TEST_F(ProgramHostDeathTest, SystemWithoutServicesIsAProgrammingError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // No ProgramHost exists in this test, so System() has nothing to return and must end the
  // process.
  EXPECT_DEATH(System(), "no DOS services installed");
}

TEST(ProgramHost, InstallsTheVirtualPcForItsLife) {
  TempDir root;
  std::string drive = "ZKMEDIA_DRIVE_C=" + root.path().string();
  Env env({drive, "ZKMEDIA_ENV_PATH=C:\\BIN"});
  {
    // The inner block ends the host's life before the file is looked for on the host side.
    ProgramHost host(env.envp());
    EXPECT_STREQ(System().GetEnvironment("PATH"), "C:\\BIN");
    int h = 0;
    ASSERT_EQ(System().Create("C:\\MADE.TXT", 0, &h), kDosOk);
    System().Close(h);
  }
  EXPECT_TRUE(std::filesystem::exists(root.path() / "MADE.TXT"));
}

}  // namespace
}  // namespace zktest
