// A ZKMEDIA_ name that no program reads stops every program of the
// virtual PC before it looks at a drive: a typo must never run against
// the wrong place. A name one program reads is accepted by all of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/virtual_pc.h"

namespace {

namespace fs = std::filesystem;

std::string Bin(const std::string& name) { return std::string(ZK_BINARY_DIR) + "/bin/" + name; }

TEST(UnknownVariables, EveryProgramRefusesAMisspeltName) {
  zktest::TempDir base;
  const fs::path pc = base.path() / "pc";
  const std::string media = std::string(ZK_BINARY_DIR) + "/media/zelkon";
  struct Program {
    const char* name;
    std::vector<std::string> args;
  } programs[] = {
      {"_tev_stf", {"A:\\"}},
      {"_tev_stf_novx", {"A:\\"}},
      {"flopver", {"a:"}},
      {"rcview", {"ASKPATH"}},
      {"rcview", {"--png", (base.path() / "askpath.png").string(), "ASKPATH"}},
  };
  struct Name {
    std::string entry;
    const char* said;
  } names[] = {
      {"ZKMEDIA_DRIV_C=" + pc.string(), "zkmedia: ZKMEDIA_DRIV_C: no such variable (ZKMEDIA_DRIVE_C?)\n"},
      {"ZKMEDIA_SOMETHING_ELSE=1", "zkmedia: ZKMEDIA_SOMETHING_ELSE: no such variable\n"},
  };
  for (const Program& program : programs) {
    for (const Name& name : names) {
      SCOPED_TRACE(std::string(program.name) + " " + program.args.front() + " " + name.entry);
      const std::vector<std::string> env = {"ZKMEDIA_UI=script", "ZKMEDIA_DRIVE_A=" + media, name.entry};
      zktest::ProgramResult run = zktest::RunProgram(Bin(program.name), program.name, program.args, env, "LABEL\n");
      EXPECT_EQ(run.exitCode, 125);
      EXPECT_EQ(run.err, name.said);
      EXPECT_EQ(run.out, "");
    }
  }
  EXPECT_FALSE(fs::exists(base.path() / "askpath.png"));
}

// The diskette checker takes the setup program's variables as they are.
TEST(UnknownVariables, ANameAnyProgramReadsIsAcceptedByAll) {
  const std::vector<std::string> env = {"ZKMEDIA_UI=script", "ZKMEDIA_WINVER=3.0", "ZKMEDIA_RESPONSES=/nonexistent",
                                        "ZKMEDIA_ENV_PATH=C:\\DOS"};
  zktest::ProgramResult run = zktest::RunProgram(Bin("flopver"), "flopver", {}, env, "");
  EXPECT_EQ(run.exitCode, 1) << run.err;  // its usage: no drive given
  EXPECT_EQ(run.err, "");
}

}  // namespace
