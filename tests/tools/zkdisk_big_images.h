// Large images that take little room: sparse files whose metadata alone is
// written, for the tests of what zkdisk and FLOPVER do with a volume whose
// boot sector declares far more than its files need.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/fat_judges.h"

namespace zktest {

inline void PatchAt(const std::filesystem::path& image, std::uint64_t at, const std::string& bytes) {
  std::fstream file(image, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(at));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Le(std::uint32_t value, int width) {
  std::string bytes;
  for (int i = 0; i < width; i++) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

// A FAT16 volume of 5,000 clusters whose boot sector declares 65,535
// sectors for each of its two FATs (32 MiB a copy where 10 KB would do).
inline void MakeOversizedFatImage(const std::filesystem::path& image) {
  const std::uint32_t perFat = 65535, reserved = 1, rootSectors = 32, perCluster = 4, clusters = 5000;
  const std::uint32_t total = reserved + 2 * perFat + rootSectors + clusters * perCluster;
  std::string boot(512, '\0');
  boot.replace(0, 3, "\xEB\x3C\x90");
  boot.replace(3, 8, "MSWIN4.1");
  boot.replace(11, 2, Le(512, 2));
  boot[13] = static_cast<char>(perCluster);
  boot.replace(14, 2, Le(reserved, 2));
  boot[16] = 2;
  boot.replace(17, 2, Le(rootSectors * 16, 2));
  boot[21] = static_cast<char>(0xF8);
  boot.replace(22, 2, Le(perFat, 2));
  boot.replace(24, 2, Le(63, 2));
  boot.replace(26, 2, Le(16, 2));
  boot.replace(32, 4, Le(total, 4));
  boot[36] = static_cast<char>(0x80);
  boot[38] = 0x29;
  boot.replace(39, 4, Le(0x12345678, 4));
  boot.replace(43, 11, "NO NAME    ");
  boot.replace(54, 8, "FAT16   ");
  boot[510] = 0x55;
  boot[511] = static_cast<char>(0xAA);
  { std::ofstream(image, std::ios::binary | std::ios::trunc); }
  std::filesystem::resize_file(image, std::uint64_t{total} * 512);
  PatchAt(image, 0, boot);
  for (std::uint32_t copy = 0; copy < 2; copy++)
    PatchAt(image, (reserved + std::uint64_t{copy} * perFat) * 512, "\xF8\xFF\xFF\xFF");
}

// zkdisk's 2047M volume, no MBR, with one directory BIG in the root whose
// chain runs through every cluster (its first cluster holds "." and ".."
// and then the end mark). `zkdisk` is the binary that formats it.
inline void MakeEndlessDirectoryImage(const std::string& zkdisk, const std::filesystem::path& image) {
  fattest::MustRun(fattest::Quote(zkdisk) + " format " + fattest::Quote(image) + " 2047M --whole");
  std::string boot(512, '\0');
  std::ifstream(image, std::ios::binary).read(boot.data(), 512);
  auto u16 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(boot[at]) |
                                      (static_cast<unsigned char>(boot[at + 1]) << 8));
  };
  auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
  const std::uint32_t sector = u16(11), perCluster = static_cast<unsigned char>(boot[13]), reserved = u16(14);
  const std::uint32_t perFat = u16(22), rootEntries = u16(17), total = u16(19) ? u16(19) : u32(32);
  const std::uint64_t root = std::uint64_t{reserved + 2 * perFat} * sector;
  const std::uint64_t data = root + std::uint64_t{rootEntries} * 32;
  const std::uint32_t clusters = static_cast<std::uint32_t>((total - data / sector) / perCluster);
  std::string fat(std::size_t{clusters + 2} * 2, '\0');
  fat.replace(0, 4, "\xF8\xFF\xFF\xFF");
  for (std::uint32_t c = 2; c < clusters + 2; c++) fat.replace(2 * c, 2, Le(c + 1 < clusters + 2 ? c + 1 : 0xFFFF, 2));
  for (std::uint32_t copy = 0; copy < 2; copy++) PatchAt(image, std::uint64_t{reserved + copy * perFat} * sector, fat);
  auto entry = [](const char* name, std::uint32_t first) {
    std::string e(32, '\0');
    e.replace(0, 11, name);
    e[11] = 0x10;
    e.replace(24, 2, Le(0x21, 2));  // 1980-01-01
    e.replace(26, 2, Le(first, 2));
    return e;
  };
  // After the label zkdisk wrote, if any: the root's first free slot.
  std::string rootBytes(64, '\0');
  std::ifstream(image, std::ios::binary).seekg(static_cast<std::streamoff>(root)).read(rootBytes.data(), 64);
  PatchAt(image, root + (rootBytes[0] != 0 ? 32 : 0), entry("BIG        ", 2));
  PatchAt(image, data, entry(".          ", 2) + entry("..         ", 0));
}

}  // namespace zktest
