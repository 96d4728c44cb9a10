// Where the parts of one FAT12/FAT16 volume lie in its image, and how the
// image's first sectors tell us (a boot sector with a BPB, a BPB-less early
// diskette, or an MBR whose first FAT partition holds the volume).
#pragma once

#include <cstdint>
#include <string>

#include "host/dos/kinds/fat_image/fat/image_io.h"

namespace host::dos::fat {

enum class FatType { kFat12, kFat16 };

struct Layout {
  std::uint64_t base = 0;  // byte offset of the volume in the image
  std::uint32_t bytesPerSector = 512;
  std::uint32_t sectorsPerCluster = 1;
  std::uint32_t reservedSectors = 1;
  std::uint32_t fatCount = 2;
  std::uint32_t sectorsPerFat = 1;
  std::uint32_t rootEntries = 0;
  std::uint32_t totalSectors = 0;
  std::uint8_t media = 0;
  FatType type = FatType::kFat12;
  std::uint32_t clusterCount = 0;  // data clusters, numbered 2 .. clusterCount + 1
  bool labelInBootSector = false;  // an extended BPB whose label field mirrors the root's

  std::uint32_t ClusterBytes() const { return bytesPerSector * sectorsPerCluster; }
  std::uint64_t VolumeBytes() const { return std::uint64_t{totalSectors} * bytesPerSector; }
  std::uint64_t FatOffset(std::uint32_t copy) const {
    return std::uint64_t{reservedSectors + copy * sectorsPerFat} * bytesPerSector;
  }
  std::uint64_t FatBytes() const { return std::uint64_t{sectorsPerFat} * bytesPerSector; }
  std::uint64_t RootOffset() const { return FatOffset(fatCount); }
  std::uint64_t RootBytes() const { return std::uint64_t{rootEntries} * 32; }
  std::uint64_t DataOffset() const {
    std::uint64_t rootSectors = (RootBytes() + bytesPerSector - 1) / bytesPerSector;
    return RootOffset() + rootSectors * bytesPerSector;
  }
  // Offset of a cluster (2 .. clusterCount + 1) from the volume's start.
  std::uint64_t ClusterOffset(std::uint32_t cluster) const {
    return DataOffset() + std::uint64_t{cluster - 2} * ClusterBytes();
  }
};

// Reads the image's first sectors and finds the volume. kDosOk, or
// kDosNotReady with `reason` saying what the image is or what is wrong
// ("FAT32", "an NTFS volume", "a gzip-compressed file", "bad boot sector:
// ...", "the image is truncated ...", "no FAT or ISO 9660 volume recognised").
int RecognizeVolume(ImageIo& io, Layout* out, std::string* reason);

}  // namespace host::dos::fat
