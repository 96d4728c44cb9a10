// flopver with hashing threads against flopver without: the check file and
// the console output, with and without -q, are byte for byte the same on
// every kind of drive (a host directory and a CD image, whose files the
// threads read; a FAT image, whose files the walk's thread reads for them),
// over a tree with long names, hidden and read-only files, a subdirectory,
// files around the sizes where the work is split, and a changed file. And
// the setting itself: a value the program cannot take stops it with 125.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/judges/fat_tools.h"
#include "tests/support/judges/iso_images.h"
#include "tests/support/virtual_pc.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(ZK_BINARY_DIR) + "/bin/";
const std::string kBinary = kBin + "flopver";

std::string RandomBytes(std::size_t length, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(length, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

class FlopverThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path tree = Tree();
    zktest::WriteWhole(tree / "a long name.txt", "long\n");
    zktest::WriteWhole(tree / "another long name.data", RandomBytes(70001, 1));
    zktest::WriteWhole(tree / ".hidden", "hidden from the walk\n");
    zktest::WriteWhole(tree / "EMPTY.DAT", "");
    zktest::WriteWhole(tree / "ABC.TXT", "abc");
    // Either side of what the walk hashes itself, one read buffer, and
    // several.
    zktest::WriteWhole(tree / "EDGE1.BIN", RandomBytes(8192, 2));
    zktest::WriteWhole(tree / "EDGE2.BIN", RandomBytes(8193, 3));
    zktest::WriteWhole(tree / "ONE.BIN", RandomBytes(64000, 4));
    zktest::WriteWhole(tree / "MANY.BIN", RandomBytes(1000003, 5));
    for (int i = 0; i < 12; i++) zktest::WriteWhole(tree / ("MID" + std::to_string(i) + ".BIN"), RandomBytes(20000 + 9000 * i, 10 + i));
    zktest::WriteWhole(tree / "LOCKED.TXT", "read-only\n");
    fs::permissions(tree / "LOCKED.TXT", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    zktest::WriteWhole(tree / "SUB" / "INNER.TXT", "not recorded");
  }
  void TearDown() override {
    for (const fs::path& dir : {Tree(), Dir() / "serial", Dir() / "threaded"}) {
      if (fs::exists(dir / "LOCKED.TXT")) fs::permissions(dir / "LOCKED.TXT", fs::perms::owner_all);
    }
  }
  fs::path Dir() const { return dir_.path(); }
  fs::path Tree() const { return dir_.path() / "tree"; }

  zktest::ChildResult Run(const fs::path& driveA, const std::string& threads, const std::vector<std::string>& args,
                          const std::string& input = "") {
    std::vector<std::string> env{"ZKMEDIA_DRIVE_A=" + driveA.string(), "ZKMEDIA_DRIVE_C=" + other_.path().string(),
                                 "ZKMEDIA_HASH_THREADS=" + threads};
    std::vector<std::string> argv{kBinary};
    argv.insert(argv.end(), args.begin(), args.end());
    return zktest::RunChild({.argv = argv, .env = env, .input = input});
  }
  fattest::RunResult Sh(const std::string& line) {
    return fattest::Shell("cd " + fattest::Quote(Dir()) + " && export PATH=" + fattest::Quote(kBin) + ":\"$PATH\" && " +
                          line);
  }

  // The same run without threads and with three: the same output and the
  // same exit code, which is returned.
  int ExpectSameRuns(const fs::path& serialDrive, const fs::path& threadedDrive, const std::vector<std::string>& args,
                     const std::string& input = "") {
    zktest::ChildResult serial = Run(serialDrive, "0", args, input);
    zktest::ChildResult threaded = Run(threadedDrive, "3", args, input);
    EXPECT_EQ(threaded.out, serial.out);
    EXPECT_EQ(threaded.exitCode, serial.exitCode);
    EXPECT_NE(serial.out.find("FILE: MANY.BIN"), std::string::npos) << serial.out;
    return serial.exitCode;
  }

  zktest::TempDir dir_;
  zktest::TempDir other_;
};

TEST_F(FlopverThreads, HostDirectoryRunsAreByteForByteTheSame) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"a:", "-q"}, std::vector<std::string>{"a:"}}) {
    SCOPED_TRACE(args.size() == 2 ? "-q" : "with the display");
    for (const char* side : {"serial", "threaded"}) {
      fs::remove_all(Dir() / side);
      fs::copy(Tree(), Dir() / side, fs::copy_options::recursive);
    }
    EXPECT_EQ(ExpectSameRuns(Dir() / "serial", Dir() / "threaded", args, "THE LABEL\n"), 0);
    EXPECT_EQ(zktest::ReadWhole(Dir() / "threaded" / "DISKFILE.CHK"),
              zktest::ReadWhole(Dir() / "serial" / "DISKFILE.CHK"));
    EXPECT_EQ(ExpectSameRuns(Dir() / "serial", Dir() / "threaded", args), 0);

    // A changed file, one gone and one more: mismatches in the middle of
    // the walk, which goes on.
    for (const char* side : {"serial", "threaded"}) {
      std::string bytes = zktest::ReadWhole(Dir() / side / "MID5.BIN");
      bytes[30000] ^= 1;
      zktest::WriteWhole(Dir() / side / "MID5.BIN", bytes);
      fs::remove(Dir() / side / "MID7.BIN");
      zktest::WriteWhole(Dir() / side / "NEW.TXT", "new\n");
    }
    EXPECT_EQ(ExpectSameRuns(Dir() / "serial", Dir() / "threaded", args), 3);
  }
}

// A FAT image's files are read by the walk's own thread and hashed on the
// workers; the image's check file is read back with mtools.
TEST_F(FlopverThreads, FatImageRunsAreByteForByteTheSame) {
  // An image holds 8.3 names only; its hidden and read-only files are so
  // by their attributes.
  for (const char* name : {"a long name.txt", "another long name.data", ".hidden"}) fs::remove(Tree() / name);
  zktest::WriteWhole(Tree() / "HIDDEN.TXT", "hidden from the walk\n");
  for (const std::string image : {"serial.img", "threaded.img"}) {
    ASSERT_EQ(Sh("zkdisk format " + image + " 2.88M --label DISK1").status, 0);
    fattest::RunResult put = Sh("zkdisk put " + image + " tree && mattrib -i " + image + " +h ::HIDDEN.TXT && mattrib -i " +
                                image + " +r ::LOCKED.TXT");
    ASSERT_EQ(put.status, 0) << put.output;
  }
  EXPECT_EQ(ExpectSameRuns(Dir() / "serial.img", Dir() / "threaded.img", {"a:"}, "L\n"), 0);
  fattest::RunResult serialCheck = Sh("mtype -i serial.img ::DISKFILE.CHK");
  fattest::RunResult threadedCheck = Sh("mtype -i threaded.img ::DISKFILE.CHK");
  ASSERT_EQ(serialCheck.status, 0) << serialCheck.output;
  EXPECT_EQ(threadedCheck.output, serialCheck.output);
  EXPECT_NE(serialCheck.output.find("FILE: MANY.BIN"), std::string::npos);
  EXPECT_EQ(ExpectSameRuns(Dir() / "serial.img", Dir() / "threaded.img", {"a:", "-q"}), 0);
  EXPECT_EQ(ExpectSameRuns(Dir() / "serial.img", Dir() / "threaded.img", {"a:"}), 0);
}

TEST_F(FlopverThreads, CdImageRunsAreByteForByteTheSame) {
  // genisoimage gives long and dot names names of its own.
  for (const char* name : {"a long name.txt", "another long name.data", ".hidden"}) fs::remove(Tree() / name);
  ASSERT_EQ(Run(Tree(), "0", {"a:", "-q"}, "NOVX CD\n").exitCode, 0);
  isotest::MakeIso("genisoimage", "-V NOVX", Tree(), Dir() / "disk.iso");
  EXPECT_EQ(ExpectSameRuns(Dir() / "disk.iso", Dir() / "disk.iso", {"a:", "-q"}), 0);
  EXPECT_EQ(ExpectSameRuns(Dir() / "disk.iso", Dir() / "disk.iso", {"a:"}), 0);
}

// The setting takes 0 to 64 and nothing else, as the copy's takes its own.
TEST_F(FlopverThreads, SettingOutsideItsRangeStopsTheProgram) {
  zktest::WriteWhole(Dir() / "one" / "ABC.TXT", "abc");
  for (const char* value : {"65", "100", "-1", "", "two", "007", "01", " 4", "4 "}) {
    SCOPED_TRACE(value);
    zktest::ChildResult r = zktest::RunChild(
        {.argv = {kBinary, "a:", "-q"},
         .env = {"ZKMEDIA_DRIVE_A=" + (Dir() / "one").string(), "ZKMEDIA_DRIVE_C=" + other_.path().string(),
                 std::string("ZKMEDIA_HASH_THREADS=") + value},
         .input = "L\n"});
    EXPECT_EQ(r.exitCode, 125);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("zkmedia: ZKMEDIA_HASH_THREADS: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("is not a number of threads from 0 to 64"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Dir() / "one" / "DISKFILE.CHK"));
  }
  for (const char* value : {"0", "1", "64"}) {
    SCOPED_TRACE(value);
    fs::remove(Dir() / "one" / "DISKFILE.CHK");
    zktest::ChildResult r = Run(Dir() / "one", value, {"a:", "-q"}, "L\n");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  }
}

}  // namespace
