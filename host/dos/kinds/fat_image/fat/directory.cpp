#include "host/dos/kinds/fat_image/fat/directory.h"

#include <cstring>

#include "host/dos/dos.h"

namespace host::dos::fat {
namespace {

// DOS never makes a directory longer than this; one that is, is damaged.
constexpr std::size_t kMostSlots = 65536;

}  // namespace

int Directory::Load(RegionIo& io, const Layout& layout, const FatTable& fat, std::uint32_t first) {
  layout_ = &layout;
  first_ = first;
  partial_ = false;
  clusters_.clear();
  slots_.clear();
  std::vector<unsigned char> bytes;
  if (first == 0) {
    bytes.resize(layout.RootBytes());
    if (io.ReadAt(layout.RootOffset(), bytes.data(), bytes.size()) != kDosOk) return kDosReadFault;
  } else {
    // The chain is read a cluster at a time and no further than the most
    // entries DOS makes; past them only the FAT is walked, to know that the
    // chain ends, and what lies there is unused when an end mark came
    // before (without one, entries would lie out of reach: damaged).
    const std::uint32_t clusterBytes = layout.ClusterBytes();
    const std::size_t perCluster = clusterBytes / kEntryBytes;
    bool ended = false;
    std::uint32_t at = first;
    for (std::uint32_t steps = 1;; steps++) {
      // No chain is longer than the clusters there are: one that is, loops.
      if (!fat.IsData(at) || steps > layout.clusterCount) return kDosReadFault;
      if (clusters_.size() * perCluster < kMostSlots) {
        clusters_.push_back(at);
        bytes.resize(clusters_.size() * clusterBytes);
        unsigned char* read = bytes.data() + (clusters_.size() - 1) * clusterBytes;
        if (io.ReadAt(layout.ClusterOffset(at), read, clusterBytes) != kDosOk) return kDosReadFault;
        for (std::size_t i = 0; i < perCluster && !ended; i++) ended = read[i * kEntryBytes] == 0;
      } else if (!ended) {
        return kDosReadFault;
      } else {
        partial_ = true;
      }
      std::uint32_t next = fat.Get(at);
      if (fat.IsEnd(next)) break;
      if (next == 0) return kDosReadFault;  // into a free cluster
      at = next;
    }
  }
  slots_.resize(bytes.size() / kEntryBytes);
  used_ = slots_.size();
  for (std::size_t i = 0; i < slots_.size(); i++) {
    std::memcpy(slots_[i].raw.data(), bytes.data() + i * kEntryBytes, kEntryBytes);
    if (used_ == slots_.size() && slots_[i].IsEnd()) used_ = i;
  }
  return kDosOk;
}

std::uint64_t Directory::SlotOffset(std::size_t slot) const {
  if (first_ == 0) return layout_->RootOffset() + slot * kEntryBytes;
  std::size_t perCluster = layout_->ClusterBytes() / kEntryBytes;
  return layout_->ClusterOffset(clusters_[slot / perCluster]) + (slot % perCluster) * kEntryBytes;
}

std::size_t Directory::Find(const std::array<char, 11>& name) const {
  // Compared as stored: a name starting with 0xE5 is kept as 0x05.
  std::array<char, 11> stored = name;
  if (static_cast<unsigned char>(stored[0]) == 0xE5) stored[0] = 0x05;
  for (std::size_t i = 0; i < used_; i++) {
    const DirEntry& entry = slots_[i];
    if (std::memcmp(entry.raw.data(), stored.data(), stored.size()) != 0) continue;
    if (entry.IsDeleted() || entry.IsLongName() || entry.IsVolumeLabel()) continue;
    return i;
  }
  return kNoSlot;
}

std::size_t Directory::FindLabel() const {
  for (std::size_t i = 0; i < used_; i++)
    if (!slots_[i].IsDeleted() && slots_[i].IsVolumeLabel()) return i;
  return kNoSlot;
}

int Directory::WriteSlot(RegionIo& io, std::size_t slot, const DirEntry& entry) {
  if (int error = io.Rewrite(SlotOffset(slot), entry.raw.data(), slots_[slot].raw.data(), kEntryBytes)) return error;
  slots_[slot] = entry;
  if (slot >= used_ && !entry.IsEnd()) used_ = slot + 1;
  return kDosOk;
}

int Directory::FreeSlot(RegionIo& io, FatTable& fat, std::size_t* slot) {
  for (std::size_t i = 0; i < used_; i++) {
    if (slots_[i].IsDeleted()) {
      *slot = i;
      return kDosOk;
    }
  }
  if (used_ < slots_.size()) {
    *slot = used_;
    return kDosOk;
  }
  if (first_ == 0 || partial_) return kDosAccessDenied;
  std::uint32_t clusterBytes = layout_->ClusterBytes();
  if ((slots_.size() + clusterBytes / kEntryBytes) > kMostSlots) return kDosAccessDenied;
  std::vector<std::uint32_t> fresh = fat.FindFree(1, clusters_.back() + 1);
  if (fresh.empty()) return kDosDiskFull;
  std::vector<unsigned char> zeros(clusterBytes, 0);
  if (int error = io.WriteAt(layout_->ClusterOffset(fresh[0]), zeros.data(), zeros.size())) return error;
  fat.Set(fresh[0], fat.EndMark());
  fat.Set(clusters_.back(), fresh[0]);
  if (int error = fat.Commit(io)) return error;
  clusters_.push_back(fresh[0]);
  *slot = slots_.size();
  slots_.resize(slots_.size() + clusterBytes / kEntryBytes);
  return kDosOk;
}

int Directory::Remove(RegionIo& io, std::size_t slot, bool keepEntry) {
  std::uint8_t sum = slots_[slot].ShortNameChecksum();
  for (std::size_t i = slot; i-- > 0;) {
    DirEntry part = slots_[i];
    if (part.IsDeleted() || !part.IsLongName() || part.raw[13] != sum) break;
    bool first = (part.raw[0] & 0x40) != 0;  // the first of the long name's entries
    part.raw[0] = kDeletedMark;
    if (int error = WriteSlot(io, i, part)) return error;
    if (first) break;
  }
  if (keepEntry) return kDosOk;
  DirEntry gone = slots_[slot];
  gone.raw[0] = kDeletedMark;
  return WriteSlot(io, slot, gone);
}

}  // namespace host::dos::fat
