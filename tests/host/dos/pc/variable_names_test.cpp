// The one table of ZKMEDIA_ names: what it accepts, what it says of a name
// it does not know, and that it holds every name the programs' code reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "host/dos/pc/variable_names.h"
#include "tests/support/environment_block.h"
#include "tests/support/files.h"

namespace zktest {
namespace {

using namespace host::dos;

TEST(VariableNames, NamesAndPatterns) {
  struct Case {
    const char* name;
    bool known;
  } cases[] = {
      {"ZKMEDIA_DRIVE_C", true},         {"ZKMEDIA_DRIVE_Z_FREE", true},  {"ZKMEDIA_DRIVE_A_2", true},
      {"ZKMEDIA_DRIVE_A_99", true},      {"ZKMEDIA_ENV_PATH", true},      {"ZKMEDIA_ENV_x_y", true},
      {"ZKMEDIA_FAULTS", true},          {"ZKMEDIA_UI", true},            {"ZKMEDIA_COPY_THREADS", true},
      {"ZKMEDIA_DRIVE_c", false},        {"ZKMEDIA_DRIVE_CD", false},     {"ZKMEDIA_DRIVE_A_1", false},
      {"ZKMEDIA_DRIVE_A_02", false},     {"ZKMEDIA_DRIVE_A_100", false},  {"ZKMEDIA_DRIVE_A_FREE_2", false},
      {"ZKMEDIA_DRIVE_", false},         {"ZKMEDIA_ENV_", false},         {"ZKMEDIA_UI_", false},
      {"ZKMEDIA_", false},               {"ZKMEDIA_DRIV_C", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsKnownVariable(c.name), c.known) << c.name;
}

TEST(VariableNames, UnknownNameIsRefusedWithTheNearestKnownOne) {
  struct Case {
    const char* entry;
    const char* said;  // "" when the environment passes
  } cases[] = {
      {"ZKMEDIA_DRIV_C=/tmp/pc", "ZKMEDIA_DRIV_C: no such variable (ZKMEDIA_DRIVE_C?)"},
      {"ZKMEDIA_DRIVE_Q_FRE=10", "ZKMEDIA_DRIVE_Q_FRE: no such variable (ZKMEDIA_DRIVE_Q_FREE?)"},
      {"ZKMEDIA_TRANSCRIP=x", "ZKMEDIA_TRANSCRIP: no such variable (ZKMEDIA_TRANSCRIPT?)"},
      {"ZKMEDIA_EVN_PATH=C:\\DOS", "ZKMEDIA_EVN_PATH: no such variable (ZKMEDIA_ENV_PATH?)"},
      {"ZKMEDIA_winver=3.0", "ZKMEDIA_winver: no such variable (ZKMEDIA_WINVER?)"},
      {"ZKMEDIA_XY=1", "ZKMEDIA_XY: no such variable"},
      {"ZKMEDIA_NOTHING_LIKE_IT=1", "ZKMEDIA_NOTHING_LIKE_IT: no such variable"},
      {"ZKMEDIA_\x1b[2J=1", "ZKMEDIA_\\033[2J: no such variable"},
      // Only the prefix is reserved, in capitals.
      {"zkmedia_driv_c=/tmp", ""},
      {"ZKMEDIAX=1", ""},
      {"PATH=/usr/bin", ""},
      {"ZKMEDIA_DRIVE_C=/tmp", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    Env env({"HOME=/root", c.entry});
    std::string error;
    EXPECT_EQ(CheckVariableNames(env.envp(), &error), *c.said == '\0');
    EXPECT_EQ(error, c.said);
  }
}

// Every ZKMEDIA_ name the programs' code mentions is one of the table's (a
// name ending in '_' is the start of one), and every entry of the table is
// looked up somewhere by its name, so that neither the code nor the table
// (nor the manual drawn from it) holds a name the other lacks.
TEST(VariableNames, TableAndCodeAgree) {
  namespace fs = std::filesystem;
  const std::regex token("ZKMEDIA_[A-Z0-9_]*");
  std::set<std::string> mentioned;
  std::string code;
  for (const char* area : {"host", "setup", "diskette", "lib", "tools"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZK_SOURCE_DIR) / area)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
      if (path.stem() == "variable_names") continue;  // the table itself
      const std::string text = zktest::ReadWhole(path);
      for (std::sregex_iterator m(text.begin(), text.end(), token), end; m != end; ++m) mentioned.insert(m->str());
      code += text;
    }
  }
  ASSERT_FALSE(mentioned.empty());
  auto startsAnEntry = [](const std::string& prefix) {
    for (const VariableName& v : VariableNames())
      if (std::string(v.name).starts_with(prefix)) return true;
    return false;
  };
  for (const std::string& name : mentioned) {
    if (name.back() == '_')
      EXPECT_TRUE(startsAnEntry(name)) << name;
    else
      EXPECT_TRUE(IsKnownVariable(name)) << name;
  }
  for (const VariableName& v : VariableNames()) {
    std::string literal(v.name);
    literal = literal.substr(0, literal.find('<'));
    EXPECT_NE(code.find("\"" + literal), std::string::npos) << v.name << " is read nowhere";
  }
}

}  // namespace
}  // namespace zktest
