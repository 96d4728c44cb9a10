// The DOS rules' own limits, on every kind of drive: the 32-bit reach of a
// file, damage found on the way to a directory, one image in one drive,
// names in ASCII only.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "host/dos/kinds/fat_image/fat/format.h"
#include "tests/support/judges/fat_tools.h"
#include "tests/support/judges/iso_images.h"
#include "tests/support/environment_block.h"
#include "tests/support/virtual_pc.h"

namespace {

using namespace host::dos;
using namespace fattest;
namespace fs = std::filesystem;

// A write never takes a file past 4 GiB - 1, the last byte a DOS program
// can name: past it the write is short, a copy finds the disk full, and
// the file stays one the program can open again.
TEST(RulesLimits, NoWriteTakesAFilePastFourGibibytes) {
  zktest::VirtualPc pc;
  const std::uint64_t size = std::uint64_t{UINT32_MAX} - 9;  // ten bytes short of the end
  fs::resize_file(pc.WriteFile('C', "BIG.BIN", ""), size);
  pc.WriteFile('C', "SRC.BIN", std::string(100, 's'));
  Dos& dos = pc.dos();
  int big = 0, src = 0;
  ASSERT_EQ(dos.Open("C:\\BIG.BIN", kOpenReadWrite, &big), kDosOk);
  ASSERT_EQ(dos.Open("C:\\SRC.BIN", kOpenRead, &src), kDosOk);
  // The position reaches the end as a program's reads take it there.
  ASSERT_EQ(dos.Seek(big, INT32_MAX, kSeekSet, nullptr), kDosOk);
  std::vector<char> buffer(1u << 20);
  std::uint64_t at = INT32_MAX;
  std::uint32_t done = 0;
  while (at < size) {
    ASSERT_EQ(dos.Read(big, buffer.data(), static_cast<std::uint32_t>(std::min<std::uint64_t>(buffer.size(), size - at)), &done), kDosOk);
    ASSERT_GT(done, 0u);
    at += done;
  }
  EXPECT_EQ(dos.Write(big, "0123456789abcdef", 16, &done), kDosOk);
  EXPECT_EQ(done, 9u);  // up to the byte at FFFFFFFE: the file is FFFFFFFF bytes
  EXPECT_EQ(dos.Write(big, "x", 1, &done), kDosOk);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(dos.CopyBytes(src, big, 100, &done), kDosDiskFull);
  std::int32_t length = 0;
  EXPECT_EQ(dos.FileLength(big, &length), kDosOk);
  EXPECT_EQ(static_cast<std::uint32_t>(length), UINT32_MAX);
  ASSERT_EQ(dos.Close(big), kDosOk);
  EXPECT_EQ(fs::file_size(pc.Root('C') / "BIG.BIN"), std::uint64_t{UINT32_MAX});
  EXPECT_EQ(dos.Open("C:\\BIG.BIN", kOpenRead, &big), kDosOk);
}

// A directory whose chain loops is damage, found when it is read: the
// search says so (a read fault), as an open below it does, instead of a
// path that is not there.
TEST(RulesLimits, DamageOnTheWayToADirectoryIsSaidAsSuch) {
  zktest::TempDir dir;
  fs::path image = MakeImage(dir.path(), "loop.img", 1440);
  MustRun("mmd -i " + Quote(image) + " ::/SUB");
  // The 1.44M layout mkfs.fat gives: one reserved sector, two FATs of nine
  // sectors, then the root directory.
  std::string bytes = zktest::ReadWhole(image);
  const std::size_t root = 19 * 512;
  std::size_t entry = bytes.find("SUB        ", root);
  ASSERT_NE(entry, std::string::npos);
  const unsigned cluster = static_cast<unsigned char>(bytes[entry + 26]) |
                           static_cast<unsigned>(static_cast<unsigned char>(bytes[entry + 27])) << 8;
  for (std::size_t fat : {std::size_t{512}, std::size_t{10 * 512}}) {  // both copies: SUB's chain leads to itself
    const std::size_t at = fat + cluster * 3 / 2;
    unsigned pair = static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    pair = cluster & 1 ? (pair & 0x000F) | (cluster << 4) : (pair & 0xF000) | cluster;
    bytes[at] = static_cast<char>(pair & 0xFF);
    bytes[at + 1] = static_cast<char>(pair >> 8);
  }
  zktest::WriteWhole(image, bytes);
  zktest::VirtualPc pc;
  pc.MapDrive('A', image);
  pc.Boot();
  FindData data{};
  EXPECT_EQ(pc.dos().FindFirst("A:\\SUB\\*.*", kAttrDirectory, &data), kDosReadFault);
  int handle = 0;
  EXPECT_EQ(pc.dos().Open("A:\\SUB\\X.TXT", kOpenRead, &handle), kDosReadFault);
  // A drive without its medium still finds no path, as it always has.
  pc.MapDrive('B', dir.path() / "absent");
  pc.Boot();
  EXPECT_EQ(pc.dos().FindFirst("B:\\*.*", 0, &data), kDosPathNotFound);
  EXPECT_EQ(pc.dos().ChangeDirectory("B:\\"), kDosNotReady);
}

// One image is in one drive at a time: naming it for two drives, or twice
// in a set, is a mistake in the configuration, refused by name.
TEST(RulesLimits, AnImageNamedTwiceIsRefusedAtStart) {
  zktest::TempDir dir;
  fs::path image = MakeImage(dir.path(), "disk.img", 1440);
  for (const std::vector<std::string>& variables :
       {std::vector<std::string>{"ZKMEDIA_DRIVE_A=" + image.string(), "ZKMEDIA_DRIVE_B=" + image.string()},
        std::vector<std::string>{"ZKMEDIA_DRIVE_A=" + image.string(), "ZKMEDIA_DRIVE_A_2=" + image.string()}}) {
    SCOPED_TRACE(variables[1]);
    zktest::Env env(variables);
    VirtualPcConfig config;
    std::string error;
    ASSERT_TRUE(ParseVirtualPcConfig(env.envp(), &config, &error)) << error;
    std::unique_ptr<Dos> dos = CreateVirtualPcDos(config, &error);
    EXPECT_EQ(dos, nullptr);
    const std::string second = variables[1].substr(0, variables[1].find('='));
    EXPECT_EQ(error, second + ": " + image.string() + ": the same image as ZKMEDIA_DRIVE_A");
  }
}

// DOS names hold ASCII only: a path with a byte above it (0xE9, the 1252
// 'é', typed into a destination) names no path, error 3, on every kind of
// drive and for every call that takes a path, even where the host has a
// file of that very name.
TEST(RulesLimits, ABytePastAsciiNamesNoPath) {
  zktest::TempDir dir;
  zktest::VirtualPc pc;
  pc.WriteFile('C', "A.TXT", "a");
  pc.WriteFile('C', "CAF\xC9.TXT", "host name in 1252");
  pc.WriteFile('C', "D\xC9/A.TXT", "below it");
  fs::path fat = MakeImage(dir.path(), "fat.img", 1440);
  MustRun("mcopy -i " + Quote(fat) + " " + Quote(pc.Root('C') / "A.TXT") + " ::/A.TXT");
  pc.MapDrive('A', fat);
  zktest::WriteWhole(dir.path() / "tree" / "A.TXT", "a");
  isotest::MakeIso("genisoimage", "", dir.path() / "tree", dir.path() / "cd.iso");
  pc.MapDrive('E', dir.path() / "cd.iso");
  pc.Boot();
  Dos& dos = pc.dos();
  for (char drive : {'C', 'A', 'E'}) {
    SCOPED_TRACE(drive);
    const std::string root = std::string(1, drive) + ":\\";
    int handle = 0;
    ASSERT_EQ(dos.Open((root + "A.TXT").c_str(), kOpenRead, &handle), kDosOk);  // the drive itself works
    ASSERT_EQ(dos.Close(handle), kDosOk);
    for (const std::string& path : {root + "CAF\xC9.TXT", root + "D\xC9\\A.TXT", root + "ZEL\xE9KON", std::string("ZEL\xE9KON")}) {
      SCOPED_TRACE(path);
      EXPECT_EQ(dos.Open(path.c_str(), kOpenRead, &handle), kDosPathNotFound);
      EXPECT_EQ(dos.Create(path.c_str(), 0, &handle), kDosPathNotFound);
      EXPECT_EQ(dos.MakeDirectory(path.c_str()), kDosPathNotFound);
      EXPECT_EQ(dos.RemoveDirectory(path.c_str()), kDosPathNotFound);
      EXPECT_EQ(dos.ChangeDirectory(path.c_str()), kDosPathNotFound);
      EXPECT_EQ(dos.Delete(path.c_str()), kDosPathNotFound);
      std::uint8_t attrib = 0;
      EXPECT_EQ(dos.GetAttributes(path.c_str(), &attrib), kDosPathNotFound);
      EXPECT_EQ(dos.Rename((root + "A.TXT").c_str(), path.c_str()), kDosPathNotFound);
      FindData data{};
      EXPECT_EQ(dos.FindFirst(path.c_str(), 0, &data), kDosPathNotFound);
    }
    ASSERT_EQ(dos.SetCurrentDrive(drive - 'A'), kDosOk);
  }
  EXPECT_EQ(pc.ReadFile('C', "CAF\xC9.TXT"), "host name in 1252");
  EXPECT_TRUE(fs::exists(pc.Root('C') / "A.TXT"));
}

}  // namespace
