// Removing a directory tree: every kind of entry, at any depth, nothing
// outside the tree, and entries whose names are too long to be named.
#include "setup/install/tree_removal.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "host/dos/rules/forwarding_dos.h"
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

// A host that places one directory on another device, as a file system
// mounted there would be.
class MountedAt : public host::dos::ForwardingDos {
 public:
  MountedAt(host::dos::Dos& inner, std::string path) : ForwardingDos(inner), path_(std::move(path)) {}
  int GetDirectoryIdentity(const char* path, host::dos::DirectoryIdentity* out) const override {
    int rc = ForwardingDos::GetDirectoryIdentity(path, out);
    if (rc == host::dos::kDosOk && path_ == path) out->device += 1;
    return rc;
  }

 private:
  std::string path_;
};

// The product's tree (ZKWIN) with another file system mounted below it.
void MakeMountedTree(zktest::VirtualPc& pc) {
  pc.WriteFile('C', "ZKWIN/ZKWIN.EXE", "exe");
  pc.WriteFile('C', "ZKWIN/SUB/GONE.TXT", "gone");
  pc.WriteFile('C', "ZKWIN/SUB/MNT/DATA.TXT", "data");
}

TEST_F(RemoveTreeTest, AFileSystemMountedBelowIsNeverEntered) {
  MakeMountedTree(pc_);
  MountedAt host(pc_.dos(), "C:\\ZKWIN\\SUB\\MNT");
  host::dos::ScopedDos scope(host);
  RemoveTree("C:\\ZKWIN");
  EXPECT_EQ(Entries(pc_.Root('C') / "ZKWIN"), (std::set<std::string>{"SUB", "SUB/MNT", "SUB/MNT/DATA.TXT"}));
  ExpectOutsideIntact();
}

// The same over a real mount, where the process may make one of its own
// (in a mount namespace of its own, gone with the process).
TEST_F(RemoveTreeTest, ARealMountBelowIsNeverEntered) {
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    GTEST_SKIP() << "no mount namespace for this process";
  }
  pc_.WriteFile('C', "ZKWIN/ZKWIN.EXE", "exe");
  fs::path mountPoint = pc_.Root('C') / "ZKWIN" / "MNT";
  fs::create_directories(mountPoint);
  ASSERT_EQ(::mount("zktest", mountPoint.c_str(), "tmpfs", 0, "size=1m"), 0);
  pc_.WriteFile('C', "ZKWIN/MNT/DATA.TXT", "data");
  pc_.Boot();  // the drive's directories opened anew, inside the namespace with the mount
  RemoveTree("C:\\ZKWIN");
  std::set<std::string> left = Entries(pc_.Root('C') / "ZKWIN");
  ::umount(mountPoint.c_str());
  EXPECT_EQ(left, (std::set<std::string>{"MNT", "MNT/DATA.TXT"}));
}

}  // namespace
