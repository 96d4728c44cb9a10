// Finding the volume in an image: every standard diskette format and a
// FAT16 hard disk, whole or partitioned, and the images that must be
// refused by name.
#include <gtest/gtest.h>

#include <fstream>

#include "host/dos/dos.h"
#include "tests/host/dos/kinds/fat_image/fat/fat_volumes.h"
#include "tests/support/virtual_pc.h"

namespace {

using host::dos::fat::FatType;
using namespace fattest;

// Each test makes an image in its own temporary directory, opens it through OpenVolume and
// compares the answer with an outside witness: minfo and mdir for geometry and free space, mtools
// and fsck.fat for what was written, or the image's own bytes after a refusal. The format table
// drives the geometry test row by row and the test without a BPB by index, so the order of its
// rows matters. Images needing a layout the formatter does not make are patched as byte strings
// and written back before opening.
struct Format {
  const char* name;
  // Size in units of 1024 bytes, so 1.44M is 1440 and 1.2M is 1200.
  unsigned kib;
  // Extra mkfs.fat options; an empty string adds nothing.
  const char* options;
  FatType type;
};

// The standard diskettes by their classic geometries, and a 32M hard disk.
const Format kFormats[] = {
    {"160K", 160, "-s 1 -r 64 -M 0xFE -g 1/8 -f 2", FatType::kFat12},
    {"180K", 180, "-s 1 -r 64 -M 0xFC -g 1/9 -f 2", FatType::kFat12},
    {"320K", 320, "-s 2 -r 112 -M 0xFF -g 2/8 -f 2", FatType::kFat12},
    {"360K", 360, "", FatType::kFat12},
    {"720K", 720, "", FatType::kFat12},
    {"1.2M", 1200, "", FatType::kFat12},
    {"1.44M", 1440, "", FatType::kFat12},
    {"1.68M DMF", 1680, "-s 4 -r 16 -g 2/21 -f 2", FatType::kFat12},
    {"2.88M", 2880, "", FatType::kFat12},
    {"32M", 32768, "-F 16", FatType::kFat16},
};

// Free space and cluster size agree with what mtools says of the same image.
TEST(FatOpen, EveryStandardFormatOpensWithItsGeometry) {
  zktest::TempDir dir;
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    auto image = MakeImage(dir.path(), "disk.img", format.kib, format.options);
    int status = -1;
    std::string reason;
    auto volume = OpenVolume(image, true, &status, &reason);
    ASSERT_TRUE(volume) << status << " " << reason;
    EXPECT_EQ(volume->layout().type, format.type);
    RunResult info = Shell("minfo -i " + Quote(image));
    ASSERT_EQ(info.status, 0) << info.output;
    unsigned spc = 0;
    std::size_t at = info.output.find("cluster size:");
    ASSERT_NE(at, std::string::npos);
    // The label is 13 characters long and stoul skips blanks, then stops after the number: 2
    // sectors gives 2, and 1024 bytes below.
    spc = static_cast<unsigned>(std::stoul(info.output.substr(at + 13)));
    EXPECT_EQ(volume->ClusterBytes(), spc * 512u);
    RunResult dirOut = Shell("mdir -i " + Quote(image) + " ::/");
    std::string digits;
    std::size_t freeAt = dirOut.output.find("bytes free");
    ASSERT_NE(freeAt, std::string::npos) << dirOut.output;
    // With no newline before the match, rfind gives npos and adding 1 wraps to 0, the start of the
    // output.
    std::size_t lineStart = dirOut.output.rfind('\n', freeAt) + 1;
    // mdir splits the number into groups, so only digits are kept: "1 457 664" becomes 1457664.
    for (std::size_t i = lineStart; i < freeAt; i++)
      if (std::isdigit(static_cast<unsigned char>(dirOut.output[i]))) digits += dirOut.output[i];
    EXPECT_EQ(volume->FreeBytes(), std::stoull(digits));
  }
}

// An MBR (written here) with one FAT16 partition at sector 63; the volume
// inside is the one used, and writing into it stays inside it.
TEST(FatOpen, PartitionedDiskUsesItsFirstFatPartition) {
  zktest::TempDir dir;
  std::filesystem::path image = dir.path() / "hd.img";
  const unsigned sectors = 65536, start = 63;
  {
    std::string mbr(512, '\0');
    // The partition table starts at byte 446 with 16 bytes an entry, so this one lies at 462.
    unsigned char* e = reinterpret_cast<unsigned char*>(&mbr[446 + 16]);  // the second entry: the first is empty
    e[4] = 0x06;
    // First sector and sector count are little-endian 32-bit fields: 63 is stored as 3F 00 00 00,
    // and 65473 as C1 FF 00 00.
    for (int i = 0; i < 4; i++) e[8 + i] = static_cast<unsigned char>(start >> (8 * i));
    for (int i = 0; i < 4; i++) e[12 + i] = static_cast<unsigned char>((sectors - start) >> (8 * i));
    mbr[510] = '\x55';
    mbr[511] = '\xAA';
    std::ofstream out(image, std::ios::binary);
    out.write(mbr.data(), 512);
  }
  // The stream has to be closed by the scope above first; the file then grows from 512 bytes to 32
  // MiB, and the added part reads as zeros.
  std::filesystem::resize_file(image, std::uint64_t{sectors} * 512);
  // The offset is in sectors but the size in 1024-byte blocks: 65473 / 2 gives 32736, leaving the
  // odd last sector out.
  MustRun("mkfs.fat -F 16 --offset=" + std::to_string(start) + " " + Quote(image) + " " +
          std::to_string((sectors - start) / 2));
  std::string reason;
  int status;
  auto volume = OpenVolume(image, true, &status, &reason);
  ASSERT_TRUE(volume) << reason;
  EXPECT_EQ(volume->layout().base, std::uint64_t{start} * 512);
  EXPECT_EQ(volume->layout().type, FatType::kFat16);
  std::unique_ptr<host::dos::fat::File> file;
  ASSERT_EQ(volume->CreateFile("INSIDE.TXT", 0, &file), 0);
  std::uint32_t done;
  ASSERT_EQ(file->WriteAt(0, "partitioned", 11, &done), 0);
  // The file goes before its volume, and both before mtools and fsck.fat look at the image.
  file.reset();
  volume.reset();
  // mtools takes a byte offset after "@@", here 63 * 512 = 32256.
  std::string offset = "@@" + std::to_string(std::uint64_t{start} * 512);
  std::filesystem::path scratch = dir.path();
  EXPECT_EQ(MtoolsRead(image.string() + offset, "INSIDE.TXT", scratch), "partitioned");
  // Copied out from sector 63 on, so that fsck.fat finds the boot sector at offset 0.
  MustRun("dd if=" + Quote(image) + " of=" + Quote(dir.path() / "part.img") + " bs=512 skip=" + std::to_string(start) +
          " status=none");
  ExpectClean(dir.path() / "part.img");
  EXPECT_EQ(zktest::ReadWhole(image).substr(0, 446), std::string(446, '\0'));  // the MBR untouched
}

// 160K and 320K diskettes of DOS 1 have no BPB: their size and the FAT's
// media byte say what they are.
TEST(FatOpen, EarlyDiskettesWithoutBpbOpenBySizeAndMediaByte) {
  zktest::TempDir dir;
  // Rows 0 and 2 are the 160K and 320K formats; moving rows in the table changes what is tested
  // here.
  for (const Format& format : {kFormats[0], kFormats[2]}) {
    SCOPED_TRACE(format.name);
    auto image = MakeImage(dir.path(), "early.img", format.kib, format.options);
    // An empty file takes a directory entry but no cluster, so listing it shows that the root
    // directory was found in the right place.
    MustRun("mcopy -i " + Quote(image) + " /dev/null ::/EMPTY.TXT");
    std::string bytes = zktest::ReadWhole(image);
    // Only bytes 0 to 61 go; the FAT from byte 512 on, with its media byte, stays as formatted.
    std::fill(bytes.begin(), bytes.begin() + 62, '\0');  // no jump, no BPB
    zktest::WriteWhole(image, bytes);
    std::string reason;
    auto volume = OpenVolume(image, true, nullptr, &reason);
    ASSERT_TRUE(volume) << reason;
    std::vector<host::dos::fat::EntryInfo> entries;
    ASSERT_EQ(volume->List("", &entries), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "EMPTY.TXT");
  }
}

// What is not a FAT12/FAT16 volume of raw sectors is refused, by name.
TEST(FatOpen, OtherImagesAreRefusedByName) {
  zktest::TempDir dir;
  auto base = MakeImage(dir.path(), "base.img", 1440);
  std::string floppy = zktest::ReadWhole(base);
  // Overwrites bytes in a copy without changing its length, so each case carries one change and
  // the floppy stays good for the next.
  auto patched = [&](std::size_t at, const std::string& bytes) {
    std::string copy = floppy;
    copy.replace(at, bytes.size(), bytes);
    return copy;
  };
  std::string fat32Image;
  {
    auto fat32 = MakeImage(dir.path(), "fat32.img", 40000, "-F 32");
    fat32Image = zktest::ReadWhole(fat32);
  }
  MustRun("gzip -c " + Quote(base) + " > " + Quote(dir.path() / "gz"));
  std::string mbrGpt(512 * 40, '\0');
  // Type 0xEE marks a protective MBR entry, here from sector 1 over the remaining 39 of 40
  // sectors. The sectors after the MBR stay zero, so this entry is the only sign of GPT.
  mbrGpt[446 + 4] = '\xEE';
  mbrGpt[446 + 8] = 1;
  mbrGpt[446 + 12] = 39;
  mbrGpt[510] = '\x55';
  mbrGpt[511] = '\xAA';
  // Patches holding a zero byte give their length explicitly, since a plain literal would end at
  // that byte and patch nothing. A FAT of 1 sector holds 341 twelve-bit entries, far too few for a
  // 1.44M diskette.
  struct Case {
    const char* name;
    std::string bytes;
    // A part of the expected message, looked for anywhere in it.
    const char* reason;
  } cases[] = {
      {"FAT32", fat32Image, "FAT32"},
      {"exFAT", patched(3, "EXFAT   "), "exFAT"},
      {"NTFS", patched(3, "NTFS    "), "NTFS"},
      {"gzip", zktest::ReadWhole(dir.path() / "gz"), "gzip"},
      {"qcow", patched(0, "QFI\xfb"), "QCOW"},
      {"GPT", mbrGpt, "GPT"},
      {"bytes per sector", patched(11, std::string("\0\0", 2)), "bad boot sector: bytes per sector"},
      {"sectors per cluster", patched(13, std::string("\3", 1)), "bad boot sector: sectors per cluster"},
      {"FAT count", patched(16, std::string("\0", 1)), "bad boot sector: number of FATs"},
      {"FAT too small", patched(22, std::string("\1\0", 2)), "bad boot sector: the FAT is too small"},
      {"truncated", floppy.substr(0, 700000), "truncated"},
      {"empty", "", "too small"},
      {"text", std::string(4096, 'x'), "no FAT or ISO 9660 volume recognised"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::filesystem::path image = dir.path() / "refused.img";
    zktest::WriteWhole(image, test.bytes);
    // Starts as success, so the check below passes only if the open really reports its status.
    int status = 0;
    std::string reason;
    EXPECT_FALSE(OpenVolume(image, true, &status, &reason));
    EXPECT_EQ(status, host::dos::kDosNotReady);
    EXPECT_NE(reason.find(test.reason), std::string::npos) << reason;
    EXPECT_EQ(zktest::ReadWhole(image), test.bytes);  // nothing written
  }
}

}  // namespace
