// zkdisk put writes each file under a temporary name and then puts it in
// place, so a file it replaces stays whole when the new one does not fit,
// and a file that does not fit leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/fat_judges.h"
#include "tests/tools/zkdisk_fixture.h"

namespace fs = std::filesystem;
using namespace fattest;

namespace {

using ZkdiskPut = zkdisktest::ZkdiskTest;

TEST_F(ZkdiskPut, AReplaceThatDoesNotFitBesideTheOldFileIsRefusedBeforeWriting) {
  fs::path image = dir_ / "disk.img";
  ASSERT_EQ(Zkdisk("format " + Quote(image) + " 1.44M").status, 0);
  const std::string old = Pattern(1 << 20, 1);
  fs::create_directories(dir_ / "one");
  fs::create_directories(dir_ / "two");
  WriteHostFile(dir_ / "one" / "BIG.BIN", old);
  WriteHostFile(dir_ / "two" / "BIG.BIN", Pattern(1536 * 1024, 2));
  ASSERT_EQ(Zkdisk("put " + Quote(image) + " " + Quote(dir_ / "one")).status, 0);
  const std::string before = ReadHostFile(image);

  RunResult put = Zkdisk("put " + Quote(image) + " " + Quote(dir_ / "two"));
  EXPECT_EQ(put.status, 1) << put.output;
  EXPECT_EQ(put.output, "zkdisk: BIG.BIN: the image is full\n");
  EXPECT_EQ(ReadHostFile(image), before);

  // A new file that does not fit: no part of it stays, under any name.
  fs::create_directories(dir_ / "three");
  WriteHostFile(dir_ / "three" / "NEW.BIN", Pattern(500 * 1024, 3));
  put = Zkdisk("put " + Quote(image) + " " + Quote(dir_ / "three"));
  EXPECT_EQ(put.status, 1) << put.output;
  EXPECT_EQ(put.output, "zkdisk: NEW.BIN: the image is full\n");
  RunResult ls = Zkdisk("ls " + Quote(image));
  EXPECT_EQ(ls.output.find("NEW.BIN"), std::string::npos) << ls.output;
  EXPECT_EQ(ls.output.find("~ZKPUT"), std::string::npos) << ls.output;
  EXPECT_EQ(MtoolsRead(image, "BIG.BIN", dir_), old);
  ExpectClean(image);

  // One that fits replaces it, and the temporary is gone.
  const std::string small = Pattern(100000, 4);
  WriteHostFile(dir_ / "two" / "BIG.BIN", small);
  ASSERT_EQ(Zkdisk("put " + Quote(image) + " " + Quote(dir_ / "two")).status, 0);
  EXPECT_EQ(MtoolsRead(image, "BIG.BIN", dir_), small);
  ls = Zkdisk("ls " + Quote(image));
  EXPECT_EQ(ls.output.substr(0, 20), "BIG.BIN      -----A ") << ls.output;
  EXPECT_EQ(ls.output.find('\n'), ls.output.size() - 1) << ls.output;
  ExpectClean(image);
}

// A 160K diskette's root holds 64 entries; the 65th file is told why.
TEST_F(ZkdiskPut, AFullRootDirectoryIsSaidSo) {
  fs::path image = dir_ / "disk.img";
  ASSERT_EQ(Zkdisk("format " + Quote(image) + " 160K").status, 0);
  fs::create_directories(dir_ / "tree");
  for (int i = 0; i < 65; i++) WriteHostFile(dir_ / "tree" / ("F" + std::to_string(100 + i) + ".TXT"), "x");
  RunResult put = Zkdisk("put " + Quote(image) + " " + Quote(dir_ / "tree"));
  EXPECT_EQ(put.status, 1) << put.output;
  EXPECT_EQ(put.output, "zkdisk: F164.TXT: cannot be created: the root directory is full\n");
  ExpectClean(image);

  // A directory into a full root likewise.
  fs::create_directories(dir_ / "dirs" / "SUB");
  put = Zkdisk("put " + Quote(image) + " " + Quote(dir_ / "dirs"));
  EXPECT_EQ(put.status, 1) << put.output;
  EXPECT_EQ(put.output, "zkdisk: SUB: cannot be made: the root directory is full\n");
}

TEST_F(ZkdiskPut, TheTemporarysNameIsRefusedInTheTree) {
  fs::path image = dir_ / "disk.img";
  ASSERT_EQ(Zkdisk("format " + Quote(image) + " 360K").status, 0);
  fs::create_directories(dir_ / "tree");
  WriteHostFile(dir_ / "tree" / "~zkput.tmp", "x");
  RunResult put = Zkdisk("put " + Quote(image) + " " + Quote(dir_ / "tree"));
  EXPECT_EQ(put.status, 1) << put.output;
  EXPECT_NE(put.output.find("~zkput.tmp: the name put writes through (~ZKPUT.TMP)"), std::string::npos)
      << put.output;
}

}  // namespace
