// Removing a directory tree: every kind of entry, at any depth, nothing
// outside the tree, and entries whose names are too long to be named.
#include "setup/install/tree_removal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/virtual_pc.h"

namespace {

namespace fs = std::filesystem;

// Every entry below a host directory (links not followed), relative.
std::set<std::string> Entries(const fs::path& root) {
  std::set<std::string> entries;
  if (!fs::exists(fs::symlink_status(root))) return entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    entries.insert(fs::relative(it->path(), root).generic_string());
  }
  return entries;
}

class RemoveTreeTest : public ::testing::Test {
 protected:
  RemoveTreeTest() {
    // Outside the tree: must survive whatever the tree points at.
    pc_.WriteFile('C', "KEEP/KEPT.TXT", "kept");
    outside_ = pc_.AddDrive('D');
    pc_.Boot();
    pc_.WriteFile('D', "FAR.TXT", "far");
  }

  // A tree of every kind of entry under C:\ZKWIN.
  void MakeTree() {
    fs::path root = pc_.Root('C') / "ZKWIN";
    pc_.WriteFile('C', "ZKWIN/ZKWIN.EXE", "exe");
    fs::path readOnly = pc_.WriteFile('C', "ZKWIN/README.WRI", "ro");
    fs::permissions(readOnly, fs::perms::owner_read);
    pc_.WriteFile('C', "ZKWIN/.hidden", "h");
    pc_.WriteFile('C', "ZKWIN/A long name.html", "alias");
    pc_.WriteFile('C', "ZKWIN/SUB1/SUB2/SUB3/DEEP.TXT", "deep");
    fs::path deepReadOnly = pc_.WriteFile('C', "ZKWIN/SUB1/SUB2/RO.TXT", "ro");
    fs::permissions(deepReadOnly, fs::perms::owner_read);
    fs::create_directories(root / "EMPTY");
    ASSERT_EQ(mkfifo((root / "SUB1" / "PIPE").c_str(), 0600), 0);
    fs::create_directory_symlink(pc_.Root('C') / "KEEP", root / "DIRLINK");
    fs::create_symlink(pc_.Root('C') / "KEEP" / "KEPT.TXT", root / "SUB1" / "FILELINK");
    fs::create_symlink(outside_ / "FAR.TXT", root / "FARLINK");
    fs::create_symlink(root / "NOWHERE", root / "DANGLING");
  }

  void ExpectOutsideIntact() {
    EXPECT_EQ(pc_.ReadFile('C', "KEEP/KEPT.TXT"), "kept");
    EXPECT_EQ(pc_.ReadFile('D', "FAR.TXT"), "far");
  }

  zktest::VirtualPc pc_;
  fs::path outside_;
};

TEST_F(RemoveTreeTest, RemovesEveryEntryAndNothingElse) {
  for (const char* directory : {"C:\\ZKWIN", "C:\\ZKWIN\\", "c:\\zkwin"}) {
    SCOPED_TRACE(directory);
    MakeTree();
    RemoveTree(directory);
    EXPECT_FALSE(fs::exists(fs::symlink_status(pc_.Root('C') / "ZKWIN")));
    EXPECT_EQ(Entries(pc_.Root('C')), (std::set<std::string>{"KEEP", "KEEP/KEPT.TXT"}));
    ExpectOutsideIntact();
  }
}

TEST_F(RemoveTreeTest, MissingOrEmptyNamesDoNothing) {
  MakeTree();
  std::set<std::string> before = Entries(pc_.Root('C'));
  RemoveTree("C:\\NONE");
  RemoveTree("C:\\ZKWIN\\ZKWIN.EXE");  // a file is no tree
  RemoveTree("");
  RemoveTree("Q:\\ZKWIN");
  EXPECT_EQ(Entries(pc_.Root('C')), before);
}

TEST_F(RemoveTreeTest, EntriesWithNamesTooLongToHoldAreLeft) {
  // C:\ZKWIN plus seven 8-letter levels: the deepest directory's name no
  // longer fits a directory search, and the file in it not a full path.
  std::string chain = "ZKWIN";
  for (char c = 'A'; c <= 'G'; ++c) chain += "/" + std::string(8, c);
  pc_.WriteFile('C', chain + "/LONGNAME.TXT", "left");
  pc_.WriteFile('C', "ZKWIN/AAAAAAAA/GONE.TXT", "gone");
  pc_.WriteFile('C', "ZKWIN/OTHER/GONE.TXT", "gone");

  RemoveTree("C:\\ZKWIN");

  std::set<std::string> expected = {"KEEP", "KEEP/KEPT.TXT"};
  std::string prefix;
  for (const std::string& part : {std::string("ZKWIN"), std::string(8, 'A'), std::string(8, 'B'),
                                  std::string(8, 'C'), std::string(8, 'D'), std::string(8, 'E'),
                                  std::string(8, 'F'), std::string(8, 'G')}) {
    prefix += (prefix.empty() ? "" : "/") + part;
    expected.insert(prefix);
  }
  expected.insert(prefix + "/LONGNAME.TXT");
  EXPECT_EQ(Entries(pc_.Root('C')), expected);
}

}  // namespace
