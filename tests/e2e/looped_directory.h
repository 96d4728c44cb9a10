// A damaged FAT16 volume made on purpose: a directory of the root whose
// cluster chain points back at its own first cluster, in both FAT copies,
// so that no reader can walk through it. Written from the on-disk format,
// not through our FAT code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/files.h"

namespace e2e {

// `volume` holds the FAT16 volume from its first byte (an image made with
// --whole); `name` is the directory's 11-byte entry name ("ZKWIN      ").
// False when the boot sector or the entry is not as expected.
inline bool LoopDirectoryChain(const std::filesystem::path& volume, const std::string& name) {
  const std::string bytes = zktest::ReadWhole(volume);
  auto u8 = [&](std::size_t at) -> std::uint32_t {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u;
  };
  auto u16 = [&](std::size_t at) { return u8(at) | (u8(at + 1) << 8); };
  const std::uint32_t sectorSize = u16(11), reserved = u16(14), fats = u8(16), rootEntries = u16(17);
  const std::uint32_t fatSectors = u16(22);
  if (sectorSize == 0 || fats == 0 || fatSectors == 0 || name.size() != 11) return false;
  const std::size_t fat = std::size_t{reserved} * sectorSize;
  const std::size_t root = fat + std::size_t{fats} * fatSectors * sectorSize;
  for (std::size_t at = root; at + 32 <= root + std::size_t{rootEntries} * 32 && at + 32 <= bytes.size(); at += 32) {
    if (bytes.compare(at, 11, name) != 0 || (u8(at + 11) & 0x10) == 0) continue;
    const std::uint32_t first = u16(at + 26);
    if (first < 2) return false;
    std::fstream out(volume, std::ios::binary | std::ios::in | std::ios::out);
    const char link[2] = {static_cast<char>(first & 0xFF), static_cast<char>(first >> 8)};
    for (std::uint32_t copy = 0; copy < fats; copy++) {
      out.seekp(static_cast<std::streamoff>(fat + std::size_t{copy} * fatSectors * sectorSize + 2 * first));
      out.write(link, 2);
    }
    return static_cast<bool>(out);
  }
  return false;
}

}  // namespace e2e
