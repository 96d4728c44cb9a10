/*
 * Unpacks and edits the 12-bit or 16-bit entries of a FAT in memory, then carries the edits to the
 * image. Load comes first, since it sets the bounds, the end marks and the buffer the other
 * methods index. Callers pick clusters with FindFree, change entries through Set or FreeChain, and
 * nothing reaches the image until Commit. Each accepted Set leaves an undo pair and widens one
 * dirty byte span, and Commit either writes that span or hands both to Undo.
 */
#include "host/dos/kinds/fat_image/fat/fat_table.h"

#include <algorithm>

#include "host/dos/dos.h"

namespace host::dos::fat {

int FatTable::Load(RegionIo& io, const Layout& layout) {
  type_ = layout.type;
  // Data clusters are numbered from 2, so 100 clusters end at number 101.
  last_ = layout.clusterCount + 1;
  endMin_ = type_ == FatType::kFat12 ? 0xFF8 : 0xFFF8;
  endMark_ = type_ == FatType::kFat12 ? 0xFFF : 0xFFFF;
  fatOffset_ = layout.FatOffset(0);
  fatBytes_ = layout.FatBytes();
  copies_ = layout.fatCount;
  // Only the entries the clusters need: the rest of a FAT declared larger
  // is neither read nor written.
  const std::uint64_t entries = std::uint64_t{layout.clusterCount} + 2;
  std::uint64_t need = type_ == FatType::kFat16 ? entries * 2 : (entries * 3 + 1) / 2;
  need += need & 1;
  // A FAT too short for its clusters is refused here, because Get and Store index the buffer
  // without a check of their own.
  if (need > fatBytes_) return kDosReadFault;
  bytes_.assign(need, 0);
  if (io.ReadAt(fatOffset_, bytes_.data(), bytes_.size()) != kDosOk) return kDosReadFault;
  free_ = 0;
  for (std::uint32_t c = 2; c <= last_; c++)
    if (Get(c) == 0) free_++;
  dirtyFrom_ = dirtyTo_ = 0;
  lowFree_ = 2;
  return kDosOk;
}

std::uint32_t FatTable::EntryIn(const unsigned char* bytes, FatType type, std::uint32_t cluster) {
  if (type == FatType::kFat16) {
    std::size_t at = std::size_t{cluster} * 2;
    return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8);
  }
  // Two FAT12 entries share three bytes: cluster 2 is the low 12 bits of the pair at byte 3,
  // cluster 3 the high 12 bits of the pair at byte 4.
  std::size_t at = std::size_t{cluster} * 3 / 2;
  std::uint32_t pair = bytes[at] | (std::uint32_t{bytes[at + 1]} << 8);
  return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
}

std::uint32_t FatTable::Get(std::uint32_t cluster) const { return EntryIn(bytes_.data(), type_, cluster); }

void FatTable::Set(std::uint32_t cluster, std::uint32_t value) {
  // Entries 0 and 1 are reserved, and a number past the last cluster would fall outside the table,
  // so both are ignored without an error.
  if (cluster < 2 || cluster > last_) return;
  undo_.emplace_back(cluster, Get(cluster));
  Store(cluster, value);
  std::size_t at = type_ == FatType::kFat16 ? std::size_t{cluster} * 2 : std::size_t{cluster} * 3 / 2;
  if (dirtyFrom_ == dirtyTo_) {
    dirtyFrom_ = at;
    dirtyTo_ = at + 2;
  } else {
    // One span covers all changes, with the untouched bytes between: FAT16 clusters 5 and 9 give
    // bytes 10 up to 20.
    dirtyFrom_ = std::min(dirtyFrom_, at);
    dirtyTo_ = std::max(dirtyTo_, at + 2);
  }
}

void FatTable::Store(std::uint32_t cluster, std::uint32_t value) {
  std::uint32_t old = Get(cluster);
  if (old == 0 && value != 0) free_--;
  if (old != 0 && value == 0) free_++;
  if (value == 0 && cluster < lowFree_) lowFree_ = cluster;
  std::size_t at;
  if (type_ == FatType::kFat16) {
    at = std::size_t{cluster} * 2;
    bytes_[at] = static_cast<unsigned char>(value);
    bytes_[at + 1] = static_cast<unsigned char>(value >> 8);
  } else {
    at = std::size_t{cluster} * 3 / 2;
    value &= 0xFFF;
    if (cluster & 1) {
      // The low half of this byte belongs to the cluster before and must survive: 0xABC for
      // cluster 3 puts C in the high half of byte 4 and AB in byte 5.
      bytes_[at] = static_cast<unsigned char>((bytes_[at] & 0x0F) | (value << 4));
      bytes_[at + 1] = static_cast<unsigned char>(value >> 4);
    } else {
      bytes_[at] = static_cast<unsigned char>(value);
      bytes_[at + 1] = static_cast<unsigned char>((bytes_[at + 1] & 0xF0) | (value >> 8));
    }
  }
}

int FatTable::Commit(RegionIo& io) {
  if (dirtyFrom_ == dirtyTo_) {
    undo_.clear();
    return kDosOk;
  }
  for (std::uint32_t copy = 0; copy < copies_; copy++) {
    std::uint64_t at = fatOffset_ + copy * fatBytes_ + dirtyFrom_;
    if (int error = io.WriteAt(at, bytes_.data() + dirtyFrom_, dirtyTo_ - dirtyFrom_)) {
      Undo(io, copy);
      return error;
    }
  }
  dirtyFrom_ = dirtyTo_ = 0;
  undo_.clear();
  return kDosOk;
}

void FatTable::Undo(RegionIo& io, std::uint32_t reached) {
  // Last change first, so a cluster set twice ends with its first value;
  // the span's other bytes never changed, so it is the image's once more.
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) Store(it->first, it->second);
  undo_.clear();
  // The copy whose write failed is included, as part of the span may have landed there.
  for (std::uint32_t copy = 0; copy <= reached && copy < copies_; copy++)
    io.Restore(fatOffset_ + copy * fatBytes_ + dirtyFrom_, bytes_.data() + dirtyFrom_, dirtyTo_ - dirtyFrom_);
  dirtyFrom_ = dirtyTo_ = 0;
}

int FatTable::Chain(std::uint32_t first, std::vector<std::uint32_t>* clusters) const {
  clusters->clear();
  if (first == 0) return kDosOk;
  std::uint32_t at = first;
  for (;;) {
    if (!IsData(at)) return kDosReadFault;
    // No chain is longer than the clusters there are: one that is, loops.
    if (clusters->size() >= last_ - 1) return kDosReadFault;
    clusters->push_back(at);
    std::uint32_t next = Get(at);
    // Tested before IsData, which would take an end mark for a bad link.
    if (IsEnd(next)) return kDosOk;
    if (next == 0 || !IsData(next)) return kDosReadFault;  // free, reserved, bad or out of range
    at = next;
  }
}

std::vector<std::uint32_t> FatTable::FindFree(std::uint32_t count, std::uint32_t near) const {
  std::vector<std::uint32_t> found;
  if (count == 0) return found;
  while (lowFree_ <= last_ && Get(lowFree_) != 0) lowFree_++;
  if (!IsData(near) || near < lowFree_) near = lowFree_;
  if (near > last_) return found;  // nothing free at all
  // The second pass wraps round to the front: with near 10, lowFree_ 4 and last_ 20 it searches 10
  // to 20, then 4 to 9.
  for (std::uint32_t pass = 0; pass < 2 && found.size() < count; pass++) {
    std::uint32_t from = pass == 0 ? near : lowFree_;
    std::uint32_t to = pass == 0 ? last_ : near - 1;
    for (std::uint32_t c = from; c <= to && found.size() < count; c++)
      if (Get(c) == 0) found.push_back(c);
  }
  return found;
}

void FatTable::FreeChain(const std::vector<std::uint32_t>& clusters, std::size_t from) {
  // Entries before `from` keep their links, so a caller cutting a chain must set the new end mark
  // itself.
  for (std::size_t i = from; i < clusters.size(); i++) Set(clusters[i], 0);
}

}  // namespace host::dos::fat
