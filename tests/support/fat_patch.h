// Damage made on purpose: a FAT16 volume's bytes (from its boot sector on)
// read as the on-disk format lays them out, so a test can find an entry by
// its path and patch its fields or the FAT.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

namespace fattest {

class Fat16Bytes {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  explicit Fat16Bytes(std::string& bytes) : b_(bytes) {
    sector_ = U16(11);
    cluster_ = std::size_t{U8(13)} * sector_;
    fat1_ = std::size_t{U16(14)} * sector_;
    fatSize_ = std::size_t{U16(22)} * sector_;
    fats_ = U8(16);
    root_ = fat1_ + fats_ * fatSize_;
    data_ = root_ + std::size_t{U16(17)} * 32;
    std::size_t total = U16(19) ? U16(19) : (U16(32) | (std::size_t{U16(34)} << 16));
    clusters_ = static_cast<unsigned>((total * sector_ - data_) / cluster_);
  }

  // The data clusters, numbered 2 to Clusters() + 1.
  unsigned Clusters() const { return clusters_; }

  std::size_t Root() const { return root_; }
  std::size_t ClusterBytes() const { return cluster_; }
  std::size_t ClusterOffset(unsigned c) const { return data_ + (c - 2) * cluster_; }

  // The entry of "DIR/FILE.EXT" (stored names, upper case), kNone when
  // there is none.
  std::size_t Entry(const std::string& path) const {
    std::size_t at = root_, count = U16(17);
    std::istringstream parts(path);
    std::string part;
    std::size_t found = kNone;
    while (std::getline(parts, part, '/')) {
      if (found != kNone) {
        at = ClusterOffset(First(found));
        count = cluster_ / 32;  // the first cluster of a directory is enough here
      }
      found = kNone;
      std::string stored(11, ' ');
      std::size_t dot = part.find('.');
      stored.replace(0, std::min<std::size_t>(8, part.substr(0, dot).size()), part.substr(0, dot));
      if (dot != std::string::npos) stored.replace(8, part.size() - dot - 1, part.substr(dot + 1));
      for (std::size_t i = 0; i < count && b_[at + i * 32] != 0; i++)
        if (b_.compare(at + i * 32, 11, stored) == 0) found = at + i * 32;
      if (found == kNone) return kNone;
    }
    return found;
  }
  unsigned First(std::size_t entry) const { return U16(entry + 26); }
  std::uint32_t Size(std::size_t entry) const { return U16(entry + 28) | (std::uint32_t{U16(entry + 30)} << 16); }
  void SetFirst(std::size_t entry, unsigned cluster) { Put16(entry + 26, cluster); }
  void SetSize(std::size_t entry, std::uint32_t size) {
    Put16(entry + 28, size & 0xFFFF);
    Put16(entry + 30, size >> 16);
  }
  unsigned Fat(unsigned c) const { return U16(fat1_ + 2 * c); }
  // In every copy.
  void SetFat(unsigned c, unsigned value) {
    for (std::size_t copy = 0; copy < fats_; copy++) SetFatCopy(copy, c, value);
  }
  void SetFatCopy(std::size_t copy, unsigned c, unsigned value) { Put16(fat1_ + copy * fatSize_ + 2 * c, value); }
  // The cluster after `n` steps along the chain from `first`.
  unsigned Step(unsigned first, unsigned n) const {
    for (; n > 0; n--) first = Fat(first);
    return first;
  }

 private:
  unsigned U8(std::size_t at) const { return static_cast<unsigned char>(b_[at]); }
  unsigned U16(std::size_t at) const { return U8(at) | (U8(at + 1) << 8); }
  void Put16(std::size_t at, unsigned value) {
    b_[at] = static_cast<char>(value);
    b_[at + 1] = static_cast<char>(value >> 8);
  }

  std::string& b_;
  std::size_t sector_, cluster_, fat1_, fatSize_, fats_, root_, data_;
  unsigned clusters_;
};

}  // namespace fattest
