// The flopver program over long-named host files: each is recorded under
// an alias of its own name, so a copy with other files gone or added still
// compares file for file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/virtual_pc.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinary = std::string(ZK_BINARY_DIR) + "/bin/flopver";

std::string Heading(const std::string& name) {
  std::string h = "FILE: " + name;
  h.resize(19, ' ');
  return h + "- ";
}

void Put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Get(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

zktest::ProgramResult RunFlopver(const fs::path& drive, const zktest::TempDir& other, const std::string& input) {
  return zktest::RunProgram(kBinary, kBinary, {"a:", "-q"},
                            {"ZKMEDIA_DRIVE_A=" + drive.string(), "ZKMEDIA_DRIVE_C=" + other.path().string()}, input);
}

TEST(FlopverAliases, ACopyLackingOneLongNamedFileComparesTheRest) {
  // The aliases were worked out apart from the program (FNV-1a-64 of each
  // host name); none of these twenty share one.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"longname_1.txt", "LON~J3NG.TXT"},  {"longname_2.txt", "LON~326N.TXT"},  {"longname_3.txt", "LON~E0KP.TXT"},
      {"longname_4.txt", "LON~U3TM.TXT"},  {"longname_5.txt", "LON~G1L0.TXT"},  {"longname_6.txt", "LON~9GKF.TXT"},
      {"longname_7.txt", "LON~GK9P.TXT"},  {"longname_8.txt", "LON~NJKN.TXT"},  {"longname_9.txt", "LON~NUGN.TXT"},
      {"longname_10.txt", "LON~PHTS.TXT"}, {"longname_11.txt", "LON~EIJS.TXT"}, {"longname_12.txt", "LON~Q3N5.TXT"},
      {"longname_13.txt", "LON~F86L.TXT"}, {"longname_14.txt", "LON~PCIS.TXT"}, {"longname_15.txt", "LON~A6VK.TXT"},
      {"longname_16.txt", "LON~PKI5.TXT"}, {"longname_17.txt", "LON~QJ8E.TXT"}, {"longname_18.txt", "LON~L1PK.TXT"},
      {"longname_19.txt", "LON~9NR2.TXT"}, {"longname_20.txt", "LON~T95K.TXT"},
  };
  zktest::TempDir original, copy, other;
  for (const auto& [name, alias] : files) Put(original.path() / name, "contents of " + name + "\n");
  zktest::ProgramResult r = RunFlopver(original.path(), other, "TWENTY\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;

  std::vector<std::string> aliases;
  for (const auto& [name, alias] : files) aliases.push_back(alias);
  std::sort(aliases.begin(), aliases.end());
  const std::string check = Get(original.path() / "DISKFILE.CHK");
  std::size_t at = 0;
  for (const std::string& alias : aliases) {
    at = check.find(Heading(alias), at);
    EXPECT_NE(at, std::string::npos) << alias << " not recorded in order";
  }

  // The copy lacks the first file; every other one is compared as itself.
  for (const auto& [name, alias] : files) {
    if (name != "longname_1.txt") fs::copy_file(original.path() / name, copy.path() / name);
  }
  fs::copy_file(original.path() / "DISKFILE.CHK", copy.path() / "DISKFILE.CHK");
  r = RunFlopver(copy.path(), other, "");
  std::string expected = "flopver -- FlopVerify    CRC-32/MD5 disk duplication checker     Version 92.0505\n\n"
                         "Comparing files on drive a: with DISKFILE.CHK\n";
  for (const std::string& alias : aliases) {
    if (alias != "LON~J3NG.TXT") expected += Heading(alias) + "Calculating CRC-32 and MD5 - OK!\n";
  }
  expected += "\nDiskette should be labeled: \"TWENTY\"\n\nDone!\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.exitCode, 0);

  // With that file back but altered (its length kept), only it fails.
  Put(copy.path() / "longname_1.txt", "CONTENTS of longname_1.txt\n");
  r = RunFlopver(copy.path(), other, "");
  EXPECT_EQ(r.exitCode, 7) << r.out;
  EXPECT_NE(r.out.find(Heading("LON~J3NG.TXT") + "Calculating CRC-32 and MD5 \n\tCRC-32: "), std::string::npos)
      << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\t'), 2) << r.out;  // one mismatch, two lines
}

}  // namespace
