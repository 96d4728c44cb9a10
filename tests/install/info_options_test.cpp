// --help and --version of every program, run as a user runs them: what they
// print, where, with which status, and that they are answered before the
// program looks at anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "zkmedia/version.h"

namespace {

namespace fs = std::filesystem;

std::string BinaryPath(const std::string& name) { return std::string(ZK_BINARY_DIR) + "/bin/" + name; }

zktest::ProgramResult RunTool(const std::string& name, const std::vector<std::string>& args,
                          const std::vector<std::string>& env = {}) {
  return zktest::RunProgram(BinaryPath(name), name, args, env, "");
}

const char* const kPrograms[] = {"_tev_stf", "_tev_stf_novx", "flopver", "zkdisk", "rcview"};

TEST(InfoOptions, VersionIsOneLineOnStandardOutput) {
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    zktest::ProgramResult r = RunTool(program, {"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string(program) + " (zkmedia) " ZK_PROJECT_VERSION "\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(InfoOptions, HelpIsUsageOnStandardOutputWithNewlines) {
  struct Case {
    const char* program;
    const char* mustHold;
  } cases[] = {
      {"_tev_stf", "Usage: _tev_stf [SOURCEDIR [DESTDIR]]\n"},
      {"_tev_stf_novx", "Usage: _tev_stf_novx [SOURCEDIR [DESTDIR]]\n"},
      {"flopver", "Usage: flopver <drive> [-q]\n"},
      {"zkdisk", "usage: zkdisk format FILE SIZE"},
      {"rcview", "usage: rcview [--build zelkon|novx] <dialog>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    zktest::ProgramResult r = RunTool(c.program, {"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find(c.mustHold), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--version"), std::string::npos);
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.err, "");
  }
}

TEST(InfoOptions, ToolsListTheirExitStatuses) {
  EXPECT_NE(RunTool("zkdisk", {"--help"}).out.find("Exit status: 0 done"), std::string::npos);
  EXPECT_NE(RunTool("rcview", {"--help"}).out.find("Exit status: 0 OK"), std::string::npos);
  std::string flopver = RunTool("flopver", {"--help"}).out;
  for (const char* line : {"   0  every file passed\n", "  15  a file of 4 GiB or more\n", "-q, /q, -Q, /Q, -quiet"})
    EXPECT_NE(flopver.find(line), std::string::npos) << line;
}

// A usage error stays one: standard error, status 2.
TEST(InfoOptions, ZkdiskUsageErrorsStayOnStandardError) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"frobnicate"}, {"ls"}}) {
    zktest::ProgramResult r = RunTool("zkdisk", args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("usage: zkdisk", 0), 0u) << r.err;
  }
  zktest::ProgramResult r = RunTool("rcview", {"--frobnicate"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
}

// The setup program answers only a first word that is exactly --help or
// --version, whatever follows, and before it reads a variable that would
// otherwise stop it.
TEST(InfoOptions, SetupAnswersFirstWordBeforeTheEnvironment) {
  const std::vector<std::string> badEnv = {"ZKMEDIA_COPY_THREADS=9"};
  for (const char* program : {"_tev_stf", "_tev_stf_novx"}) {
    SCOPED_TRACE(program);
    zktest::ProgramResult help = RunTool(program, {"--help", "C:\\DEST"}, badEnv);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage:"), std::string::npos);
    EXPECT_EQ(RunTool(program, {"--version", "--help"}, badEnv).exitCode, 0);
    // Not the first word, or not exactly: the run goes on and meets the variable.
    EXPECT_EQ(RunTool(program, {"A:\\", "--help"}, badEnv).exitCode, 125);
    EXPECT_EQ(RunTool(program, {"--helpme"}, badEnv).exitCode, 125);
  }
}

class FlopverInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zkmedia-info-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "disk");
    std::FILE* f = std::fopen((dir_ / "disk" / "A.TXT").c_str(), "w");
    std::fputs("a\n", f);
    std::fclose(f);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::vector<std::string> Env() const { return {"ZKMEDIA_DRIVE_A=" + (dir_ / "disk").string()}; }
  fs::path dir_;
};

// Anywhere on the line, before the drive is looked at: no check file is made.
TEST_F(FlopverInfo, AnswersAnywhereWithoutTouchingTheDrive) {
  const std::string banner = "flopver -- FlopVerify    CRC-32/MD5 disk duplication checker     Version 92.0505\n\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"a:", "--help"}, {"--help", "a:"}, {"-q", "a:", "--help", "--version"}}) {
    zktest::ProgramResult r = RunTool("flopver", args, Env());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind(banner + "Usage: flopver <drive> [-q]\n", 0), 0u) << r.out;
  }
  zktest::ProgramResult v = RunTool("flopver", {"a:", "--version", "--help"}, Env());
  EXPECT_EQ(v.exitCode, 0);
  EXPECT_EQ(v.out, "flopver (zkmedia) " ZK_PROJECT_VERSION "\n");
  EXPECT_FALSE(fs::exists(dir_ / "disk" / "DISKFILE.CHK"));
  // A near spelling is an ignored argument, as every other is: the run goes on.
  EXPECT_EQ(RunTool("flopver", {"a:", "--helps", "-q"}, Env()).exitCode, 0);
  EXPECT_TRUE(fs::exists(dir_ / "disk" / "DISKFILE.CHK"));
}

// Without a drive: the banner and the original usage, no final newline, 1.
TEST_F(FlopverInfo, NoDriveKeepsTheOriginalUsage) {
  zktest::ProgramResult r = RunTool("flopver", {"-q"}, Env());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out.rfind("flopver -- FlopVerify", 0), 0u);
  EXPECT_NE(r.out.find("Usage: flopver <drive> [-q]\n\n   FlopVer is a floppy"), std::string::npos);
  EXPECT_TRUE(r.out.size() > 0 && r.out.back() == 'y') << r.out;  // "...status display"
}

}  // namespace
