// Which host directory a DOS path names: one directory through two drive
// letters or two spellings is one identity; files and missing paths have none.
#include <gtest/gtest.h>

#include "tests/support/virtual_pc.h"

namespace {

using host::dos::DirectoryIdentity;

TEST(DirectoryIdentity, OneDirectoryOneIdentity) {
  zktest::VirtualPc pc;
  pc.WriteFile('C', "WINDOWS/SYSTEM/USER.EXE", "user");
  pc.MapDrive('D', pc.Root('C'));
  pc.MapDrive('E', pc.Root('C') / "WINDOWS");
  pc.Boot();
  host::dos::Dos& dos = pc.dos();
  auto identity = [&](const char* path) {
    DirectoryIdentity id;
    EXPECT_EQ(dos.GetDirectoryIdentity(path, &id), host::dos::kDosOk) << path;
    return id;
  };
  EXPECT_EQ(identity("C:\\WINDOWS"), identity("d:\\windows\\"));
  EXPECT_EQ(identity("C:\\WINDOWS"), identity("E:\\"));
  EXPECT_EQ(identity("C:\\WINDOWS\\SYSTEM\\.."), identity("E:"));
  EXPECT_EQ(identity("C:\\"), identity("D:\\"));
  EXPECT_FALSE(identity("C:\\WINDOWS") == identity("C:\\WINDOWS\\SYSTEM"));

  DirectoryIdentity id;
  EXPECT_EQ(dos.GetDirectoryIdentity("C:\\WINDOWS\\SYSTEM\\USER.EXE", &id), host::dos::kDosPathNotFound);
  EXPECT_EQ(dos.GetDirectoryIdentity("C:\\NONE", &id), host::dos::kDosPathNotFound);
  EXPECT_NE(dos.GetDirectoryIdentity("Q:\\", &id), host::dos::kDosOk);
}

}  // namespace
