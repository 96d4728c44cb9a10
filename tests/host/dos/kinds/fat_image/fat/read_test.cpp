// Reading images that mkfs.fat and mtools made: listings in on-disk order
// with names, attributes, dates and sizes as stored, every byte of every
// file, and damaged chains reported as read faults.
#include <gtest/gtest.h>

#include <ctime>
#include <map>

#include "host/dos/dos.h"
#include "tests/host/dos/kinds/fat_image/fat/fat_volumes.h"
#include "tests/support/virtual_pc.h"

namespace {

using host::dos::fat::EntryInfo;
using host::dos::fat::File;
using namespace fattest;

// A host file stamped at a known local time, copied in by mcopy -m.
void PutFile(const std::filesystem::path& image, const std::filesystem::path& scratch, const std::string& dosPath,
             const std::string& bytes, const char* when = "1994-03-07 10:20:30") {
  std::filesystem::path host = scratch / "put.tmp";
  zktest::WriteWhole(host, bytes);
  MustRun(std::string("touch -d '") + when + "' " + Quote(host));
  MustRun("mcopy -o -m -i " + Quote(image) + " " + Quote(host) + " '::/" + dosPath + "'");
}

std::uint16_t PackedTime(int h, int m, int s) { return static_cast<std::uint16_t>((h << 11) | (m << 5) | (s / 2)); }
std::uint16_t PackedDate(int y, int mo, int d) { return static_cast<std::uint16_t>(((y - 1980) << 9) | (mo << 5) | d); }

std::vector<std::string> Names(const std::vector<EntryInfo>& entries) {
  std::vector<std::string> names;
  for (const EntryInfo& e : entries) names.push_back(e.name);
  return names;
}

// One image of every kind of entry mtools makes, read back through the engine.
TEST(FatRead, MtoolsImageReadsBackAsStored) {
  zktest::TempDir dir;
  for (unsigned kib : {360u, 1440u, 2880u, 32768u}) {
    SCOPED_TRACE(kib);
    auto image = MakeImage(dir.path(), "disk.img", kib, kib > 2880 ? "-F 16" : "");
    MustRun("mlabel -i " + Quote(image) + " ::ZK_LABEL");
    PutFile(image, dir.path(), "FIRST.TXT", "first\r\n", "1994-03-07 10:20:30");
    MustRun("mmd -i " + Quote(image) + " ::/WORK ::/WORK/DEEP");
    PutFile(image, dir.path(), "WORK/BIG.BIN", Pattern(70000, 1), "2001-12-31 23:59:58");
    PutFile(image, dir.path(), "WORK/DEEP/A long file name.txt", "long", "1980-01-01 00:00:00");
    PutFile(image, dir.path(), "NOEXT", "", "2020-02-29 12:00:00");
    MustRun("mattrib -i " + Quote(image) + " +r +h +s -a ::/FIRST.TXT");
    auto volume = OpenVolume(image, false);
    ASSERT_TRUE(volume);
    std::string label;
    ASSERT_EQ(volume->GetLabel(&label), 0);
    EXPECT_EQ(label, "ZK_LABEL");
    std::vector<EntryInfo> root;
    ASSERT_EQ(volume->List("", &root), 0);
    EXPECT_EQ(Names(root), (std::vector<std::string>{"ZK_LABEL", "FIRST.TXT", "WORK", "NOEXT"}));
    EXPECT_EQ(root[0].attrib, host::dos::kAttrVolume);
    EXPECT_EQ(root[1].attrib, 0x07);
    EXPECT_EQ(root[1].time, PackedTime(10, 20, 30));
    EXPECT_EQ(root[1].date, PackedDate(1994, 3, 7));
    EXPECT_EQ(root[2].attrib & host::dos::kAttrDirectory, host::dos::kAttrDirectory);
    EXPECT_EQ(root[3].date, PackedDate(2020, 2, 29));
    EXPECT_EQ(root[3].size, 0u);
    std::vector<EntryInfo> work;
    ASSERT_EQ(volume->List("WORK", &work), 0);
    EXPECT_EQ(Names(work), (std::vector<std::string>{".", "..", "DEEP", "BIG.BIN"}));
    EXPECT_EQ(work[3].size, 70000u);
    EXPECT_EQ(work[3].time, PackedTime(23, 59, 58));
    std::vector<EntryInfo> deep;
    ASSERT_EQ(volume->List("\\WORK\\DEEP", &deep), 0);
    ASSERT_EQ(deep.size(), 3u);  // the long name's entries are not listed
    EXPECT_EQ(deep[2].name, "ALONGF~1.TXT");
    EXPECT_EQ(deep[2].date, PackedDate(1980, 1, 1));

    std::unique_ptr<File> file;
    ASSERT_EQ(volume->OpenFile("work/big.bin", false, &file), 0);
    EXPECT_EQ(Slurp(*file), Pattern(70000, 1));
    // Reads at any offset, across cluster ends, and past the end.
    std::string part(5000, '\0');
    std::uint32_t done;
    ASSERT_EQ(file->ReadAt(511, part.data(), 5000, &done), 0);
    EXPECT_EQ(part, Pattern(70000, 1).substr(511, 5000));
    ASSERT_EQ(file->ReadAt(69990, part.data(), 5000, &done), 0);
    EXPECT_EQ(done, 10u);
    ASSERT_EQ(file->ReadAt(70000, part.data(), 5000, &done), 0);
    EXPECT_EQ(done, 0u);
    ASSERT_EQ(volume->OpenFile("WORK\\DEEP\\ALONGF~1.TXT", false, &file), 0);
    EXPECT_EQ(Slurp(*file), "long");
    EXPECT_EQ(volume->OpenFile("WORK\\MISSING", false, &file), host::dos::kDosFileNotFound);
    EXPECT_EQ(volume->OpenFile("NOPE\\BIG.BIN", false, &file), host::dos::kDosPathNotFound);
    EXPECT_EQ(volume->List("FIRST.TXT", &deep), host::dos::kDosPathNotFound);
  }
}

// Fragmented files (write, delete, write again) and a disk filled to the
// last cluster read back byte for byte.
TEST(FatRead, FragmentedFilesAndAFullDiskReadBack) {
  zktest::TempDir dir;
  auto image = MakeImage(dir.path(), "frag.img", 720);
  std::map<std::string, std::string> files;
  for (int i = 0; i < 12; i++) {
    std::string name = "F" + std::to_string(i) + ".BIN";
    files[name] = Pattern(3000 + 1024 * i, i);
    PutFile(image, dir.path(), name, files[name]);
  }
  for (int i = 0; i < 12; i += 2) {
    std::string name = "F" + std::to_string(i) + ".BIN";
    MustRun("mdel -i " + Quote(image) + " ::/" + name);
    files.erase(name);
  }
  files["SPREAD.BIN"] = Pattern(60000, 99);  // over the holes left
  PutFile(image, dir.path(), "SPREAD.BIN", files["SPREAD.BIN"]);
  {
    auto volume = OpenVolume(image, false);
    ASSERT_TRUE(volume);
    // Fill what is left, so the last cluster of the disk is used.
    files["FILL.BIN"] = Pattern(static_cast<std::size_t>(volume->FreeBytes()), 7);
  }
  PutFile(image, dir.path(), "FILL.BIN", files["FILL.BIN"]);
  auto volume = OpenVolume(image, false);
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->FreeBytes(), 0u);
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    std::unique_ptr<File> file;
    ASSERT_EQ(volume->OpenFile(name, false, &file), 0);
    EXPECT_EQ(Slurp(*file), bytes);
  }
}

// Damaged chains: a loop, a link to a free cluster, a link out of range,
// and a chain shorter than its file. Each is a read fault; the check at
// opening found it first, so the volume is write-protected for the run and
// nothing is written to the image.
TEST(FatRead, DamagedChainsAreReadFaultsAndStopWrites) {
  zktest::TempDir dir;
  auto fresh = MakeImage(dir.path(), "good.img", 1440);
  PutFile(fresh, dir.path(), "A.BIN", Pattern(3000, 3));  // clusters 2..7
  PutFile(fresh, dir.path(), "B.TXT", "b");               // cluster 8
  std::string good = zktest::ReadWhole(fresh);
  const std::size_t fat = 512;
  // FAT12 entry n lies at n*3/2; cluster 4 is even: its low 12 bits.
  auto setEntry = [&](std::string& bytes, unsigned cluster, unsigned value) {
    for (std::size_t copy = 0; copy < 2; copy++) {
      std::size_t at = fat + copy * 9 * 512 + cluster * 3 / 2;
      unsigned pair = static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
      pair = (cluster & 1) ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | value;
      bytes[at] = static_cast<char>(pair);
      bytes[at + 1] = static_cast<char>(pair >> 8);
    }
  };
  struct Case {
    const char* name;
    unsigned cluster, value;
  } cases[] = {
      {"loop", 5, 3}, {"free link", 4, 0}, {"out of range", 4, 0xF00}, {"bad cluster", 4, 0xFF7}, {"short chain", 4, 0xFFF}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::string bytes = good;
    setEntry(bytes, test.cluster, test.value);
    auto image = dir.path() / "bad.img";
    zktest::WriteWhole(image, bytes);
    {
      auto volume = OpenVolume(image);
      ASSERT_TRUE(volume);
      std::unique_ptr<File> file;
      ASSERT_TRUE(volume->DamageFound());
      EXPECT_EQ(volume->DamageFound()->findings.front().paths, std::vector<std::string>{"\\A.BIN"});
      EXPECT_FALSE(volume->Writable());
      EXPECT_EQ(volume->OpenFile("A.BIN", false, &file), host::dos::kDosReadFault);
      EXPECT_EQ(volume->Delete("A.BIN"), host::dos::kDosWriteProtect);
      EXPECT_EQ(volume->CreateFile("NEW.TXT", 0, &file), host::dos::kDosWriteProtect);
      EXPECT_EQ(volume->SetAttributes("B.TXT", 1), host::dos::kDosWriteProtect);
      // The sound file still reads.
      ASSERT_EQ(volume->OpenFile("B.TXT", false, &file), 0);
      EXPECT_EQ(Slurp(*file), "b");
    }
    EXPECT_EQ(zktest::ReadWhole(image), bytes);
  }
}

// A subdirectory whose chain loops is a read fault, never a hang.
TEST(FatRead, DirectoryWithALoopingChainIsAReadFault) {
  zktest::TempDir dir;
  auto image = MakeImage(dir.path(), "dir.img", 1440);
  MustRun("mmd -i " + Quote(image) + " ::/SUB");  // cluster 2
  std::string bytes = zktest::ReadWhole(image);
  for (std::size_t copy = 0; copy < 2; copy++) {
    std::size_t at = 512 + copy * 9 * 512 + 3;  // cluster 2 points at itself
    bytes[at] = 0x02;
    bytes[at + 1] = static_cast<char>((bytes[at + 1] & 0xF0) | 0x00);
  }
  zktest::WriteWhole(image, bytes);
  auto volume = OpenVolume(image);
  ASSERT_TRUE(volume);
  std::vector<EntryInfo> entries;
  EXPECT_EQ(volume->List("SUB", &entries), host::dos::kDosReadFault);
  EXPECT_EQ(volume->MakeDirectory("SUB\\X"), host::dos::kDosWriteProtect);  // found damaged at opening
  volume.reset();
  EXPECT_EQ(zktest::ReadWhole(image), bytes);
}

}  // namespace
