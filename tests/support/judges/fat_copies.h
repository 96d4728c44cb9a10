// The two FAT copies of a FAT16 volume compared on the clusters files use.
// fsck.fat says only that the copies differ; whether a difference is
// harmless (a cluster no file uses) is told here, by walking the directory
// tree from the boot sector as the on-disk format defines it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace e2e {

struct FatCopies {
  bool readable = false;                // a FAT16 boot sector we could walk from
  std::vector<std::uint32_t> differing;  // clusters whose two entries differ
  std::set<std::uint32_t> used;          // clusters of files and directories
  // The differing clusters some file or directory uses (0 and 1 count as
  // used: they hold the media byte and the volume's flags).
  std::vector<std::uint32_t> UsedAndDiffering() const {
    std::vector<std::uint32_t> bad;
    for (std::uint32_t c : differing)
      if (c < 2 || used.count(c)) bad.push_back(c);
    return bad;
  }
};

// `volume` is the volume's bytes from its boot sector on.
inline FatCopies CompareFatCopies(const std::string& volume) {
  FatCopies result;
  auto u8 = [&](std::size_t at) -> std::uint32_t {
    return at < volume.size() ? static_cast<unsigned char>(volume[at]) : 0u;
  };
  auto u16 = [&](std::size_t at) { return u8(at) | (u8(at + 1) << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
  const std::uint32_t sectorSize = u16(11), perCluster = u8(13), reserved = u16(14), fats = u8(16);
  const std::uint32_t rootEntries = u16(17), fatSectors = u16(22);
  const std::uint32_t total = u16(19) ? u16(19) : u32(32);
  if (sectorSize == 0 || perCluster == 0 || fats != 2 || fatSectors == 0) return result;
  const std::size_t fat1 = std::size_t{reserved} * sectorSize;
  const std::size_t fat2 = fat1 + std::size_t{fatSectors} * sectorSize;
  const std::size_t root = fat2 + std::size_t{fatSectors} * sectorSize;
  const std::size_t data = root + ((rootEntries * 32 + sectorSize - 1) / sectorSize) * sectorSize;
  const std::uint32_t clusters = (total - static_cast<std::uint32_t>(data / sectorSize)) / perCluster;
  const std::size_t clusterSize = std::size_t{perCluster} * sectorSize;
  if (clusters < 4085 || data > volume.size()) return result;  // not FAT16
  result.readable = true;

  for (std::uint32_t c = 0; c < clusters + 2; c++)
    if (u16(fat1 + 2 * c) != u16(fat2 + 2 * c)) result.differing.push_back(c);

  // Marks a chain as used by one FAT copy, bounded so a loop ends.
  auto mark = [&](std::size_t fat, std::uint32_t start, std::vector<std::uint32_t>* chain) {
    std::uint32_t c = start;
    for (std::uint32_t steps = 0; c >= 2 && c < clusters + 2 && steps < clusters; steps++) {
      result.used.insert(c);
      if (chain) chain->push_back(c);
      c = u16(fat + 2 * c);
    }
  };
  // Directories as (offset, length) regions, walked breadth first; a
  // directory cluster met twice is not walked again.
  std::vector<std::pair<std::size_t, std::size_t>> regions{{root, std::size_t{rootEntries} * 32}};
  std::set<std::uint32_t> walked;
  for (std::size_t r = 0; r < regions.size(); r++) {
    for (std::size_t at = regions[r].first; at + 32 <= regions[r].first + regions[r].second; at += 32) {
      const std::uint32_t first = u8(at), attrib = u8(at + 11);
      if (first == 0) break;
      if (first == 0xE5 || attrib == 0x0F || (attrib & 0x08) || first == '.') continue;
      const std::uint32_t start = u16(at + 26);
      if (!(attrib & 0x10)) {
        mark(fat1, start, nullptr);
        mark(fat2, start, nullptr);
        continue;
      }
      std::vector<std::uint32_t> chain;
      mark(fat1, start, &chain);
      mark(fat2, start, nullptr);
      for (std::uint32_t c : chain)
        if (walked.insert(c).second) regions.push_back({data + std::size_t{c - 2} * clusterSize, clusterSize});
    }
  }
  return result;
}

}  // namespace e2e
