// Host files read and written whole: missing files, directories made on
// the way, and sparse writes that read back the same.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/files.h"
#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

TEST(Files, WrittenWholeReadsBackWhole) {
  TempDir dir;
  const std::string bytes = std::string("a\0b\r\n", 5) + std::string(100000, 'z');
  ASSERT_TRUE(WriteWhole(dir.path() / "new" / "deeper" / "f.bin", bytes));
  EXPECT_EQ(ReadWhole(dir.path() / "new" / "deeper" / "f.bin"), bytes);
  ASSERT_TRUE(WriteWhole(dir.path() / "new" / "deeper" / "f.bin", "short"));  // replaced, not overwritten in part
  EXPECT_EQ(ReadWhole(dir.path() / "new" / "deeper" / "f.bin"), "short");
  EXPECT_EQ(ReadWhole(dir.path() / "missing"), "");
  EXPECT_EQ(ReadWhole(dir.path()), "");  // a directory has no bytes
  EXPECT_FALSE(WriteWhole(dir.path() / "new", "a directory stands there"));
}

TEST(Files, SparseWritesLeaveHolesWhereBlocksAreZero) {
  TempDir dir;
  std::string bytes(8 << 20, '\0');
  bytes[5000] = 'x';
  bytes.back() = 'y';
  const auto path = dir.path() / "sub" / "image.img";
  ASSERT_TRUE(WriteSparse(path, bytes));
  EXPECT_EQ(ReadWhole(path), bytes);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_LT(info.st_blocks * 512, 1 << 20);  // two blocks written, not eight megabytes
  ASSERT_TRUE(WriteSparse(path, std::string(10, '\0')));  // shorter: cut to its size
  EXPECT_EQ(ReadWhole(path), std::string(10, '\0'));
}

}  // namespace
}  // namespace zktest
