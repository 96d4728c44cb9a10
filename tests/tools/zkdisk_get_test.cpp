// zkdisk get writes below its target only: names from the image are
// checked before they reach the host, existing files and links there are
// neither replaced nor followed unless asked, and the rest still comes out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "tests/support/fat_judges.h"
#include "tests/tools/zkdisk_fixture.h"

namespace fs = std::filesystem;
using namespace fattest;

namespace {

class ZkdiskGet : public zkdisktest::ZkdiskTest {
 protected:
  // Overwrites the 11 name bytes of the directory entry whose name bytes
  // are `stored` now.
  void PatchName(const fs::path& image, const std::string& stored, const std::string& patched) {
    std::string bytes = ReadHostFile(image);
    std::size_t at = bytes.find(stored);
    ASSERT_NE(at, std::string::npos) << stored;
    ASSERT_EQ(bytes.find(stored, at + 1), std::string::npos) << stored;
    bytes.replace(at, 11, patched);
    WriteHostFile(image, bytes);
  }
};

// The path escape: a directory entry renamed to an absolute host
// directory, holding a file whose name the test picks at random, beside a
// plain file, a file whose name holds a control byte and one named "..".
// The volume takes the path "/tmp" for TMP, a plain directory holding the
// same name, so a get that joined names to its target would list that and
// write its file into the host's /tmp.
TEST_F(ZkdiskGet, NamesThatAreNotDosNamesAreSkippedAndNothingLandsOutsideTheTarget) {
  std::mt19937 random(std::random_device{}());
  std::string base = "Z";
  for (int i = 0; i < 7; i++) base += "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[random() % 36];
  const fs::path escaped = fs::path("/tmp") / (base + ".TXT");
  fs::remove(escaped);

  fs::path image = MakeImage(dir_, "evil.img", 1440);
  WriteHostFile(dir_ / "escaped", "outside");
  WriteHostFile(dir_ / "good", "good bytes");
  MustRun("mmd -i " + Quote(image) + " ::/EVILDIR");
  MustRun("mmd -i " + Quote(image) + " ::/TMP");
  for (const char* dir : {"EVILDIR", "TMP"})
    MustRun("mcopy -i " + Quote(image) + " " + Quote(dir_ / "escaped") + " ::/" + dir + "/" + base + ".TXT");
  MustRun("mcopy -i " + Quote(image) + " " + Quote(dir_ / "good") + " ::/GOOD.TXT");
  MustRun("mcopy -i " + Quote(image) + " " + Quote(dir_ / "good") + " ::/DEL.TXT");
  MustRun("mcopy -i " + Quote(image) + " " + Quote(dir_ / "good") + " ::/DOTS.TXT");
  PatchName(image, "EVILDIR    ", "/tmp       ");
  PatchName(image, "DEL     TXT", "DE\x7F     TXT");
  PatchName(image, "DOTS    TXT", "..         ");

  RunResult get = Zkdisk("get " + Quote(image) + " '\\' " + Quote(dir_ / "out"));
  bool outside = fs::exists(escaped);
  fs::remove(escaped);
  EXPECT_FALSE(outside) << escaped;
  EXPECT_EQ(get.status, 1) << get.output;
  EXPECT_NE(get.output.find("zkdisk: \\/tmp: not a valid DOS 8.3 name"), std::string::npos) << get.output;
  EXPECT_NE(get.output.find("zkdisk: \\DE\\177.TXT: not a valid DOS 8.3 name"), std::string::npos) << get.output;
  EXPECT_NE(get.output.find("zkdisk: \\..: not a valid DOS 8.3 name"), std::string::npos) << get.output;
  EXPECT_EQ(ReadHostFile(dir_ / "out" / "GOOD.TXT"), "good bytes");
  EXPECT_EQ(ReadHostFile(dir_ / "out" / "TMP" / (base + ".TXT")), "outside");
  std::size_t made = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "out")) made += entry.exists() ? 1 : 0;
  EXPECT_EQ(made, 3u);
}

// What is already in the target: plain files kept, links never followed,
// both replaced (the file or link removed first) with --overwrite; the
// target itself may be a link.
TEST_F(ZkdiskGet, ExistingFilesAndLinksInTheTarget) {
  fs::path image = dir_ / "disk.img";
  ASSERT_EQ(Zkdisk("format " + Quote(image) + " 1.44M").status, 0);
  fs::create_directories(dir_ / "tree" / "SUB");
  WriteHostFile(dir_ / "tree" / "KEEP.TXT", "image keep");
  WriteHostFile(dir_ / "tree" / "LINK.TXT", "image link");
  WriteHostFile(dir_ / "tree" / "NEW.TXT", "image new");
  WriteHostFile(dir_ / "tree" / "SUB" / "INNER.TXT", "image inner");
  ASSERT_EQ(Zkdisk("put " + Quote(image) + " " + Quote(dir_ / "tree")).status, 0);

  for (bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "--overwrite" : "plain");
    fs::path real = dir_ / "real";
    fs::path elsewhere = dir_ / "elsewhere";
    fs::remove_all(real);
    fs::remove_all(elsewhere);
    fs::remove(dir_ / "target");
    fs::create_directories(real);
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(real, dir_ / "target");
    WriteHostFile(real / "KEEP.TXT", "host keep");
    WriteHostFile(dir_ / "victim", "victim");
    fs::create_symlink(dir_ / "victim", real / "LINK.TXT");
    fs::create_directory_symlink(elsewhere, real / "SUB");

    RunResult get = Zkdisk("get " + Quote(image) + " / " + Quote(dir_ / "target") + (overwrite ? " --overwrite" : ""));
    EXPECT_EQ(get.status, overwrite ? 0 : 1) << get.output;
    EXPECT_EQ(ReadHostFile(real / "NEW.TXT"), "image new");
    EXPECT_EQ(ReadHostFile(dir_ / "victim"), "victim");
    EXPECT_TRUE(fs::is_empty(elsewhere));
    const std::string target = (dir_ / "target").string();
    for (const char* name : {"/KEEP.TXT", "/LINK.TXT", "/SUB"}) {
      bool told = get.output.find("zkdisk: " + target + name + ": exists (use --overwrite)\n") != std::string::npos;
      EXPECT_EQ(told, !overwrite) << name << "\n" << get.output;
    }
    if (overwrite) {
      EXPECT_EQ(ReadHostFile(real / "KEEP.TXT"), "image keep");
      EXPECT_FALSE(fs::is_symlink(real / "LINK.TXT"));
      EXPECT_EQ(ReadHostFile(real / "LINK.TXT"), "image link");
      EXPECT_FALSE(fs::is_symlink(real / "SUB"));
      EXPECT_EQ(ReadHostFile(real / "SUB" / "INNER.TXT"), "image inner");
    } else {
      EXPECT_EQ(ReadHostFile(real / "KEEP.TXT"), "host keep");
      EXPECT_TRUE(fs::is_symlink(real / "LINK.TXT"));
      EXPECT_TRUE(fs::is_symlink(real / "SUB"));
    }
  }

  // A directory that exists is used, and a second get finds every file there.
  fs::path again = dir_ / "again";
  ASSERT_EQ(Zkdisk("get " + Quote(image) + " SUB " + Quote(again)).status, 0);
  RunResult second = Zkdisk("get " + Quote(image) + " SUB " + Quote(again));
  EXPECT_EQ(second.status, 1) << second.output;
  EXPECT_NE(second.output.find((again / "SUB" / "INNER.TXT").string() + ": exists (use --overwrite)"),
            std::string::npos)
      << second.output;
}

}  // namespace
