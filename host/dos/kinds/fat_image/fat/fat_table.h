// The file allocation table of a volume, held in memory as read from its
// first copy, as far as its clusters need it (a FAT declared larger is
// read no further). Changes collect in memory and Commit writes the changed
// span to every copy, first to last, so the copies stay the same. A commit
// that fails puts the span's previous bytes back in the copies it reached
// and in memory, so the table is as it was before the changes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "host/dos/kinds/fat_image/fat/layout.h"
#include "host/dos/kinds/fat_image/fat/region_io.h"

namespace host::dos::fat {

class FatTable {
 public:
  // Reads the first copy; kDosReadFault when it cannot be read.
  int Load(RegionIo& io, const Layout& layout);

  std::uint32_t Get(std::uint32_t cluster) const;
  // The entry of `cluster` in a FAT's bytes of this type.
  static std::uint32_t EntryIn(const unsigned char* bytes, FatType type, std::uint32_t cluster);
  // How many bytes of each copy are held (and compared, and written).
  std::size_t HeldBytes() const { return bytes_.size(); }
  void Set(std::uint32_t cluster, std::uint32_t value);
  // Writes what Set changed to every FAT copy; kDosOk or the write's error,
  // after which the changes are undone (on the image, as far as its writes
  // go; see RegionIo::Restore) and memory matches the image again.
  int Commit(RegionIo& io);

  bool IsData(std::uint32_t cluster) const { return cluster >= 2 && cluster <= last_; }
  bool IsEnd(std::uint32_t value) const { return value >= endMin_; }
  std::uint32_t EndMark() const { return endMark_; }
  std::uint32_t FreeCount() const { return free_; }

  // The clusters of the chain from `first`, in order: kDosReadFault when it
  // leaves the data area, meets a free or bad cluster, or loops. A first
  // cluster of 0 is an empty chain.
  int Chain(std::uint32_t first, std::vector<std::uint32_t>* clusters) const;
  // Up to `count` free clusters, runs from `near` onward first; fewer when
  // the volume fills. Not marked: the caller links them with Set.
  std::vector<std::uint32_t> FindFree(std::uint32_t count, std::uint32_t near) const;
  // Marks a whole chain free (Commit writes it).
  void FreeChain(const std::vector<std::uint32_t>& clusters, std::size_t from = 0);

 private:
  // Sets a cluster's entry, the free count and the search start following.
  void Store(std::uint32_t cluster, std::uint32_t value);
  // Undoes every Set since the last commit, in memory and in the copies up
  // to `reached` (the one whose write failed).
  void Undo(RegionIo& io, std::uint32_t reached);

  std::vector<unsigned char> bytes_;
  // Each cluster's value before the changes not yet committed, in order.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> undo_;
  FatType type_ = FatType::kFat12;
  std::uint32_t last_ = 1;  // highest data cluster number
  std::uint32_t endMin_ = 0xFF8;
  std::uint32_t endMark_ = 0xFFF;
  std::uint32_t free_ = 0;
  // No cluster below this one is free: the search for free clusters starts
  // here instead of rescanning the used front of a filling volume.
  mutable std::uint32_t lowFree_ = 2;
  std::uint64_t fatOffset_ = 0;
  std::uint64_t fatBytes_ = 0;
  std::uint32_t copies_ = 0;
  std::size_t dirtyFrom_ = 0;
  std::size_t dirtyTo_ = 0;  // exclusive; empty when equal
};

}  // namespace host::dos::fat
