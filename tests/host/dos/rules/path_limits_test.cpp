// The DOS layer's path limits: a directory's full path at most 64
// characters, a file's at most 79; past them a new name is refused with
// DOS error 3, however the path was written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/find_helpers.h"
#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

using namespace host::dos;
namespace fs = std::filesystem;

// A full DOS path on C: of exactly `length` characters, of 8.3 directory
// names ("C:\D0000000\D0000001\...\Dnnn"), with `letter` starting the
// names so that paths of one test do not meet.
std::string PathOfLength(std::size_t length, char letter = 'D') {
  std::string path = "C:";
  int n = 0;
  while (path.size() < length) {
    std::size_t left = length - path.size();  // what "\name" may take
    std::size_t name = left > 9 ? (left == 10 ? 7 : 8) : left - 1;
    std::string component(1, letter);
    std::string digits = std::to_string(n++);
    component += std::string(name - 1 - std::min(name - 1, digits.size()), '0') + digits.substr(0, name - 1);
    path += "\\" + component;
  }
  return path;
}

class PathLimits : public ::testing::Test {
 protected:
  Dos& dos() { return pc_.dos(); }
  // Makes the directory on the host, as a host may have it however deep.
  fs::path HostDir(const std::string& dosPath) {
    std::string relative = dosPath.substr(3);
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    fs::path dir = pc_.Root('C') / relative;
    fs::create_directories(dir);
    return dir;
  }
  static std::string Parent(const std::string& path) { return path.substr(0, path.rfind('\\')); }
  VirtualPc pc_;
};

TEST_F(PathLimits, DirectoriesUpTo64AndFilesUpTo79) {
  const std::string dir64 = PathOfLength(64);
  ASSERT_EQ(dir64.size(), 64u);
  HostDir(Parent(dir64));
  EXPECT_EQ(dos().MakeDirectory(dir64.c_str()), kDosOk);
  const std::string dir65 = PathOfLength(65, 'E');
  HostDir(Parent(dir65));
  EXPECT_EQ(dos().MakeDirectory(dir65.c_str()), kDosPathNotFound);
  EXPECT_FALSE(fs::exists(pc_.Root('C') / dir65.substr(3)));

  // Files: 79 is made, 80 is not; the same for a name that exists on the
  // host (made there), which DOS can still open and read.
  const std::string file79 = PathOfLength(79, 'F');
  const std::string file80 = PathOfLength(80, 'G');
  ASSERT_EQ(file80.size(), 80u);
  HostDir(Parent(file79));
  const fs::path deepHost = HostDir(Parent(file80));
  int h = -1;
  ASSERT_EQ(dos().Create(file79.c_str(), 0, &h), kDosOk);
  ASSERT_EQ(dos().Close(h), kDosOk);
  EXPECT_EQ(dos().Create(file80.c_str(), 0, &h), kDosPathNotFound);
  EXPECT_TRUE(fs::is_empty(deepHost));
  const std::string name80 = file80.substr(file80.rfind('\\') + 1);
  pc_.WriteFile('C', fs::relative(deepHost / name80, pc_.Root('C')).string(), "deep");
  EXPECT_EQ(dos().Create(file80.c_str(), 0, &h), kDosPathNotFound);
  EXPECT_EQ(ReadDos(dos(), file80.c_str()), "deep");
}

// The full path counts as DOS makes it: relative names from the current
// directory, "." and ".." resolved, components cut to 8.3.
TEST_F(PathLimits, TheFullPathCountsHoweverThePathIsWritten) {
  const std::string dir56 = PathOfLength(56);  // "C:\...": room for "\" and 7 more
  HostDir(dir56);
  ASSERT_EQ(dos().ChangeDirectory(dir56.c_str()), kDosOk);
  EXPECT_EQ(dos().MakeDirectory("SEVEN77"), kDosOk);          // 64
  EXPECT_EQ(dos().MakeDirectory("EIGHT888"), kDosPathNotFound);  // 65
  EXPECT_EQ(dos().MakeDirectory("C:EIGHT888"), kDosPathNotFound);
  EXPECT_EQ(dos().MakeDirectory("EIGHTCUT.X\\..\\EIGHT888"), kDosPathNotFound);
  EXPECT_EQ(dos().MakeDirectory("..\\EIGHT888"), kDosOk);     // 56 - 9 + 9
  EXPECT_EQ(dos().MakeDirectory(".\\SEVEN77\\..\\SIX666"), kDosOk);
  EXPECT_EQ(dos().MakeDirectory("LONGNAMEXX"), kDosPathNotFound);  // cut to LONGNAME: 65

  int h = -1;
  // 64 + "\" + 8.3 = 77 at most: the file limit is reached only in a
  // directory that the host made deeper than DOS would.
  EXPECT_EQ(dos().Create("SEVEN77\\ABCDEFGH.TXT", 0, &h), kDosOk);
  dos().Close(h);
  const std::string dir67 = PathOfLength(67, 'H');
  HostDir(dir67);
  EXPECT_EQ(dos().Create((dir67 + "\\ABCDEFGH.TXT").c_str(), 0, &h), kDosPathNotFound);  // 80
  EXPECT_EQ(dos().Create((dir67 + "\\ABCDEFGH.TX").c_str(), 0, &h), kDosOk);             // 79
  dos().Close(h);
}

TEST_F(PathLimits, RenameTargetsKeepTheLimitsOfWhatIsRenamed) {
  const std::string dir56 = PathOfLength(56);
  HostDir(dir56);
  const std::string dir67 = PathOfLength(67, 'H');
  HostDir(dir67);
  pc_.WriteFile('C', "A.TXT", "a");
  fs::create_directory(pc_.Root('C') / "SUB");

  EXPECT_EQ(dos().Rename("C:\\SUB", (dir56 + "\\EIGHT888").c_str()), kDosPathNotFound);  // 65
  EXPECT_EQ(dos().Rename("C:\\SUB", (dir56 + "\\SEVEN77").c_str()), kDosOk);             // 64
  EXPECT_EQ(dos().Rename("C:\\A.TXT", (dir67 + "\\ABCDEFGH.TXT").c_str()), kDosPathNotFound);  // 80
  EXPECT_TRUE(fs::exists(pc_.Root('C') / "A.TXT"));
  EXPECT_EQ(dos().Rename("C:\\A.TXT", (dir56 + "\\EIGHT888.TXT").c_str()), kDosOk);  // a file: 69
  EXPECT_EQ(dos().Rename((dir56 + "\\EIGHT888.TXT").c_str(), (dir67 + "\\ABCDEFGH.TX").c_str()), kDosOk);
}

}  // namespace
}  // namespace zktest
