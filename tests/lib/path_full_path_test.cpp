// Full paths from a directory and a name, the current directory and the
// readiness of the current drive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lib/path.h"
#include "lib/status.h"
#include "tests/lib/stream_fake_dos.h"

namespace {

class FullPathTest : public ::testing::Test {
 protected:
  FullPathTest() {
    pc_.dos.currentDrive = 3;  // D:
    pc_.dos.cwd[3] = "WORK";
    pc_.dos.cwd[4] = "E1\\E2";
  }
  std::string Full(const char* directory, const char* name) {
    char out[FULL_PATH_SIZE];
    EXPECT_EQ(FullPath(out, directory, name), out);
    EXPECT_EQ(pc_.dos.currentDrive, 3) << "the current drive must come back";
    return out;
  }
  zktest::FakePc pc_;
};

TEST_F(FullPathTest, Examples) {
  EXPECT_EQ(Full("SUB", "A.TXT"), "D:\\WORK\\SUB\\A.TXT");
  EXPECT_EQ(Full("E:\\", "B"), "E:\\B");
  EXPECT_EQ(Full("", "A.TXT"), "D:\\WORK\\A.TXT");
  EXPECT_EQ(Full(nullptr, "A.TXT"), "D:\\WORK\\A.TXT");
  EXPECT_EQ(Full("\\ROOT\\", "X"), "D:\\ROOT\\X");
  EXPECT_EQ(Full("e:SUB", "C"), "E:\\E1\\E2\\SUB\\C");
  EXPECT_EQ(Full("C:", "F"), "C:\\F");  // C: stands at its root
  EXPECT_EQ(Full("SUB\\", ""), "D:\\WORK\\SUB\\");
}

TEST_F(FullPathTest, AbsentDriveStaysRelativeToIt) {
  EXPECT_EQ(Full("Q:SUB", "A.TXT"), "Q:SUB\\A.TXT");
  EXPECT_EQ(Full("Q:", "A.TXT"), "Q:A.TXT");
  EXPECT_EQ(Full("Q:\\SUB", "A.TXT"), "Q:\\SUB\\A.TXT");
  EXPECT_EQ(Full("q:SUB", "A.TXT"), "Q:SUB\\A.TXT");  // upper case before the drive is tried
}

// A result longer than 79 characters is no path: null, as FullPathInto
// gives, and nothing written past the buffer; 79 characters still fit.
TEST_F(FullPathTest, NeverWritesPastItsBuffer) {
  std::string longName(200, 'N');
  char out[FULL_PATH_SIZE + 16];
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(FullPath(out, "SUB", longName.c_str()), nullptr);
  EXPECT_LT(std::strlen(out), static_cast<std::size_t>(FULL_PATH_SIZE));
  EXPECT_EQ(out[FULL_PATH_SIZE], '#');
  EXPECT_EQ(pc_.dos.currentDrive, 3);
  // "D:\WORK\SUB\" is 12 characters: 67 more make 79, 68 make 80.
  EXPECT_EQ(FullPath(out, "SUB", std::string(67, 'N').c_str()), out);
  EXPECT_EQ(std::strlen(out), FULL_PATH_SIZE - 1u);
  EXPECT_EQ(FullPath(out, "SUB", std::string(68, 'N').c_str()), nullptr);
  EXPECT_EQ(pc_.dos.currentDrive, 3);

  char small[20];
  EXPECT_EQ(FullPathInto(small, sizeof small, "SUB", "NAME.TXT"), nullptr);  // cut
  EXPECT_STREQ(small, "D:\\WORK\\SUB\\NAME.TX");
  EXPECT_EQ(FullPathInto(small, sizeof small, "", "A"), small);
  EXPECT_STREQ(small, "D:\\WORK\\A");
  EXPECT_EQ(FullPath(nullptr, "SUB", "A"), nullptr);
}

TEST_F(FullPathTest, CurrentDirectoryAndItsFailures) {
  char out[65];
  EXPECT_EQ(CurrentDirectory(out, sizeof out), 0);
  EXPECT_STREQ(out, "D:\\WORK");
  EXPECT_EQ(CurrentDirectory(nullptr, 65), ERR_BAD_ARGUMENT);
  EXPECT_EQ(CurrentDirectory(out, 0), ERR_BAD_ARGUMENT);
  EXPECT_EQ(CurrentDirectory(out, 7), ERR_NO_CWD);  // "D:\WORK" needs 8
  EXPECT_STREQ(out, "");
  EXPECT_EQ(CurrentDirectory(out, 8), 0);
  EXPECT_EQ(CurrentDriveValid(), 0);

  pc_.dos.ready[3] = false;  // the current drive goes away
  EXPECT_EQ(CurrentDriveValid(), ERR_BAD_DRIVE);
  EXPECT_EQ(CurrentDirectory(out, sizeof out), ERR_BAD_DRIVE);
  char full[FULL_PATH_SIZE];
  EXPECT_STREQ(FullPath(full, "SUB", "A"), "D:SUB\\A");
}

}  // namespace
