// The destination check before a removal, beside the end-to-end table:
// the empty destination, names that only look alike, the source and the
// directories above it, and hosts that cannot tell identities.
#include "setup/install/removal_check.h"

#include <gtest/gtest.h>

#include <string>

#include "host/dos/rules/forwarding_dos.h"
#include "tests/support/virtual_pc.h"

namespace {

class RemovalCheckTest : public ::testing::Test {
 protected:
  RemovalCheckTest() {
    pc_.WriteFile('C', "WINDOWS/WIN.INI", "");
    pc_.WriteFile('C', "WORK/SUB/X.TXT", "x");
    pc_.WriteFile('C', "DIST/DISK1/ZKWIN.INF", "");
    pc_.WriteFile('C', "WIN/X", "");
    pc_.WriteFile('C', "WINDOWS2/X", "");
  }

  int Check(const char* directory, const char* windowsDir = "C:\\WINDOWS", const char* sourceDir = "C:\\DIST\\DISK1") {
    return DirectoryRemovable(directory, windowsDir, sourceDir, out_, sizeof out_);
  }

  zktest::VirtualPc pc_;
  char out_[80] = {};
};

TEST_F(RemovalCheckTest, TheEmptyDestinationIsTheCurrentDirectory) {
  EXPECT_EQ(Check(""), 0);
  EXPECT_STREQ(out_, "C:\\");
  pc_.SetCurrentDirectory("C:\\WORK");
  pc_.Boot();
  EXPECT_EQ(Check(""), 1);
  EXPECT_STREQ(out_, "C:\\WORK");
  pc_.SetCurrentDirectory("C:\\WINDOWS");
  pc_.Boot();
  EXPECT_EQ(Check(""), 0);
  EXPECT_STREQ(out_, "C:\\WINDOWS");
}

TEST_F(RemovalCheckTest, OnlyTheSourceAndWhatHoldsNeitherMayGo) {
  struct Case {
    const char* directory;
    int removable;
  };
  const Case cases[] = {
      {"C:\\DIST\\DISK1", 1},        // the source itself
      {"C:\\DIST\\DISK1\\SUB", 1},   // below the source
      {"C:\\DIST", 0},
      {"c:\\dist\\", 0},
      {"C:\\WIN", 1},                // names that begin alike are no parents
      {"C:\\WINDOWS2", 1},
      {"C:\\WINDOWS\\SYSTEM", 1},    // below the Windows directory
      {"C:\\WORK", 1},
      {"C:\\NOT\\THERE", 1},         // nothing there to protect
      {"C:\\WINDOWS\\..\\WORK", 1},
      {"C:\\WORK\\..\\WINDOWS", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.directory), c.removable) << c.directory;
  // A Windows directory and a source that are not there protect their paths.
  EXPECT_EQ(Check("C:\\OS", "C:\\OS\\WIN"), 0);
  EXPECT_EQ(Check("C:\\MEDIA", "C:\\WINDOWS", "C:\\MEDIA\\ZK"), 0);
  // Without a Windows directory or a source only roots are refused.
  EXPECT_EQ(Check("C:\\WINDOWS", "", ""), 1);
  EXPECT_EQ(Check("C:\\", "", ""), 0);
}

TEST_F(RemovalCheckTest, WithoutAFullPathNothingIsRemoved) {
  const std::string deep = "C:\\" + std::string(77, 'D');  // 80 characters: no room for the NUL
  EXPECT_EQ(Check(deep.c_str()), 0);
  EXPECT_EQ(std::string(out_), deep.substr(0, sizeof out_ - 1));
  EXPECT_EQ(Check("Q:ZK"), 0);  // no current directory on an unmapped drive
  EXPECT_STREQ(out_, "Q:ZK");
}

// A host that cannot tell identities: the paths alone decide, so another
// letter for the same directory is not seen.
class NoIdentities : public host::dos::ForwardingDos {
 public:
  using ForwardingDos::ForwardingDos;
  int GetDirectoryIdentity(const char*, host::dos::DirectoryIdentity*) const override {
    return host::dos::kDosInvalidFunction;
  }
};

TEST_F(RemovalCheckTest, IdentitiesCatchAnotherLetter) {
  pc_.MapDrive('D', pc_.Root('C'));
  pc_.Boot();
  EXPECT_EQ(Check("D:\\WINDOWS"), 0);
  EXPECT_EQ(Check("D:\\DIST"), 0);
  EXPECT_EQ(Check("D:\\DIST\\DISK1"), 1);
  NoIdentities paths(pc_.dos());
  host::dos::ScopedDos scope(paths);
  EXPECT_EQ(Check("D:\\WINDOWS"), 1);
  EXPECT_EQ(Check("C:\\WINDOWS"), 0);
}

}  // namespace
