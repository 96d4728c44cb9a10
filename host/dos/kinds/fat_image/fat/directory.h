// One directory's entries as they lie on disk: the root's fixed area or a
// subdirectory's cluster chain, in their on-disk order. Every change is
// written through at once, slot by slot.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/dos/kinds/fat_image/fat/dir_entry.h"
#include "host/dos/kinds/fat_image/fat/fat_table.h"
#include "host/dos/kinds/fat_image/fat/layout.h"
#include "host/dos/kinds/fat_image/fat/region_io.h"

namespace host::dos::fat {

inline constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

class Directory {
 public:
  // Reads the directory whose first cluster is `first` (0: the root), at
  // most 65,536 entries of it; kDosReadFault when it cannot be read or its
  // chain is damaged. A longer chain is held as far as that when an end
  // mark came before, and does not grow.
  int Load(RegionIo& io, const Layout& layout, const FatTable& fat, std::uint32_t first);

  std::uint32_t first_cluster() const { return first_; }
  // Slots up to the end mark (the first never-used entry) or the last slot.
  std::size_t SlotCount() const { return used_; }
  const DirEntry& Slot(std::size_t slot) const { return slots_[slot]; }
  // Every slot its clusters hold, used or not.
  std::size_t Capacity() const { return slots_.size(); }
  // Where a slot lies, from the volume's start.
  std::uint64_t SlotOffset(std::size_t slot) const;

  // The live short entry (not a label) with this stored name, or kNoSlot.
  std::size_t Find(const std::array<char, 11>& name) const;
  // The volume label entry, or kNoSlot.
  std::size_t FindLabel() const;

  // A slot that cannot be written is put back as it was (RegionIo::Rewrite)
  // and keeps its old entry in memory too.
  int WriteSlot(RegionIo& io, std::size_t slot, const DirEntry& entry);
  // A slot to put a new entry in: a deleted one, or the end mark. A full
  // subdirectory grows by one cluster, zeroed before it is linked;
  // kDosAccessDenied when the root is full, kDosDiskFull with no cluster;
  // a failed write leaves the directory as it was.
  int FreeSlot(RegionIo& io, FatTable& fat, std::size_t* slot);
  // Marks the long-name entries of the short entry at `slot` deleted, then
  // the entry itself (unless keepEntry).
  int Remove(RegionIo& io, std::size_t slot, bool keepEntry = false);

 private:
  const Layout* layout_ = nullptr;
  std::uint32_t first_ = 0;
  std::vector<std::uint32_t> clusters_;
  std::vector<DirEntry> slots_;
  std::size_t used_ = 0;
  bool partial_ = false;  // the chain runs on past the clusters held
};

}  // namespace host::dos::fat
