// What zkdisk ls shows of names it did not make, and what it says of an
// image it does not recognise.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/fat_judges.h"
#include "tests/tools/zkdisk_fixture.h"

namespace fs = std::filesystem;
using namespace fattest;

namespace {

using ZkdiskLs = zkdisktest::ZkdiskTest;

TEST_F(ZkdiskLs, TerminalControlsInNamesAreEscaped) {
  fs::path image = MakeImage(dir_, "disk.img", 720);
  WriteHostFile(dir_ / "f", "f");
  MustRun("mcopy -i " + Quote(image) + " " + Quote(dir_ / "f") + " ::/AB.TXT");
  std::string bytes = ReadHostFile(image);
  std::size_t at = bytes.find("AB      TXT");
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 8, "\x1b[2J\nX\xe9Y");
  WriteHostFile(image, bytes);

  RunResult ls = Zkdisk("ls " + Quote(image));
  EXPECT_EQ(ls.status, 0) << ls.output;
  EXPECT_EQ(ls.output.find('\x1b'), std::string::npos) << ls.output;
  // One line, the forged break escaped; an accented letter prints as stored.
  const std::string line = "\\033[2J\\012X\xe9Y.TXT -----A          1 ";
  EXPECT_EQ(ls.output.substr(0, line.size()), line) << ls.output;
  EXPECT_EQ(ls.output.find('\n'), ls.output.size() - 1) << ls.output;
}

TEST_F(ZkdiskLs, AnUnrecognisedImageNamesBothKindsItLookedFor) {
  // A CD image cut off inside its first volume descriptor.
  std::string broken(32772, '\0');
  broken.replace(32768, 4, "\x01" "CD0");
  WriteHostFile(dir_ / "broken-cd.img", broken);
  WriteHostFile(dir_ / "garbage.img", Pattern(100000, 9));
  for (const char* name : {"broken-cd.img", "garbage.img"}) {
    SCOPED_TRACE(name);
    RunResult ls = Zkdisk("ls " + Quote(dir_ / name));
    EXPECT_EQ(ls.status, 2) << ls.output;
    EXPECT_NE(ls.output.find(std::string(name) + ": not a usable FAT image: no FAT or ISO 9660 volume recognised"),
              std::string::npos)
        << ls.output;
  }
}

}  // namespace
