// The flopver program run as a user runs it, over real directories mapped
// as drives, with exact console output, check-file bytes and exit codes.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/sanitizers.h"
#include "tests/support/virtual_pc.h"

namespace fs = std::filesystem;

namespace {

const std::string kBinary = std::string(ZK_BINARY_DIR) + "/bin/flopver";
const std::string kBanner =
    "flopver -- FlopVerify    CRC-32/MD5 disk duplication checker     Version 92.0505\n\n";
const std::string kPrompt = "\nEnter the label on this diskette (50 characterss or less)\nLABEL: ";
const std::string kDone = "\nDone!\n";
// Tests cut these records at fixed offsets. The heading takes 21 characters, so the length digits
// start at 34, " - " at 42, "CRC-32: " at 45 with its digits at 53, and the MD5 digits at 68. With
// CR LF a record is 102 bytes, whatever the 8.3 name.
const std::string kAbcRecord =
    "FILE: ABC.TXT      - File Length: 00000003 - CRC-32: 352441C2  MD5: 9FA874C90B5B31D1039D3A3A3487A58D\r\n";
const std::string kHelloRecord =
    "FILE: HELLO.TXT    - File Length: 00000006 - CRC-32: 363A3020  MD5: 5994AAC1D86CE53DA889C9ACBEC0517C\r\n";

// Pads the name to a 13-character field (6 + 13 = 19) before the hyphen. An 8.3 name has at most
// 12 characters, so at least one blank follows it; a longer name would be cut without warning.
std::string Heading(const std::string& name) {
  std::string h = "FILE: " + name;
  h.resize(19, ' ');
  return h + "- ";
}
// Expected creation output for a small file that reads well. "100%" is one character wider than
// "00%", so four backspaces also take back the blank before it. Larger files show intermediate
// percentages, so this helper does not fit them.
std::string Created(const std::string& name) {
  return Heading(name) + "Generating CRC-32  00%\b\b\b\b100% - Done\n";
}
std::string Compared(const std::string& name) {
  return Heading(name) + "Calculating CRC-32 and MD5  00%\b\b\b\b100% - OK!\n";
}
// Stops after the percentage because a mismatch report follows on the same line. The trailing
// blank is part of the expected output.
std::string Calculated(const std::string& name) {
  return Heading(name) + "Calculating CRC-32 and MD5  00%\b\b\b\b100% ";
}
std::string NotFound(const std::string& name) { return Heading(name) + "not found in DISKFILE.CHK\n\n"; }
// Starts with a newline because the line before it may still be open, as after " could not be
// opened".
std::string Label(const std::string& text) { return "\nDiskette should be labeled: \"" + text + "\"\n"; }
std::string Failed(const std::string& reason) { return "\nFAILED TEST!!!\a  - " + reason + "\n"; }
const std::string kCreating = "Creating DISKFILE.CHK on drive a:\n";
const std::string kComparing = "Comparing files on drive a: with DISKFILE.CHK\n";

class Flopver : public ::testing::Test {
 protected:
  fs::path Root() const { return drive_.path(); }

  void Put(const std::string& name, const std::string& bytes) { zktest::WriteWhole(Root() / name, bytes); }
  std::string Get(const std::string& name) const { return zktest::ReadWhole(Root() / name); }
  void PutCheck(const std::string& text) { Put("DISKFILE.CHK", text); }
  std::string Check() const { return Get("DISKFILE.CHK"); }

  // The environment of a run: drive A: and, when the test sets it, the
  // number of hashing threads.
  std::vector<std::string> Env() const {
    // C: would be the current directory: keep it inside the test too.
    std::vector<std::string> env{"ZKMEDIA_DRIVE_A=" + Root().string(), "ZKMEDIA_DRIVE_C=" + other_.path().string()};
    if (!threads_.empty()) env.push_back("ZKMEDIA_HASH_THREADS=" + threads_);
    return env;
  }

  zktest::ChildResult Run(const std::vector<std::string>& args, const std::string& input = "",
                          const std::vector<std::string>& extraEnv = {}, const std::string& argv0 = kBinary) {
    std::vector<std::string> env = Env();
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<std::string> argv{argv0};
    argv.insert(argv.end(), args.begin(), args.end());
    return zktest::RunChild({.argv = argv, .program = kBinary, .env = env, .input = input});
  }

  // A comparison run of drive A: that should print `body` between the
  // "Comparing" line and the verdict.
  void ExpectComparison(const std::string& body, int exitCode, const std::vector<std::string>& extraEnv = {}) {
    zktest::ChildResult r = Run({"a:"}, "", extraEnv);
    EXPECT_EQ(r.out, kBanner + kComparing + body);
    EXPECT_EQ(r.exitCode, exitCode);
  }

  zktest::TempDir drive_;
  zktest::TempDir other_;
  std::string threads_;  // ZKMEDIA_HASH_THREADS, unset when empty
};

// What the reading of the files decides (read errors, files that change
// while read, the 2 GiB and 4 GiB rules, the percentages, signals) holds
// with hashing threads as without.
class FlopverReads : public Flopver, public ::testing::WithParamInterface<const char*> {
 protected:
  FlopverReads() { threads_ = GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Threads, FlopverReads, ::testing::Values("0", "4"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "0" ? "Serial" : "Threaded";
                         });

TEST_F(Flopver, WorkedExampleBothWays) {
  Put("ABC.TXT", "abc");
  zktest::ChildResult r = Run({"a:"}, "SAMPLE DISK 1\n");
  EXPECT_EQ(r.out, kBanner + kCreating + Created("ABC.TXT") + kPrompt + kDone);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Check(), kAbcRecord + "DISKETTE LABEL: SAMPLE DISK 1");
  EXPECT_EQ(Check().size(), 131u);

  ExpectComparison(Compared("ABC.TXT") + Label("SAMPLE DISK 1") + kDone, 0);

  Put("ABC.TXT", "abd");
  ExpectComparison(Calculated("ABC.TXT") +
                       "\n\tCRC-32: AB40D461 does not match\n\t        352441C2 found in DISKFILE.CHK\n\n" +
                       Label("SAMPLE DISK 1") + Failed("CRC-32 mismatch."),
                   7);
}

TEST_F(Flopver, UsageWithoutDriveTouchesNothing) {
  const std::string usage =
      "Usage: flopver <drive> [-q]\n"
      "\n   FlopVer is a floppy diskette CRC/MD5 checking program for use in Quality"
      "\n   Assurance and Quality Control of products developed by Orvane Systems."
      "\n"
      "\n   When FlopVer is run on a diskette for the first time, it creates a"
      "\n   series of CRC/MD5 for each of the files in the root directory of the disk."
      "\n   The CRC/MD5 numbers are stored in a check file on the diskette for later"
      "\n   use.  The user is asked to enter the label on the disk for verification."
      "\n"
      "\n   When FlopVer is run on a diskette after the check file has been"
      "\n   created it generates new CRC/MD5 values and compares them with the CRC/MD5"
      "\n   values in the check file.  If any discrepancies are found the user"
      "\n   is notified.  The diskette label is shown for verification."
      "\n"
      "\n   -q      Suppresses the CRC-32/MD5 status display";
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-q"}, {"a", "xyz"}}) {
    zktest::ChildResult r = Run(args);
    EXPECT_EQ(r.out, kBanner + usage);
    EXPECT_EQ(r.exitCode, 1);
  }
  EXPECT_TRUE(fs::is_empty(Root()));
}

TEST_F(Flopver, BannerPadsShortNamesAndCutsLongOnes) {
  struct Case {
    std::string argv0, shown;
  };
  const Case cases[] = {
      {"fv", "fv -- FlopVerify    CRC-32/MD5 disk duplication checker          Version"},
      {"/opt/qc/flopverifier.exe", "flopveri -- FlopVerify    CRC-32/MD5 disk duplication checker    Version"},
      {"C:\\TOOLS\\FLOPVER.EXE", "FLOPVER -- FlopVerify    CRC-32/MD5 disk duplication checker     Version"},
      {"", "FLOPVER -- FlopVerify    CRC-32/MD5 disk duplication checker     Version"},
      // A last component longer than the path buffer still gives its start.
      {"/opt/qc/cccccccccc" + std::string(200, 'd'),
       "cccccccc -- FlopVerify    CRC-32/MD5 disk duplication checker    Version"},
  };
  for (const Case& c : cases) {
    zktest::ChildResult r = Run({}, "", {}, c.argv0);
    EXPECT_EQ(r.out.substr(0, c.shown.size() + 10), c.shown + " 92.0505\n\n") << c.argv0;
  }
}

TEST_F(Flopver, QuietOptionsAndDriveAsTyped) {
  Put("ABC.TXT", "abc");
  struct Case {
    std::vector<std::string> args;
    std::string drive;
  };
  const Case cases[] = {{{"-Q", "B:"}, "B:"},
                        {{"b:", "/q"}, "b:"},
                        {{"-quiet", "b:"}, "b:"},
                        {{"q:", "-q", "b:"}, "b:"}};  // the last drive argument wins
  for (const Case& c : cases) {
    fs::remove(Root() / "DISKFILE.CHK");
    zktest::ChildResult r = Run(c.args, "Q\n", {"ZKMEDIA_DRIVE_B=" + Root().string()});
    EXPECT_EQ(r.out, kBanner + "Creating DISKFILE.CHK on drive " + c.drive + "\n" + Heading("ABC.TXT") +
                         "Generating CRC-32 - Done\n" + kPrompt + kDone);
    EXPECT_EQ(Check(), kAbcRecord + "DISKETTE LABEL: Q");
    r = Run(c.args, "", {"ZKMEDIA_DRIVE_B=" + Root().string()});
    EXPECT_EQ(r.out, kBanner + "Comparing files on drive " + c.drive + " with DISKFILE.CHK\n" +
                         Heading("ABC.TXT") + "Calculating CRC-32 and MD5 - OK!\n" + Label("Q") + kDone);
  }
}

TEST_F(Flopver, EmptyDisketteAndEmptyLabel) {
  zktest::ChildResult r = Run({"a:"}, "\n");
  EXPECT_EQ(r.out, kBanner + kCreating + kPrompt + kDone);
  EXPECT_EQ(Check(), "DISKETTE LABEL: ");
  ExpectComparison(Label("") + kDone, 0);
}

TEST_F(Flopver, WhatTheWalkRecords) {
  Put("README", "hello\n");
  Put(".hidden", "secret");
  Put("SUB/INNER.TXT", "inner");
  Put("averylongname.html", "world\n");
  zktest::ChildResult r = Run({"a:", "-q"}, "L\n");
  ASSERT_EQ(r.exitCode, 0) << r.out;
  // The long name is recorded under its stable 8.3 alias, which sorts
  // first; no extension gives a trailing dot; hidden files and
  // subdirectories are left out.
  std::string check = Check();
  std::string alias = check.substr(6, 13);
  alias.erase(alias.find_last_not_of(' ') + 1);
  EXPECT_EQ(alias, "AVE~NEBB.HTM");
  EXPECT_EQ(check, Heading(alias) + "File Length: 00000006 - CRC-32: DD3861A8  MD5: 2417C1EF907C5774D836C3133DEBAF35\r\n" +
                       "FILE: README.      - File Length: 00000006 - CRC-32: 363A3020  "
                       "MD5: 5994AAC1D86CE53DA889C9ACBEC0517C\r\nDISKETTE LABEL: L");

  r = Run({"a:", "-q"});
  EXPECT_EQ(r.out, kBanner + kComparing + Heading(alias) + "Calculating CRC-32 and MD5 - OK!\n" + Heading("README.") +
                       "Calculating CRC-32 and MD5 - OK!\n" + Label("L") + kDone);
  EXPECT_EQ(r.exitCode, 0);
}

// Each case varies only ABC.TXT's record and expects HELLO.TXT to be checked afterwards, so a
// mismatch or a missing record must not end the walk.
TEST_F(Flopver, ChecksumMismatchesGoOnWithTheWalk) {
  Put("ABC.TXT", "abc");
  Put("HELLO.TXT", "hello\n");
  const std::string label = "DISKETTE LABEL: L";
  struct Case {
    const char* what;
    std::string check;
    std::string abcLine;
    int exitCode;
    std::string reason;
  };
  // A wrong length is reported without any "Calculating" text, so the contents are not checked.
  // Hex digits match in either case, but the heading must match exactly: moving one blank from
  // before the hyphen to after it, or a lower-case name, means not found. "REF" before "FILE:"
  // tests that the search starts again at the second F after a false start.
  const Case cases[] = {
      {"wrong length", kAbcRecord.substr(0, 34) + "00000004" + kAbcRecord.substr(42),
       Heading("ABC.TXT") + "\n\tFile Length: 00000003 does not match\n\t             00000004 found in DISKFILE.CHK\n\n",
       5, "File length wrong."},
      {"wrong digest", kAbcRecord.substr(0, 68) + "9FA874C90B5B31D1039D3A3A3487A58E\r\n",
       Calculated("ABC.TXT") + "\n\tMD5: 9FA874C90B5B31D1039D3A3A3487A58D does not match\n\t     "
                               "9FA874C90B5B31D1039D3A3A3487A58E found in DISKFILE.CHK\n\n",
       8, "MD5 mismatch."},
      {"lower-case hex", kAbcRecord.substr(0, 53) + "352441c2  MD5: 9fa874c90b5b31d1039d3a3a3487a58d\r\n",
       Compared("ABC.TXT"), 0, ""},
      {"no digest fields", kAbcRecord.substr(0, 63) + "\r\n", Compared("ABC.TXT"), 0, ""},
      {"other blanks", "FILE: ABC.TXT     - " + kAbcRecord.substr(20), NotFound("ABC.TXT"), 3, "File not found."},
      {"other case", "FILE: abc.txt      - " + kAbcRecord.substr(21), NotFound("ABC.TXT"), 3, "File not found."},
      {"glued after a partial key", "REF" + kAbcRecord, Compared("ABC.TXT"), 0, ""},
      {"other text first", "Copy 7 of 20\r\nFILE: ABC.TXT   junk\r\n" + kAbcRecord, Compared("ABC.TXT"), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // HELLO.TXT's record comes first; the records may stand in any order.
    PutCheck(kHelloRecord + c.check + label);
    // ABC.TXT is expected first although its record is second, because output follows the walk and
    // not the check file. Having ABC.TXT's record last also matters for "no digest fields": no
    // later MD5 exists to be taken instead, so the CRC-32 alone decides.
    ExpectComparison(c.abcLine + Compared("HELLO.TXT") + Label("L") + (c.exitCode ? Failed(c.reason) : kDone),
                     c.exitCode);
  }
}

// A record found without its length or CRC-32 ends the walk, unlike a mismatch: HELLO.TXT is never
// mentioned. The label is still looked up and shown.
TEST_F(Flopver, MissingKeysLeaveTheWalk) {
  Put("ABC.TXT", "abc");
  Put("HELLO.TXT", "hello\n");
  // HELLO.TXT's record is cut to its 21-character heading, because a length there could be found
  // by the search that starts at ABC.TXT's record.
  PutCheck("FILE: ABC.TXT      - \r\n" + kHelloRecord.substr(0, 21) + "DISKETTE LABEL: L");
  ExpectComparison(Heading("ABC.TXT") + "File Length: not found in DISKFILE.CHK\n\n" + Label("L") +
                       Failed("File length not found in DISKFILE.CHK."),
                   4);
  // Cutting both records at 45 keeps the length and the " - " after it but drops the CRC-32 key.
  // ABC.TXT passes the length check and fails on the next field.
  PutCheck(kAbcRecord.substr(0, 45) + "\r\n" + kHelloRecord.substr(0, 45) + "DISKETTE LABEL: L");
  ExpectComparison(Heading("ABC.TXT") + "CRC-32: not found in DISKFILE.CHK\n\n" + Label("L") +
                       Failed("CRC-32 not found in DISKFILE.CHK."),
                   6);
}

TEST_F(Flopver, RecordsBorrowAndTruncatedValues) {
  Put("ABC.TXT", "abc");
  // A record without a digest is compared with the next record's digest.
  PutCheck(kAbcRecord.substr(0, 63) + "\r\n" + kHelloRecord + "DISKETTE LABEL: L");
  ExpectComparison(Calculated("ABC.TXT") + "\n\tMD5: 9FA874C90B5B31D1039D3A3A3487A58D does not match\n\t     "
                                           "5994AAC1D86CE53DA889C9ACBEC0517C found in DISKFILE.CHK\n\n" +
                       Label("L") + Failed("MD5 mismatch."),
                   8);
  // A check file that ends inside the length value.
  PutCheck(kAbcRecord.substr(0, 38));
  // 38 is four digits into the length at 34, so the value read is "0000". It counts as a mismatch
  // (5), but the missing label is found later and its code, 10, is the one returned.
  ExpectComparison(Heading("ABC.TXT") +
                       "\n\tFile Length: 00000003 does not match\n\t             0000 found in DISKFILE.CHK\n\n" +
                       "DISKETTE LABEL:  not found in DISKFILE.CHK\n\n" + Failed("No disk label found in DISKFILE.CHK."),
                   10);
}

TEST_F(Flopver, AddedAndDeletedFilesAndTheLastFailureWins) {
  Put("ABC.TXT", "abc");
  Put("NEW.TXT", "new");
  PutCheck(kAbcRecord + kHelloRecord + "DISKETTE LABEL: L");  // HELLO.TXT was deleted: nothing reports it
  ExpectComparison(Compared("ABC.TXT") + NotFound("NEW.TXT") + Label("L") + Failed("File not found."), 3);

  Put("ABC.TXT", "abd");  // a mismatch (7) before the missing record (3)
  zktest::ChildResult r = Run({"a:", "-q"});
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_NE(r.out.find("\tCRC-32: AB40D461 does not match"), std::string::npos);
  EXPECT_NE(r.out.find(Failed("File not found.")), std::string::npos);

  fs::remove(Root() / "NEW.TXT");
  Put("HELLO.TXT", "hellO\n");  // the missing record (3) before a mismatch (7)
  PutCheck(kHelloRecord + "DISKETTE LABEL: L");
  r = Run({"a:", "-q"});
  EXPECT_EQ(r.out, kBanner + kComparing + NotFound("ABC.TXT") + Heading("HELLO.TXT") + "Calculating CRC-32 and MD5 " +
                       "\n\tCRC-32: A3BE1482 does not match\n\t        363A3020 found in DISKFILE.CHK\n\n" + Label("L") +
                       Failed("CRC-32 mismatch."));
  EXPECT_EQ(r.exitCode, 7);
}

// The check file must be recognised whatever the case of its name. If it were not, the run would
// create a new one, or the walk would report diskfile.chk as a file without a record.
TEST_F(Flopver, CheckFileNamedInLowerCaseIsSkippedAndUsed) {
  Put("ABC.TXT", "abc");
  Put("diskfile.chk", kAbcRecord + "DISKETTE LABEL: lower");
  ExpectComparison(Compared("ABC.TXT") + Label("lower") + kDone, 0);
}

TEST_F(Flopver, NoLabelAndBinaryCheckFiles) {
  Put("ABC.TXT", "abc");
  PutCheck(kAbcRecord);
  ExpectComparison(Compared("ABC.TXT") + "DISKETTE LABEL:  not found in DISKFILE.CHK\n\n" +
                       Failed("No disk label found in DISKFILE.CHK."),
                   10);
  std::string binary;
  // A fixed pattern longer than 64 KiB that begins with a zero byte, so a search that treats the
  // check file as text ending at a zero would stop at once. The same bytes come out on each run.
  for (int i = 0; i < 70000; i++) binary += static_cast<char>((i * 131 + i / 7) & 0xFF);
  PutCheck(binary);
  ExpectComparison(NotFound("ABC.TXT") + "DISKETTE LABEL:  not found in DISKFILE.CHK\n\n" +
                       Failed("No disk label found in DISKFILE.CHK."),
                   10);
  // A large check file whose only record sits at its end.
  PutCheck(std::string(3000000, 'F') + kAbcRecord + "DISKETTE LABEL: " + std::string(80, 'x'));
  // Each of the three million F's could begin "FILE:", and the real heading follows the last one
  // directly. The label has 80 characters, of which a comparison shows 50.
  ExpectComparison(Compared("ABC.TXT") + Label(std::string(50, 'x')) + kDone, 0);
}

TEST_F(Flopver, LongLabelKeepsItsFirst99Characters) {
  Put("ABC.TXT", "abc");
  std::string typed;
  for (int i = 0; i < 150; i++) typed += static_cast<char>('A' + i % 26);
  zktest::ChildResult r = Run({"a:"}, typed + "\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Check(), kAbcRecord + "DISKETTE LABEL: " + typed.substr(0, 99));
  ExpectComparison(Compared("ABC.TXT") + Label(typed.substr(0, 50)) + kDone, 0);
}

TEST_F(Flopver, CheckFileThatCannotBeMadeOrOpened) {
  zktest::ChildResult r = Run({"q:"});  // no such drive in this machine
  EXPECT_EQ(r.out.substr(0, kBanner.size()), kBanner);
  EXPECT_NE(r.out.find("\nCheck file q:\\DISKFILE.CHK could not be created: "), std::string::npos) << r.out;
  EXPECT_EQ(r.exitCode, 11);
  r = Run({"1:"});  // any character before the colon is taken as the drive
  EXPECT_NE(r.out.find("\nCheck file 1:\\DISKFILE.CHK could not be created: "), std::string::npos) << r.out;
  EXPECT_EQ(r.exitCode, 11);

  Put("ABC.TXT", "abc");
  r = Run({"a:"}, "L\n", {"ZKMEDIA_FAULTS=open=1:5"});
  EXPECT_EQ(r.out, kBanner + "\nCheck file a:\\DISKFILE.CHK could not be created: access denied (is the diskette "
                             "write-protected?).\n");
  EXPECT_EQ(r.exitCode, 11);
  EXPECT_FALSE(fs::exists(Root() / "DISKFILE.CHK"));

  fs::create_directory(Root() / "DISKFILE.CHK");
  r = Run({"a:"});
  EXPECT_EQ(r.out, kBanner + "\nCheck file a:\\DISKFILE.CHK could not be opened: access denied.\n");
  EXPECT_EQ(r.exitCode, 11);
}

// A drive whose directory is missing has no diskette in it.
TEST_F(Flopver, AbsentDisketteIsNotReady) {
  zktest::ChildResult r = Run({"a:"}, "L\n", {"ZKMEDIA_DRIVE_A=" + (other_.path() / "gone").string()});
  EXPECT_EQ(r.out, kBanner + "\nCheck file a:\\DISKFILE.CHK could not be created: the drive is not ready (no "
                             "diskette in it?).\n");
  EXPECT_EQ(r.exitCode, 11);
  EXPECT_FALSE(fs::exists(other_.path() / "gone"));
}

// A creation run that cannot even start its walk ends before the label,
// and the check file it began is gone again: left behind, it would make the
// next run compare the diskette against nothing. Which allocation the walk
// needs depends on the library, so every early one is refused in turn.
TEST_F(Flopver, CreationRunThatCannotWalkLeavesNoCheckFile) {
  Put("ABC.TXT", "abc");
  int walksRefused = 0;
  for (int n = 1; n <= 12; n++) {
    fs::remove(Root() / "DISKFILE.CHK");
    zktest::ChildResult r = Run({"a:"}, "L\n", {"ZKMEDIA_FAULTS=alloc=" + std::to_string(n)});
    if (r.out.find(kCreating + "\nNot enough memory\n") == std::string::npos) continue;
    SCOPED_TRACE(n);
    walksRefused++;
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(fs::exists(Root() / "DISKFILE.CHK"));
  }
  EXPECT_GT(walksRefused, 0);
}

TEST_P(FlopverReads, FileThatCannotBeOpenedLeavesTheWalk) {
  Put("ABC.TXT", "abc");
  Put("HELLO.TXT", "hello\n");
  zktest::ChildResult r = Run({"a:"}, "L\n", {"ZKMEDIA_FAULTS=open=1@ABC.TXT"});
  EXPECT_EQ(r.out, kBanner + kCreating + Heading("ABC.TXT") + " could not be opened" + kPrompt +
                       Failed("File could not be opened."));
  EXPECT_EQ(r.exitCode, 9);
  EXPECT_EQ(Check(), "DISKETTE LABEL: L");

  PutCheck(kAbcRecord + kHelloRecord + "DISKETTE LABEL: L");
  ExpectComparison(Heading("ABC.TXT") + " could not be opened" + Label("L") + Failed("File could not be opened."), 9,
                   {"ZKMEDIA_FAULTS=open=1@ABC.TXT"});
}

TEST_P(FlopverReads, ReadErrorFailsTheFileAndTheWalkGoesOn) {
  Put("ABC.TXT", "abc");
  Put("HELLO.TXT", "hello\n");
  zktest::ChildResult r = Run({"a:"}, "L\n", {"ZKMEDIA_FAULTS=read=1@ABC.TXT"});
  EXPECT_EQ(r.out, kBanner + kCreating + Heading("ABC.TXT") + "Generating CRC-32  00% could not be read\n" +
                       Created("HELLO.TXT") + kPrompt + Failed("File could not be read."));
  EXPECT_EQ(r.exitCode, 13);
  EXPECT_EQ(Check(), kHelloRecord + "DISKETTE LABEL: L");  // no record with wrong values

  PutCheck(kAbcRecord + kHelloRecord + "DISKETTE LABEL: L");
  ExpectComparison(Heading("ABC.TXT") + "Calculating CRC-32 and MD5  00% could not be read\n" + Compared("HELLO.TXT") +
                       Label("L") + Failed("File could not be read."),
                   13, {"ZKMEDIA_FAULTS=read=1@ABC.TXT"});
}

// A read that fails in the middle of a larger file ends its pass there, on
// whichever thread reads it: the percentages shown are those of the reads
// before it, and the file after it is checked as ever.
TEST_P(FlopverReads, ReadErrorInTheMiddleOfALargeFile) {
  Put("BIG.BIN", std::string(150000, 'x'));
  Put("HELLO.TXT", "hello\n");
  const std::string display = " 00%\b\b\b10%\b\b\b21%\b\b\b32%\b\b\b42% could not be read\n";
  zktest::ChildResult r = Run({"a:"}, "L\n", {"ZKMEDIA_FAULTS=read=2@BIG.BIN"});
  EXPECT_EQ(r.out, kBanner + kCreating + Heading("BIG.BIN") + "Generating CRC-32 " + display + Created("HELLO.TXT") +
                       kPrompt + Failed("File could not be read."));
  EXPECT_EQ(r.exitCode, 13);
  EXPECT_EQ(Check(), kHelloRecord + "DISKETTE LABEL: L");
  // The read that finds the end fails as well.
  fs::remove(Root() / "DISKFILE.CHK");
  r = Run({"a:", "-q"}, "L\n", {"ZKMEDIA_FAULTS=read=4@BIG.BIN"});
  EXPECT_EQ(r.out, kBanner + kCreating + Heading("BIG.BIN") + "Generating CRC-32  could not be read\n" +
                       Heading("HELLO.TXT") + "Generating CRC-32 - Done\n" + kPrompt + Failed("File could not be read."));
}

// Waits until the program has read `bytes` bytes from its files (true) or
// has ended (false); the limit guards against a hang.
bool BytesReadReach(pid_t pid, std::uint64_t bytes) {
  for (int polls = 0; polls < 60000; polls++) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    std::uint64_t value = 0;
    if (!(io >> key >> value) || key != "rchar:") return false;
    if (value >= bytes) return true;
    usleep(1000);
  }
  return false;
}

// With -q the program's output reaches the console a line at a time; what
// it holds of a line when a signal stops the run is written out first.
TEST_P(FlopverReads, QuietLineInTheMakingIsWrittenOutOnASignal) {
  Put("ABC.TXT", "abc");
  Put("BIG.BIN", "");
  fs::resize_file(Root() / "BIG.BIN", std::uint64_t{1} << 31);
  zktest::Child run({.argv = {kBinary, "a:", "-q"}, .env = Env(), .keepInput = true, .output = zktest::ChildOutput::kTogether});
  ASSERT_TRUE(run.WaitFor(Heading("ABC.TXT") + "Generating CRC-32 - Done\n"));
  // Until then the line of BIG.BIN is under way, whether or not it shows.
  ASSERT_TRUE(BytesReadReach(run.pid(), std::uint64_t{1} << 26));
  run.Signal(SIGTERM);
  zktest::ChildResult r = run.Finish();
  EXPECT_EQ(r.exitCode, 128 + SIGTERM);
  EXPECT_EQ(r.out, kBanner + kCreating + Heading("ABC.TXT") + "Generating CRC-32 - Done\n" + Heading("BIG.BIN") +
                       "Generating CRC-32 ");
  EXPECT_FALSE(fs::exists(Root() / "DISKFILE.CHK"));
}

// A check file that cannot be read says nothing about the files: the run
// stops there, shows no label and ends with its own reason, whichever read
// of the check file fails (the index of its headings, a record's lookup,
// a value, the label).
TEST_P(FlopverReads, CheckFileThatCannotBeReadEndsTheComparison) {
  Put("ABC.TXT", "abc");
  Put("HELLO.TXT", "hello\n");
  const std::string unreadable = "DISKFILE.CHK could not be read\n" + Failed("Check file could not be read.");
  PutCheck(kAbcRecord + kHelloRecord + "DISKETTE LABEL: L");
  // Reads 1 and 2 of the check file build the index of its headings; read
  // 3 fills its buffer at ABC.TXT's record.
  ExpectComparison(unreadable, 14, {"ZKMEDIA_FAULTS=read=1@DISKFILE.CHK"});
  ExpectComparison(Heading("ABC.TXT") + unreadable, 14, {"ZKMEDIA_FAULTS=read=3@DISKFILE.CHK"});

  int checkFaults = 0;
  for (int n = 1; n <= 12; n++) {
    SCOPED_TRACE(n);
    zktest::ChildResult r = Run({"a:"}, "", {"ZKMEDIA_FAULTS=read=" + std::to_string(n) + "@DISKFILE.CHK"});
    if (r.exitCode == 0) continue;  // past the last read of the check file
    checkFaults++;
    EXPECT_EQ(r.exitCode, 14) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - unreadable.size()), unreadable);
    EXPECT_EQ(r.out.find("Diskette should be labeled"), std::string::npos);
  }
  EXPECT_GE(checkFaults, 5);  // the index, both lookups, the label at least
}

// A file cut short while it is read is a read error of that file: no
// record with the CRC of fewer bytes, and never Done!.
TEST_P(FlopverReads, FileThatShrinksWhileReadIsUnreadable) {
  const std::uint64_t length = std::uint64_t{1} << 30;
  for (bool fCreate : {true, false}) {
    SCOPED_TRACE(fCreate ? "creation run" : "comparison run");
    Put("BIG.BIN", "");
    fs::resize_file(Root() / "BIG.BIN", length);
    Put("ZED.TXT", "abc");
    if (fCreate) {
      fs::remove(Root() / "DISKFILE.CHK");
    } else {
      PutCheck(Heading("BIG.BIN") + "File Length: 40000000 - CRC-32: 00000000  MD5: " + std::string(32, '0') +
               "\r\nFILE: ZED.TXT      - File Length: 00000003 - CRC-32: 352441C2  MD5: "
               "9FA874C90B5B31D1039D3A3A3487A58D\r\nDISKETTE LABEL: L");
    }
    zktest::Child run({.argv = {kBinary, "a:"},
                       .env = Env(),
                       .keepInput = true, .output = zktest::ChildOutput::kTogether});
    ASSERT_TRUE(run.WaitFor(Heading("BIG.BIN") + (fCreate ? "Generating CRC-32  00%" : "Calculating CRC-32 and MD5  00%")));
    fs::resize_file(Root() / "BIG.BIN", 1000);
    run.Send("L\n");
    zktest::ChildResult r = run.Finish();
    EXPECT_NE(r.out.find(" could not be read\n" + (fCreate ? Created("ZED.TXT") : Compared("ZED.TXT"))),
              std::string::npos)
        << r.out.substr(0, 300);
    const std::string verdict = Failed("File could not be read.");
    EXPECT_EQ(r.out.substr(r.out.size() - verdict.size()), verdict);
    EXPECT_EQ(r.exitCode, 13);
    if (fCreate) {
      EXPECT_EQ(Check(), "FILE: ZED.TXT      - File Length: 00000003 - CRC-32: 352441C2  MD5: "
                         "9FA874C90B5B31D1039D3A3A3487A58D\r\nDISKETTE LABEL: L");
    }
  }
}

// Lengths past 2 GiB are recorded and compared exactly (zlib gives the
// CRC-32 of 2^31 + 1000 zero bytes as 4DDD4364).
TEST_P(FlopverReads, FilesPastTwoGibibytes) {
  Put("BIG.BIN", "");
  fs::resize_file(Root() / "BIG.BIN", (std::uint64_t{1} << 31) + 1000);
  zktest::ChildResult r = Run({"a:"}, "L\n");
  EXPECT_EQ(r.exitCode, 0) << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
  std::string check = Check();
  EXPECT_EQ(check.substr(0, 61), Heading("BIG.BIN") + "File Length: 800003E8 - CRC-32: 4DDD4364");
  // The display counts up to 99% on the way.
  EXPECT_NE(r.out.find("\b\b\b49%\b\b\b50%"), std::string::npos);
  EXPECT_NE(r.out.find("\b\b\b99%\b\b\b\b100% - Done\n"), std::string::npos);

  r = Run({"a:", "-q"});
  EXPECT_EQ(r.out, kBanner + kComparing + Heading("BIG.BIN") + "Calculating CRC-32 and MD5 - OK!\n" + Label("L") + kDone);
  EXPECT_EQ(r.exitCode, 0);

  // One byte more than recorded is a wrong length, not a wrapped one.
  fs::resize_file(Root() / "BIG.BIN", (std::uint64_t{1} << 31) + 1001);
  r = Run({"a:", "-q"});
  EXPECT_NE(r.out.find("\n\tFile Length: 800003E9 does not match\n\t             800003E8 found in DISKFILE.CHK"),
            std::string::npos);
  EXPECT_EQ(r.exitCode, 5);
}

// A file of 4 GiB or more cannot be opened through the 32-bit interface:
// it is reported as too large, never recorded, and the walk goes on.
TEST_P(FlopverReads, FilesOfFourGibibytesAreTooLarge) {
  Put("AAA.BIN", "");
  fs::resize_file(Root() / "AAA.BIN", std::uint64_t{1} << 32);
  Put("ABC.TXT", "abc");
  const std::string tooLarge = Heading("AAA.BIN") + "too large for DISKFILE.CHK\n";
  zktest::ChildResult r = Run({"a:"}, "L\n");
  EXPECT_EQ(r.out, kBanner + kCreating + tooLarge + Created("ABC.TXT") + kPrompt +
                       Failed("File too large for DISKFILE.CHK."));
  EXPECT_EQ(r.exitCode, 15);
  EXPECT_EQ(Check(), kAbcRecord + "DISKETTE LABEL: L");
  ExpectComparison(tooLarge + Compared("ABC.TXT") + Label("L") + Failed("File too large for DISKFILE.CHK."), 15);
}

// A creation run stopped by a signal, at the label prompt or during the
// walk, leaves no check file behind to be compared against later, and ends
// by that signal. A comparison run stopped so keeps the check file.
TEST_P(FlopverReads, StoppedCreationRunLeavesNoCheckFile) {
  if (zktest::kThreadSanitized && threads_ != "0") {
    GTEST_SKIP() << "under ThreadSanitizer a stop signal sent while the walk waits for its hashing threads is at "
                    "times held back by the sanitizer's runtime and never reaches the program; the plain and the "
                    "address-sanitized builds run this case";
  }
  Put("ABC.TXT", "abc");
  const std::vector<std::string> env = Env();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(sig);
    fs::remove(Root() / "DISKFILE.CHK");
    zktest::Child run({.argv = {kBinary, "a:"}, .env = env, .keepInput = true, .output = zktest::ChildOutput::kTogether});
    ASSERT_TRUE(run.WaitFor(kPrompt));
    EXPECT_TRUE(fs::exists(Root() / "DISKFILE.CHK"));
    run.Signal(sig);
    zktest::ChildResult r = run.Finish();
    EXPECT_EQ(r.exitCode, 128 + sig);
    EXPECT_FALSE(fs::exists(Root() / "DISKFILE.CHK"));
  }

  Put("BIG.BIN", "");
  fs::resize_file(Root() / "BIG.BIN", std::uint64_t{1} << 30);
  fs::remove(Root() / "DISKFILE.CHK");
  for (bool fCreate : {true, false}) {
    SCOPED_TRACE(fCreate ? "creation run" : "comparison run");
    const std::string recorded = kAbcRecord + Heading("BIG.BIN") + "File Length: 40000000 - CRC-32: 00000000\r\n" +
                                 "DISKETTE LABEL: L";
    if (!fCreate) PutCheck(recorded);
    zktest::Child run({.argv = {kBinary, "a:"}, .env = env, .keepInput = true, .output = zktest::ChildOutput::kTogether});
    ASSERT_TRUE(run.WaitFor(Heading("BIG.BIN") + (fCreate ? "Generating CRC-32  00%" : "Calculating CRC-32 and MD5  00%")));
    run.Signal(SIGTERM);
    zktest::ChildResult r = run.Finish();
    EXPECT_EQ(r.exitCode, 128 + SIGTERM);
    EXPECT_EQ(fs::exists(Root() / "DISKFILE.CHK"), !fCreate);
    if (!fCreate) {
      EXPECT_EQ(Check(), recorded);
    }
  }
}

// A creation run that could not write its whole check file fails, and
// removes what it wrote: left behind, the part would make the next run
// blame the diskette. That next run records the diskette afresh.
TEST_F(Flopver, CheckFileWriteFailureIsNeverDone) {
  Put("ABC.TXT", "abc");
  // Everything fits in the check file's buffer: the failure comes with the
  // last flush, before the verdict.
  for (const char* fault : {"ZKMEDIA_FAULTS=write=1", "ZKMEDIA_FAULTS=write=1:short",
                            "ZKMEDIA_FAULTS=write=1:fail@DISKFILE.CHK"}) {
    SCOPED_TRACE(fault);
    fs::remove(Root() / "DISKFILE.CHK");
    zktest::ChildResult r = Run({"a:"}, "L\n", {fault});
    EXPECT_EQ(r.out, kBanner + kCreating + Created("ABC.TXT") + kPrompt + Failed("Check file could not be written."));
    EXPECT_EQ(r.exitCode, 12);
    EXPECT_FALSE(fs::exists(Root() / "DISKFILE.CHK"));
  }
  zktest::ChildResult again = Run({"a:"}, "L\n");
  EXPECT_EQ(again.out, kBanner + kCreating + Created("ABC.TXT") + kPrompt + kDone);
  EXPECT_EQ(Check(), kAbcRecord + "DISKETTE LABEL: L");

  // Enough records that the buffer is written during the walk.
  for (int i = 0; i < 8; i++) Put("F" + std::to_string(i) + ".TXT", "x");
  fs::remove(Root() / "DISKFILE.CHK");
  zktest::ChildResult r = Run({"a:", "-q"}, "L\n", {"ZKMEDIA_FAULTS=write=1"});
  EXPECT_EQ(r.exitCode, 12);
  EXPECT_NE(r.out.find(Failed("Check file could not be written.")), std::string::npos);
  EXPECT_EQ(r.out.find("Done!"), std::string::npos);
  EXPECT_FALSE(fs::exists(Root() / "DISKFILE.CHK"));
}

TEST_P(FlopverReads, PercentageOfLargeFiles) {
  const std::uint32_t length = 45000000;  // counter times 100 passes 2^32 here
  {
    std::ofstream f(Root() / "BIG.BIN", std::ios::binary);
    f.seekp(length - 1);
    f.put('\0');
  }
  zktest::ChildResult r = Run({"a:"}, "L\n");
  std::string display = " 00%";
  char text[16];
  for (std::uint64_t n = 16000; n <= length; n += 16000) {
    std::snprintf(text, sizeof text, "\b\b\b%02d%%", static_cast<int>(n * 100 / length));
    display += text;
  }
  EXPECT_EQ(r.out, kBanner + kCreating + Heading("BIG.BIN") + "Generating CRC-32 " + display + "\b\b\b\b100% - Done\n" +
                       kPrompt + kDone);
}

}  // namespace
