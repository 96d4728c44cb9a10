// flopver over diskette images, run by the same shell lines the README
// shows: zkdisk makes and fills the image, flopver records and compares
// inside it, mtools and fsck.fat read back what it left.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/fat_judges.h"
#include "tests/support/virtual_pc.h"

namespace fs = std::filesystem;
using fattest::Quote;
using fattest::ReadHostFile;
using fattest::RunResult;
using fattest::WriteHostFile;

namespace {

const std::string kBin = std::string(ZK_BINARY_DIR) + "/bin/";
const std::string kAbcRecord =
    "FILE: ABC.TXT      - File Length: 00000003 - CRC-32: 352441C2  MD5: 9FA874C90B5B31D1039D3A3A3487A58D\r\n";
const std::string kHelloRecord =
    "FILE: HELLO.TXT    - File Length: 00000006 - CRC-32: 363A3020  MD5: 5994AAC1D86CE53DA889C9ACBEC0517C\r\n";

class FlopverImage : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Dir() / "somedir" / "SUB");
    WriteHostFile(Dir() / "somedir" / "ABC.TXT", "abc");
    WriteHostFile(Dir() / "somedir" / "HELLO.TXT", "hello\n");
    WriteHostFile(Dir() / "somedir" / "SUB" / "INNER.TXT", "not recorded");
  }
  const fs::path& Dir() const { return dir_.path(); }

  // A line of the README's recipe, run in the test's directory with the
  // build's programs (C: is that directory, as in a shell).
  RunResult Sh(const std::string& line) {
    return fattest::Shell("cd " + Quote(Dir()) + " && export PATH=" + Quote(kBin) + ":\"$PATH\" && " + line);
  }
  void MustSh(const std::string& line) {
    RunResult r = Sh(line);
    ASSERT_EQ(r.status, 0) << line << "\n" << r.output;
  }
  std::string Image(const std::string& name) const { return ReadHostFile(Dir() / name); }
  void ExpectClean(const std::string& name) { fattest::ExpectClean(Dir() / name); }

  // The recipe's first steps: a labelled 1.44M image holding somedir, with
  // its check file recorded.
  void Record() {
    MustSh("zkdisk format copy.img 1.44M --label DISK1");
    MustSh("zkdisk put copy.img somedir");
    RunResult r = Sh("echo 'ZELKON DISK 1' | ZKMEDIA_DRIVE_A=copy.img flopver a: -q");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Creating DISKFILE.CHK on drive a:\n"), std::string::npos) << r.output;
  }

  zktest::TempDir dir_;
};

TEST_F(FlopverImage, RecordsInsideTheImageAndVerifiesAByteForByteCopy) {
  Record();
  // On the image, read back by mtools, in the image's directory order.
  RunResult check = Sh("mcopy -i copy.img ::DISKFILE.CHK -");
  ASSERT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output, kAbcRecord + kHelloRecord + "DISKETTE LABEL: ZELKON DISK 1");
  EXPECT_FALSE(fs::exists(Dir() / "DISKFILE.CHK"));
  ExpectClean("copy.img");

  MustSh("cp copy.img copy2.img");
  std::string before = Image("copy2.img");
  RunResult r = Sh("ZKMEDIA_DRIVE_A=copy2.img flopver a: -q");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("FILE: HELLO.TXT    - Calculating CRC-32 and MD5 - OK!\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Diskette should be labeled: \"ZELKON DISK 1\"\n\nDone!\n"), std::string::npos)
      << r.output;
  EXPECT_EQ(Image("copy2.img"), before);  // a comparison run changes nothing
}

TEST_F(FlopverImage, ACopyWithOneChangedByteFails) {
  Record();
  // One byte of one file, changed through mtools; then through zkdisk put.
  struct Case {
    const char* change;
    const char* name;
  };
  const Case cases[] = {
      {"printf 'hellO\\n' > HELLO.TXT && mcopy -o -i bad.img HELLO.TXT ::HELLO.TXT", "HELLO.TXT"},
      {"mkdir -p over && printf 'abd' > over/ABC.TXT && zkdisk put bad.img over", "ABC.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    MustSh("cp copy.img bad.img");
    MustSh(c.change);
    std::string before = Image("bad.img");
    RunResult r = Sh("ZKMEDIA_DRIVE_A=bad.img flopver a: -q");
    EXPECT_EQ(r.status, 7) << r.output;  // CRC-32 mismatch, the length being the same
    std::string heading = std::string("FILE: ") + c.name;
    heading.resize(19, ' ');
    EXPECT_NE(r.output.find(heading + "- Calculating CRC-32 and MD5 \n\tCRC-32: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("FAILED TEST!!!\a  - CRC-32 mismatch.\n"), std::string::npos) << r.output;
    EXPECT_EQ(Image("bad.img"), before);
  }
}

TEST_F(FlopverImage, WriteProtectedImageRefusesTheCheckFile) {
  MustSh("zkdisk format copy.img 1.44M --label DISK1");
  MustSh("zkdisk put copy.img somedir");
  MustSh("chmod 0444 copy.img");  // the test may run as root: the mode still protects it
  std::string before = Image("copy.img");
  RunResult r = Sh("echo L | ZKMEDIA_DRIVE_A=copy.img flopver a: -q");
  EXPECT_EQ(r.status, 11) << r.output;
  EXPECT_NE(r.output.find("\nCheck file a:\\DISKFILE.CHK could not be created: "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("is the diskette write-protected?"), std::string::npos) << r.output;
  EXPECT_EQ(Image("copy.img"), before);
  // A protected image with its check file still compares.
  fs::permissions(Dir() / "copy.img", fs::perms::owner_write, fs::perm_options::add);
  Record();
  MustSh("chmod 0444 copy.img");
  before = Image("copy.img");
  r = Sh("ZKMEDIA_DRIVE_A=copy.img flopver a: -q");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(Image("copy.img"), before);
}

TEST_F(FlopverImage, FullImageCannotTakeTheCheckFile) {
  // Every cluster of a 1.44M diskette (2847 of 512 bytes) taken by one file.
  MustSh("zkdisk format full.img 1.44M");
  fs::create_directories(Dir() / "fill");
  WriteHostFile(Dir() / "fill" / "BIG.DAT", fattest::Pattern(2847 * 512, 5));
  MustSh("zkdisk put full.img fill");
  RunResult r = Sh("echo L | ZKMEDIA_DRIVE_A=full.img flopver a: -q");
  EXPECT_EQ(r.status, 12) << r.output;
  EXPECT_NE(r.output.find("FAILED TEST!!!\a  - Check file could not be written.\n"), std::string::npos) << r.output;
  ExpectClean("full.img");
  RunResult big = Sh("mcopy -i full.img ::BIG.DAT - | cmp - fill/BIG.DAT");
  EXPECT_EQ(big.status, 0) << big.output;
  // The check file it could not complete is gone, so that once there is
  // room the next run records the diskette rather than blaming it.
  RunResult list = Sh("mdir -b -i full.img ::");
  EXPECT_EQ(list.output.find("DISKFILE"), std::string::npos) << list.output;
  MustSh("mdel -i full.img ::BIG.DAT");
  r = Sh("echo L | ZKMEDIA_DRIVE_A=full.img flopver a: -q");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Creating DISKFILE.CHK on drive a:\n"), std::string::npos) << r.output;
  RunResult check = Sh("mcopy -i full.img ::DISKFILE.CHK -");
  EXPECT_EQ(check.output, "DISKETTE LABEL: L") << check.output;
}

// Entry names are shown with the bytes a terminal acts on escaped, in both
// runs; the names DOS can open are recorded as before.
TEST_F(FlopverImage, NamesWithControlBytesAreShownEscaped) {
  fs::create_directories(Dir() / "odd");
  WriteHostFile(Dir() / "odd" / "ABC.TXT", "abc");
  WriteHostFile(Dir() / "odd" / "ESXCYNL.TXT", "odd");
  MustSh("zkdisk format odd.img 1.44M");
  MustSh("zkdisk put odd.img odd");
  // ESC c resets a terminal; the newline would start a forged line.
  std::string image = Image("odd.img");
  std::size_t entry = image.find("ESXCYNL TXT");
  ASSERT_NE(entry, std::string::npos);
  image.replace(entry, 11, "ES\x1b" "c\nNL TXT");
  WriteHostFile(Dir() / "odd.img", image);

  const std::string shown = "FILE: ES\\033c\\012NL.TXT -  could not be opened";
  RunResult r = Sh("echo L | ZKMEDIA_DRIVE_A=odd.img flopver a: -q");
  EXPECT_EQ(r.status, 9) << r.output;
  EXPECT_NE(r.output.find("FILE: ABC.TXT      - Generating CRC-32 - Done\n" + shown), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
  RunResult check = Sh("mcopy -i odd.img ::DISKFILE.CHK -");
  EXPECT_EQ(check.output, kAbcRecord + "DISKETTE LABEL: L");

  r = Sh("ZKMEDIA_DRIVE_A=odd.img flopver a: -q");
  EXPECT_EQ(r.status, 9) << r.output;
  EXPECT_NE(r.output.find("FILE: ABC.TXT      - Calculating CRC-32 and MD5 - OK!\n" + shown), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find('\x1b'), std::string::npos) << r.output;
}

// An image another program holds (a creation run waiting for its label, or
// any holder of the image's lock) is a drive that is there but in use.
TEST_F(FlopverImage, ImageInUseIsSaidToBeInUse) {
  MustSh("zkdisk format copy.img 1.44M --label DISK1");
  MustSh("zkdisk put copy.img somedir");
  const std::string refused =
      "\nCheck file a:\\DISKFILE.CHK could not be created: the drive is not ready (the image is in use by another "
      "program).\n";
  const std::vector<std::string> env{"ZKMEDIA_DRIVE_A=" + (Dir() / "copy.img").string(),
                                     "ZKMEDIA_DRIVE_C=" + (Dir() / "somedir").string()};
  {
    zktest::LiveProgram first(kBin + "flopver", {"a:", "-q"}, env);
    ASSERT_TRUE(first.WaitFor("LABEL: ")) << first.output();
    zktest::ProgramResult second = zktest::RunProgram(kBin + "flopver", "flopver", {"a:", "-q"}, env, "L\n");
    EXPECT_EQ(second.exitCode, 11) << second.out;
    EXPECT_NE(second.out.find(refused), std::string::npos) << second.out;
    EXPECT_EQ(second.out.find("no diskette"), std::string::npos) << second.out;
    first.Send("DISK 1\n");
    zktest::ProgramResult done = first.Finish();
    EXPECT_EQ(done.exitCode, 0) << done.out;
  }
  RunResult check = Sh("mcopy -i copy.img ::DISKFILE.CHK -");
  EXPECT_EQ(check.output, kAbcRecord + kHelloRecord + "DISKETTE LABEL: DISK 1");

  // Held by a lock alone, with its check file on it: refused the same way,
  // and the image is left as it was.
  std::string before = Image("copy.img");
  int fd = ::open((Dir() / "copy.img").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  zktest::ProgramResult held = zktest::RunProgram(kBin + "flopver", "flopver", {"a:", "-q"}, env, "");
  ::close(fd);
  EXPECT_EQ(held.exitCode, 11) << held.out;
  // A drive in use cannot even say whether the check file is there.
  EXPECT_NE(held.out.find(refused), std::string::npos) << held.out;
  EXPECT_EQ(Image("copy.img"), before);
}

// A check file that cannot even be looked at is neither there nor missing:
// the run says so and writes nothing, rather than start a creation run
// that would write over it.
TEST_F(FlopverImage, ACheckFileThatCannotBeLookedAtIsNotRecordedAfresh) {
  Record();
  const std::string before = Image("copy.img");
  RunResult r = Sh("ZKMEDIA_FAULTS=read=1@copy.img ZKMEDIA_DRIVE_A=copy.img flopver a: -q </dev/null");
  EXPECT_EQ(r.status, 14) << r.output;
  EXPECT_NE(r.output.find("\nCheck file a:\\DISKFILE.CHK could not be read: read fault.\n"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("FAILED TEST!!!\a  - Check file could not be read.\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Creating"), std::string::npos) << r.output;
  EXPECT_EQ(Image("copy.img"), before);
}

}  // namespace
