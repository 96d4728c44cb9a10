// The PATH statement of AUTOEXEC.BAT: adding and removing the product
// directory, byte for byte, on C: and on A:, and what happens with input
// that is not a tidy text file.
#include "setup/install/autoexec_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/dos/faults/faults.h"
#include "tests/setup/install/memory_exhaustion.h"
#include "tests/support/pc_files.h"
#include "tests/support/virtual_pc.h"

namespace {

namespace fs = std::filesystem;
using Files = zktest::PcFiles;

enum class Op { kAdd, kRemove };

struct Case {
  const char* name;
  Op op;
  const char* directory;
  std::string before;
  std::string after;
  // The backup holds the lines as read, each with CR LF; empty when that
  // is `before` itself.
  std::string backup = {};
};

// Cases whose result is the same whether applied (to AUTOEXEC.BAT, with the
// old text in AUTOEXEC.BAK) or suggested (in AUTOEXEC.ZKW).
const std::vector<Case>& EditCases() {
  static const std::vector<Case> cases = {
      {"insert at the head of the entries", Op::kAdd, "C:\\ZKWIN", "echo off\r\nPATH C:\\DOS;C:\\WINDOWS\r\n",
       "echo off\r\nPATH C:\\ZKWIN;C:\\DOS;C:\\WINDOWS\r\n"},
      {"already an entry everywhere", Op::kAdd, "C:\\ZKWIN",
       "PATH C:\\DOS;c:\\zkwin\r\nrem\r\nPATH C:\\ZKWIN C:\\X\r\npath\tx;C:\\ZKWIN\tY\r\n",
       "PATH C:\\DOS;c:\\zkwin\r\nrem\r\nPATH C:\\ZKWIN C:\\X\r\npath\tx;C:\\ZKWIN\tY\r\n"},
      {"a longer name is no entry", Op::kAdd, "C:\\ZKWIN", "PATH C:\\ZKWIN\\BIN;C:\\ZKWINX\r\n",
       "PATH C:\\ZKWIN;C:\\ZKWIN\\BIN;C:\\ZKWINX\r\n"},
      {"a later occurrence can count", Op::kAdd, "C:\\ZKWIN", "PATH C:\\ZKWIN\\BIN;C:\\ZKWIN\r\n",
       "PATH C:\\ZKWIN\\BIN;C:\\ZKWIN\r\n"},
      {"equals sign and blanks dropped", Op::kAdd, "C:\\ZKWIN", "PATH= \t=C:\\DOS\r\n", "PATH C:\\ZKWIN;C:\\DOS\r\n"},
      {"no PATH line: new first line", Op::kAdd, "C:\\ZKWIN", "echo off\r\n", "PATH C:\\ZKWIN\r\necho off\r\n"},
      {"new line keeps the backslash", Op::kAdd, "C:\\ZKWIN\\", "echo off\r\n", "PATH C:\\ZKWIN\\\r\necho off\r\n"},
      {"inserted entry loses it", Op::kAdd, "C:\\ZKWIN\\", "PATH=C:\\DOS\r\n", "PATH C:\\ZKWIN;C:\\DOS\r\n"},
      {"directory keeps its own case", Op::kAdd, "c:\\ZkWin", "path c:\\dos\r\n", "PATH c:\\ZkWin;c:\\dos\r\n"},
      {"both PATH lines get it", Op::kAdd, "C:\\ZKWIN", "PATH C:\\DOS\r\nrem\r\nPath C:\\BIN\r\n",
       "PATH C:\\ZKWIN;C:\\DOS\r\nrem\r\nPATH C:\\ZKWIN;C:\\BIN\r\n"},
      {"PATH alone", Op::kAdd, "C:\\ZKWIN", "PATH\r\n", "PATH C:\\ZKWIN;\r\n"},
      {"SET PATH and indented PATH are no PATH lines", Op::kAdd, "C:\\ZKWIN",
       "SET PATH=C:\\ZKWIN\r\n  PATH C:\\DOS\r\n", "PATH C:\\ZKWIN\r\nSET PATH=C:\\ZKWIN\r\n  PATH C:\\DOS\r\n"},
      {"any line starting with the four letters", Op::kAdd, "C:\\ZKWIN", "PATHS\r\n", "PATH C:\\ZKWIN;S\r\n"},
      {"line ends and the last line", Op::kAdd, "C:\\ZKWIN", "echo a\nPATH C:\\DOS\rrem\r\n\r\nend",
       "echo a\r\nPATH C:\\ZKWIN;C:\\DOS\r\nrem\r\n\r\nend\r\n", "echo a\r\nPATH C:\\DOS\r\nrem\r\n\r\nend\r\n"},
      {"lone CR then an empty line", Op::kAdd, "C:\\ZKWIN", "PATH\r\r\n", "PATH C:\\ZKWIN;\r\n\r\n",
       "PATH\r\n\r\n"},
      {"Ctrl-Z stays in its line", Op::kAdd, "C:\\ZKWIN", "PATH C:\\DOS\r\n\x1a",
       "PATH C:\\ZKWIN;C:\\DOS\r\n\x1a\r\n", "PATH C:\\DOS\r\n\x1a\r\n"},
      {"remove the first entry", Op::kRemove, "C:\\ZKWIN", "PATH C:\\ZKWIN;C:\\DOS\r\n", "PATH C:\\DOS\r\n"},
      {"remove the last entry", Op::kRemove, "C:\\ZKWIN", "PATH C:\\DOS;C:\\ZKWIN\r\n", "PATH C:\\DOS;\r\n"},
      {"remove the only entry", Op::kRemove, "C:\\ZKWIN", "PATH C:\\ZKWIN\r\n", "PATH \r\n"},
      {"remove one entry per line, cases kept", Op::kRemove, "C:\\ZKWIN\\",
       "path c:\\dos;c:\\zkwin;c:\\zkwin;C:\\Bin\r\nrem c:\\zkwin\r\nPATH=C:\\ZKWIN\\BIN;C:\\ZKWIN\r\n",
       "path c:\\dos;c:\\zkwin;C:\\Bin\r\nrem c:\\zkwin\r\nPATH=C:\\ZKWIN\\BIN;\r\n"},
      {"remove where there is nothing to remove", Op::kRemove, "C:\\ZKWIN", "PATH C:\\DOS\nSET PATH=C:\\ZKWIN",
       "PATH C:\\DOS\r\nSET PATH=C:\\ZKWIN\r\n", "PATH C:\\DOS\r\nSET PATH=C:\\ZKWIN\r\n"},
      {"empty key matches nothing", Op::kRemove, "\\", "PATH C:\\DOS;\r\n", "PATH C:\\DOS;\r\n"},
  };
  return cases;
}

class AutoexecTest : public ::testing::TestWithParam<char> {
 protected:
  AutoexecTest() {
    pc_.AddDrive('A');
    pc_.Boot();
  }
  char Drive() const { return GetParam(); }
  // The drive without the file has nothing on it at all.
  char OtherDrive() const { return GetParam() == 'C' ? 'A' : 'C'; }
  int Run(Op op, const char* directory, int fApply) {
    return op == Op::kAdd ? AddToAutoexecPath(directory, fApply) : RemoveFromAutoexecPath(directory, fApply);
  }

  zktest::VirtualPc pc_;
};

TEST_P(AutoexecTest, EditsApplied) {
  for (const Case& c : EditCases()) {
    SCOPED_TRACE(c.name);
    fs::remove_all(pc_.Root(Drive()) / "AUTOEXEC.BAK");
    pc_.WriteFile(Drive(), "AUTOEXEC.BAT", c.before);
    EXPECT_EQ(Run(c.op, c.directory, 1), 0);
    Files expected = {{"AUTOEXEC.BAT", c.after}, {"AUTOEXEC.BAK", c.backup.empty() ? c.before : c.backup}};
    EXPECT_EQ(zktest::FilesBelow(pc_.Root(Drive())), expected);
    EXPECT_TRUE(zktest::FilesBelow(pc_.Root(OtherDrive())).empty());
  }
}

TEST_P(AutoexecTest, EditsSuggested) {
  for (const Case& c : EditCases()) {
    SCOPED_TRACE(c.name);
    pc_.WriteFile(Drive(), "AUTOEXEC.BAT", c.before);
    pc_.WriteFile(Drive(), "AUTOEXEC.BAK", "an older backup\r\n");  // left as it is
    EXPECT_EQ(Run(c.op, c.directory, 0), 0);
    Files expected = {
        {"AUTOEXEC.BAT", c.before}, {"AUTOEXEC.BAK", "an older backup\r\n"}, {"AUTOEXEC.ZKW", c.after}};
    EXPECT_EQ(zktest::FilesBelow(pc_.Root(Drive())), expected);
    EXPECT_TRUE(zktest::FilesBelow(pc_.Root(OtherDrive())).empty());
  }
}

TEST_P(AutoexecTest, Find) {
  struct FindCase {
    std::string file;
    const char* directory;
    int found;
  };
  const std::vector<FindCase> cases = {
      {"PATH C:\\DOS;C:\\ZKWIN\r\n", "C:\\ZKWIN", 1},
      {"path c:\\zkwin;c:\\dos", "C:\\ZKWIN\\", 1},
      {"rem\r\npath=c:\\zkwin\tc:\\dos\r\n", "c:\\zkwin", 1},
      {"PATH C:\\ZKWIN\\BIN\r\nSET PATH=C:\\ZKWIN\r\n  PATH C:\\ZKWIN\r\n", "C:\\ZKWIN", 0},
      {"", "C:\\ZKWIN", 0},
      {"PATH C:\\\r\n", "\\", 0},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.file);
    pc_.WriteFile(Drive(), "AUTOEXEC.BAT", c.file);
    EXPECT_EQ(FindInAutoexecPath(c.directory), c.found);
    Files expected = {{"AUTOEXEC.BAT", c.file}};
    EXPECT_EQ(zktest::FilesBelow(pc_.Root(Drive())), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Drives, AutoexecTest, ::testing::Values('C', 'A'),
                         [](const ::testing::TestParamInfo<char>& info) { return std::string("Drive") + info.param; });

// Which PATH entries name the destination: the one rule of finding, of
// adding's already-there test and of removing. An entry names it when the
// two are the same directory once both are full: no regard to case, one
// trailing backslash ignored, an entry without a drive on AUTOEXEC.BAT's
// drive, a destination without a drive on the current drive. Relative
// entries name nothing. Only an entry that names it is removed, whole.
TEST(AutoexecPathRule, EntriesNameTheDestinationWhole) {
  struct RuleCase {
    char autoexecDrive;
    char currentDrive;
    const char* destination;
    const char* line;
    const char* removed;  // the line after removing; null when nothing names the destination
  };
  const std::vector<RuleCase> cases = {
      {'C', 'C', "\\ZKWIN", "PATH C:\\ZKWIN;C:\\DOS", "PATH C:\\DOS"},
      {'C', 'C', "\\ZKWIN", "PATH C:\\APPS\\ZKWIN;C:\\DOS", nullptr},
      {'C', 'C', "\\ZKWIN", "PATH D:\\ZKWIN;C:\\DOS", nullptr},
      {'C', 'C', "C:\\ZKWIN", "PATH C:\\OLD\\C:\\ZKWIN;C:\\DOS", nullptr},
      {'C', 'C', "C:\\ZKWIN", "PATH XC:\\ZKWIN;C:\\DOS", nullptr},
      {'C', 'C', "C:\\ZKWIN", "PATH \\ZKWIN;C:\\DOS", "PATH C:\\DOS"},
      {'C', 'C', "c:\\zkwin\\", "PATH C:\\DOS;C:\\ZKWIN\\", "PATH C:\\DOS;"},
      {'C', 'C', "C:\\ZKWIN", "path c:\\zkwin\\;c:\\dos", "path c:\\dos"},
      {'C', 'C', "C:\\ZKWIN", "PATH=C:\\ZkWin", "PATH="},
      {'C', 'C', "C:\\ZKWIN", "PATH C:\\DOS C:\\ZKWIN\tC:\\X", "PATH C:\\DOS \tC:\\X"},
      {'C', 'C', "C:\\ZKWIN", "PATH ZKWIN;C:ZKWIN;.\\ZKWIN", nullptr},
      {'C', 'C', "C:\\ZKWIN", "PATH C:\\ZKWIN\\\\;C:\\ZKWIN\\BIN", nullptr},
      {'C', 'C', "C:\\", "PATH C:;C:\\;C:\\DOS", "PATH C:;C:\\DOS"},
      {'C', 'C', "C:\\", "PATH \\", "PATH "},
      {'A', 'C', "C:\\ZKWIN", "PATH \\ZKWIN;A:\\DOS", nullptr},
      {'A', 'C', "A:\\ZKWIN", "PATH \\ZKWIN;A:\\DOS", "PATH A:\\DOS"},
      {'A', 'C', "\\ZKWIN", "PATH A:\\ZKWIN;C:\\ZKWIN", "PATH A:\\ZKWIN;"},
      {'C', 'D', "\\ZKWIN", "PATH C:\\ZKWIN;\\ZKWIN", nullptr},
      {'C', 'D', "\\ZKWIN", "PATH C:\\ZKWIN;d:\\zkwin;C:\\DOS", "PATH C:\\ZKWIN;C:\\DOS"},
      {'C', 'D', "C:\\ZKWIN\\", "PATH \\ZKWIN", "PATH "},
      // A relative destination is taken from the current directory.
      {'C', 'C', "ZKWIN", "PATH ZKWIN;C:\\ZKWIN", "PATH ZKWIN;"},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(std::string(c.destination) + " in " + c.line + " on " + c.autoexecDrive + ", current " +
                 c.currentDrive);
    zktest::VirtualPc pc;
    pc.AddDrive('A');
    pc.AddDrive('D');
    pc.SetDefaultDrive(c.currentDrive);
    pc.Boot();
    const std::string file = std::string("echo off\r\n") + c.line + "\r\n";
    pc.WriteFile(c.autoexecDrive, "AUTOEXEC.BAT", file);
    const bool names = c.removed != nullptr;
    EXPECT_EQ(FindInAutoexecPath(c.destination), names ? 1 : 0);

    EXPECT_EQ(RemoveFromAutoexecPath(c.destination, 0), 0);
    EXPECT_EQ(pc.ReadFile(c.autoexecDrive, "AUTOEXEC.ZKW"),
              std::string("echo off\r\n") + (names ? c.removed : c.line) + "\r\n");

    // Adding leaves the line as it is exactly when the directory is there.
    EXPECT_EQ(AddToAutoexecPath(c.destination, 0), 0);
    EXPECT_EQ(pc.ReadFile(c.autoexecDrive, "AUTOEXEC.ZKW") == file, names);
    EXPECT_EQ(pc.ReadFile(c.autoexecDrive, "AUTOEXEC.BAT"), file);
  }
}

TEST(AutoexecNoFile, AddCreatesTheFileOnCAndRemoveDoesNothing) {
  zktest::VirtualPc pc;
  pc.AddDrive('A');
  pc.Boot();
  EXPECT_EQ(FindInAutoexecPath("C:\\ZKWIN"), 0);
  EXPECT_EQ(RemoveFromAutoexecPath("C:\\ZKWIN", 1), 1);
  EXPECT_EQ(RemoveFromAutoexecPath("C:\\ZKWIN", 0), 1);
  EXPECT_TRUE(zktest::FilesBelow(pc.Root('C')).empty());

  EXPECT_EQ(AddToAutoexecPath("C:\\ZKWIN", 0), 0);
  EXPECT_EQ(zktest::FilesBelow(pc.Root('C')), (Files{{"AUTOEXEC.ZKW", "PATH C:\\ZKWIN\r\n"}}));
  EXPECT_EQ(AddToAutoexecPath("C:\\ZKWIN", 1), 0);
  EXPECT_EQ(zktest::FilesBelow(pc.Root('C')),
            (Files{{"AUTOEXEC.ZKW", "PATH C:\\ZKWIN\r\n"}, {"AUTOEXEC.BAT", "PATH C:\\ZKWIN\r\n"}}));
  EXPECT_TRUE(zktest::FilesBelow(pc.Root('A')).empty());
}

TEST(AutoexecNoFile, WithoutDriveAAddStillWorksOnC) {
  zktest::VirtualPc pc;
  EXPECT_EQ(AddToAutoexecPath("D:\\ZK", 1), 0);
  EXPECT_EQ(pc.ReadFile('C', "AUTOEXEC.BAT"), "PATH D:\\ZK\r\n");
}

TEST(AutoexecLongLines, LongLinesAreKeptWhole) {
  zktest::VirtualPc pc;
  const std::string rem = "rem " + std::string(400, 'x');
  const std::string exact(255, 'y');  // exactly one record's text: no empty line follows
  const std::string file = rem + "\r\n" + exact + "\r\nPATH C:\\DOS\r\n";
  pc.WriteFile('C', "AUTOEXEC.BAT", file);
  EXPECT_EQ(AddToAutoexecPath("C:\\ZKWIN", 1), 0);
  EXPECT_EQ(pc.ReadFile('C', "AUTOEXEC.BAT"), rem + "\r\n" + exact + "\r\nPATH C:\\ZKWIN;C:\\DOS\r\n");
  EXPECT_EQ(pc.ReadFile('C', "AUTOEXEC.BAK"), file);
}

TEST(AutoexecLongLines, APathLineThatWouldGrowTooLongStays) {
  zktest::VirtualPc pc;
  // "PATH " + "C:\ZKWIN;" + 242 characters = 256 characters: too long.
  // One character less fits exactly.
  const std::string tooLong = "PATH " + std::string(242, 'd');
  const std::string fits = "PATH " + std::string(241, 'e');
  const std::string huge = "PATH " + std::string(600, 'f');
  pc.WriteFile('C', "AUTOEXEC.BAT", tooLong + "\r\n" + fits + "\r\n" + huge + "\r\n");
  EXPECT_EQ(AddToAutoexecPath("C:\\ZKWIN", 1), 0);
  EXPECT_EQ(pc.ReadFile('C', "AUTOEXEC.BAT"),
            tooLong + "\r\nPATH C:\\ZKWIN;" + std::string(241, 'e') + "\r\n" + huge + "\r\n");

  // Removing from a long line works at any length.
  pc.WriteFile('C', "AUTOEXEC.BAT", huge + ";C:\\ZKWIN\r\n");
  EXPECT_EQ(FindInAutoexecPath("C:\\ZKWIN"), 1);
  EXPECT_EQ(RemoveFromAutoexecPath("C:\\ZKWIN", 1), 0);
  EXPECT_EQ(pc.ReadFile('C', "AUTOEXEC.BAT"), huge + ";\r\n");
}

TEST(AutoexecBadInput, BinaryBytesAreKept) {
  zktest::VirtualPc pc;
  static const char kBytes[] = "\x01\x00\xff\xfe\r\nPATH C:\\DOS\x00;x\r\n\x1a\x00";
  const std::string file(kBytes, sizeof kBytes - 1);
  pc.WriteFile('C', "AUTOEXEC.BAT", file);
  EXPECT_EQ(AddToAutoexecPath("C:\\ZKWIN", 1), 0);
  static const char kAfter[] = "\x01\x00\xff\xfe\r\nPATH C:\\ZKWIN;C:\\DOS\x00;x\r\n\x1a\x00\r\n";
  EXPECT_EQ(pc.ReadFile('C', "AUTOEXEC.BAT"), std::string(kAfter, sizeof kAfter - 1));
  EXPECT_EQ(pc.ReadFile('C', "AUTOEXEC.BAK"), file + "\r\n");

  // A NUL right behind the directory ends the entry.
  static const char kNul[] = "PATH C:\\ZKWIN\x00;C:\\DOS\r\n";
  pc.WriteFile('C', "AUTOEXEC.BAT", std::string(kNul, sizeof kNul - 1));
  EXPECT_EQ(FindInAutoexecPath("C:\\ZKWIN"), 1);
}

TEST(AutoexecBadInput, AnEnormousLineFailsBeforeAnythingIsWritten) {
  zktest::VirtualPc pc;
  const std::string file = "PATH C:\\DOS\r\n" + std::string(70000, 'z');
  pc.WriteFile('C', "AUTOEXEC.BAT", file);
  EXPECT_EQ(AddToAutoexecPath("C:\\ZKWIN", 1), -1);
  EXPECT_EQ(RemoveFromAutoexecPath("C:\\ZKWIN", 1), -1);
  EXPECT_EQ(FindInAutoexecPath("C:\\ZKWIN"), -1);
  EXPECT_EQ(zktest::FilesBelow(pc.Root('C')), (Files{{"AUTOEXEC.BAT", file}}));
}

TEST(AutoexecBadInput, OutOfMemoryChangesNothing) {
  zktest::VirtualPc pc;
  pc.WriteFile('C', "AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
  {
    zktest::HeapExhausted full(true);
    EXPECT_EQ(AddToAutoexecPath("C:\\ZKWIN", 1), -1);
    EXPECT_EQ(RemoveFromAutoexecPath("C:\\DOS", 1), -1);
    EXPECT_EQ(FindInAutoexecPath("C:\\DOS"), -1);
  }
  EXPECT_EQ(zktest::FilesBelow(pc.Root('C')), (Files{{"AUTOEXEC.BAT", "PATH C:\\DOS\r\n"}}));
  // With memory back, all is as before.
  EXPECT_EQ(FindInAutoexecPath("C:\\DOS"), 1);
}

TEST(AutoexecBadInput, AFailedReadChangesNothing) {
  zktest::VirtualPc pc;
  std::string file;
  for (int i = 0; i < 60; ++i) file += "rem line " + std::to_string(i) + "\r\n";
  file += "PATH C:\\DOS\r\n";
  pc.WriteFile('C', "AUTOEXEC.BAT", file);
  host::dos::FaultPlan plan;
  plan.failRead = 2;  // the file's second buffer
  host::dos::FaultScope faults(plan);
  EXPECT_EQ(AddToAutoexecPath("C:\\ZKWIN", 1), -1);
  EXPECT_EQ(zktest::FilesBelow(pc.Root('C')), (Files{{"AUTOEXEC.BAT", file}}));
}

TEST(AutoexecBadInput, OutputThatCannotBeCreated) {
  zktest::VirtualPc pc;
  pc.WriteFile('C', "AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
  fs::create_directory(pc.Root('C') / "AUTOEXEC.ZKW");
  EXPECT_EQ(AddToAutoexecPath("C:\\ZKWIN", 0), AUTOEXEC_FAILED);
  EXPECT_EQ(RemoveFromAutoexecPath("C:\\ZKWIN", 0), AUTOEXEC_FAILED);
  EXPECT_EQ(zktest::FilesBelow(pc.Root('C')), (Files{{"AUTOEXEC.BAT", "PATH C:\\DOS\r\n"}}));
}

// Writes that fail (a full disk is a short write) while AUTOEXEC.BAT is
// changed or the change suggested: every file is either written whole or
// left byte for byte as it was, no temporary stays, and the result tells
// where the change went. A failed backup leaves AUTOEXEC.BAT alone, and the
// change goes to AUTOEXEC.ZKW as when AUTOEXEC.BAT itself cannot be
// written. Each file here takes one write: the backup's is the first, then
// AUTOEXEC.BAT's, then AUTOEXEC.ZKW's; the backup's close is the third,
// after those of the file test and the reading.
TEST(AutoexecBadInput, FailedWritesLeaveEveryFileWholeOrAsItWas) {
  const std::string kOld = "echo off\r\nPATH C:\\DOS\r\n";
  const std::string kNew = "echo off\r\nPATH C:\\ZKWIN;C:\\DOS\r\n";
  const std::string kOldBackup = "an older backup\r\n";
  const std::string kOldSuggestion = "an older suggestion\r\n";
  struct FaultCase {
    const char* name;
    Op op;
    int fApply;
    int failWrite;
    bool shortWrite;
    int failClose;
    int failOpen;  // of the temporaries
    std::vector<const char*> readOnly;
    int result;
    Files after;  // with kOld in AUTOEXEC.BAT before, kOldBackup and kOldSuggestion beside it
  };
  const std::vector<FaultCase> cases = {
      {"full disk: the backup", Op::kAdd, 1, 1, true, 0, 0, {}, AUTOEXEC_SUGGESTED_INSTEAD,
       {{"AUTOEXEC.BAT", kOld}, {"AUTOEXEC.BAK", kOldBackup}, {"AUTOEXEC.ZKW", kNew}}},
      {"failed write: the backup", Op::kAdd, 1, 1, false, 0, 0, {}, AUTOEXEC_SUGGESTED_INSTEAD,
       {{"AUTOEXEC.BAT", kOld}, {"AUTOEXEC.BAK", kOldBackup}, {"AUTOEXEC.ZKW", kNew}}},
      {"backup not created", Op::kAdd, 1, 0, false, 0, 1, {}, AUTOEXEC_SUGGESTED_INSTEAD,
       {{"AUTOEXEC.BAT", kOld}, {"AUTOEXEC.BAK", kOldBackup}, {"AUTOEXEC.ZKW", kNew}}},
      {"backup's close fails", Op::kAdd, 1, 0, false, 3, 0, {}, AUTOEXEC_SUGGESTED_INSTEAD,
       {{"AUTOEXEC.BAT", kOld}, {"AUTOEXEC.BAK", kOldBackup}, {"AUTOEXEC.ZKW", kNew}}},
      {"read-only backup", Op::kAdd, 1, 0, false, 0, 0, {"AUTOEXEC.BAK"}, AUTOEXEC_SUGGESTED_INSTEAD,
       {{"AUTOEXEC.BAT", kOld}, {"AUTOEXEC.BAK", kOldBackup}, {"AUTOEXEC.ZKW", kNew}}},
      {"full disk: AUTOEXEC.BAT", Op::kAdd, 1, 2, true, 0, 0, {}, AUTOEXEC_SUGGESTED_INSTEAD,
       {{"AUTOEXEC.BAT", kOld}, {"AUTOEXEC.BAK", kOld}, {"AUTOEXEC.ZKW", kNew}}},
      {"read-only AUTOEXEC.BAT", Op::kAdd, 1, 0, false, 0, 0, {"AUTOEXEC.BAT"}, AUTOEXEC_SUGGESTED_INSTEAD,
       {{"AUTOEXEC.BAT", kOld}, {"AUTOEXEC.BAK", kOld}, {"AUTOEXEC.ZKW", kNew}}},
      {"full disk: AUTOEXEC.BAT, and AUTOEXEC.ZKW read-only", Op::kAdd, 1, 2, true, 0, 0, {"AUTOEXEC.ZKW"},
       AUTOEXEC_FAILED, {{"AUTOEXEC.BAT", kOld}, {"AUTOEXEC.BAK", kOld}, {"AUTOEXEC.ZKW", kOldSuggestion}}},
      {"full disk: the suggestion", Op::kAdd, 0, 1, true, 0, 0, {}, AUTOEXEC_FAILED,
       {{"AUTOEXEC.BAT", kOld}, {"AUTOEXEC.BAK", kOldBackup}, {"AUTOEXEC.ZKW", kOldSuggestion}}},
      {"removal, full disk: AUTOEXEC.BAT", Op::kRemove, 1, 2, true, 0, 0, {}, AUTOEXEC_SUGGESTED_INSTEAD,
       {{"AUTOEXEC.BAT", kNew}, {"AUTOEXEC.BAK", kNew}, {"AUTOEXEC.ZKW", kOld}}},
      {"removal, full disk: the backup", Op::kRemove, 1, 1, true, 0, 0, {}, AUTOEXEC_SUGGESTED_INSTEAD,
       {{"AUTOEXEC.BAT", kNew}, {"AUTOEXEC.BAK", kOldBackup}, {"AUTOEXEC.ZKW", kOld}}},
      {"removal, full disk: the suggestion", Op::kRemove, 0, 1, true, 0, 0, {}, AUTOEXEC_FAILED,
       {{"AUTOEXEC.BAT", kNew}, {"AUTOEXEC.BAK", kOldBackup}, {"AUTOEXEC.ZKW", kOldSuggestion}}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    zktest::VirtualPc pc;
    pc.WriteFile('C', "AUTOEXEC.BAT", c.op == Op::kAdd ? kOld : kNew);
    pc.WriteFile('C', "AUTOEXEC.BAK", kOldBackup);
    pc.WriteFile('C', "AUTOEXEC.ZKW", kOldSuggestion);
    for (const char* name : c.readOnly) fs::permissions(pc.Root('C') / name, fs::perms::owner_read);
    host::dos::FaultPlan plan;
    plan.failWrite = c.failWrite;
    plan.shortWrite = c.shortWrite;
    plan.failClose = c.failClose;
    plan.failOpen = c.failOpen;
    plan.openNameFilter = "$$$";
    host::dos::FaultScope faults(plan);
    int result = c.op == Op::kAdd ? AddToAutoexecPath("C:\\ZKWIN", c.fApply) : RemoveFromAutoexecPath("C:\\ZKWIN", c.fApply);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(zktest::FilesBelow(pc.Root('C')), c.after);
    for (const char* name : c.readOnly) {
      EXPECT_EQ(fs::status(pc.Root('C') / name).permissions() & fs::perms::owner_write, fs::perms::none) << name;
    }
  }
}

// Without AUTOEXEC.BAT there is nothing to back up and nothing blocks the
// update; on a full disk the new file is not made and the change goes to
// AUTOEXEC.ZKW. An AUTOEXEC.BAT that is there but cannot be opened cannot
// be backed up, so it is not replaced.
TEST(AutoexecBadInput, NoFileOrOneThatCannotBeOpened) {
  {
    zktest::VirtualPc pc;
    EXPECT_EQ(AddToAutoexecPath("C:\\ZKWIN", 1), AUTOEXEC_WRITTEN);
    EXPECT_EQ(zktest::FilesBelow(pc.Root('C')), (Files{{"AUTOEXEC.BAT", "PATH C:\\ZKWIN\r\n"}}));
  }
  {
    zktest::VirtualPc pc;
    host::dos::FaultPlan plan;
    plan.failWrite = 1;
    plan.shortWrite = true;
    host::dos::FaultScope faults(plan);
    EXPECT_EQ(AddToAutoexecPath("C:\\ZKWIN", 1), AUTOEXEC_SUGGESTED_INSTEAD);
    EXPECT_EQ(zktest::FilesBelow(pc.Root('C')), (Files{{"AUTOEXEC.ZKW", "PATH C:\\ZKWIN\r\n"}}));
  }
  {
    zktest::VirtualPc pc;
    fs::create_directories(pc.Root('C') / "AUTOEXEC.BAT" / "SUB");
    EXPECT_EQ(AddToAutoexecPath("C:\\ZKWIN", 1), AUTOEXEC_SUGGESTED_INSTEAD);
    EXPECT_EQ(zktest::FilesBelow(pc.Root('C')), (Files{{"AUTOEXEC.ZKW", "PATH C:\\ZKWIN\r\n"}}));
    EXPECT_TRUE(fs::is_directory(pc.Root('C') / "AUTOEXEC.BAT" / "SUB"));
  }
}

}  // namespace
