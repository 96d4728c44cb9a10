// Walks the FAT image the way a disk checker does: the FAT copies compared,
// every directory read from the root down, each entry's chain followed with
// every cluster claimed by one owner (so cross links, loops and directory
// cycles show as a second claim), chain lengths set against sizes, and what
// the FAT marks used but nobody owns counted as lost.
#include "tools/zkdisk/image_check.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/dos/dos.h"
#include "host/dos/fat/dir_entry.h"
#include "host/dos/fat/image_io.h"
#include "host/dos/fat/layout.h"
#include "host/dos/fat/little_endian.h"

namespace zkdisk {
namespace {

using host::dos::fat::DirEntry;
using host::dos::fat::FatType;
using host::dos::fat::ImageIo;
using host::dos::fat::Layout;

// Checks a FAT12 or FAT16 image for structural damage and reports it as lines of text. CheckImage
// recognizes the volume and drives one Checker, whose order of calls matters: LoadFats must
// succeed first, because the other steps read the copies it keeps in memory, and WalkRoot must run
// before CountLost, because the walk records which clusters have an owner. Chains are followed in
// the first FAT copy only; the others are just compared with it. Damage is counted through
// Problem, and that count decides between clean and problems, while an image that cannot be
// opened, recognized or loaded is unusable.
constexpr std::size_t kMaxDepth = 64;

class Checker {
 public:
  // Data clusters are numbered from 2, so two spare slots let owner_ be indexed by cluster number
  // directly: 100 clusters need 102 slots, for numbers 2 to 101.
  Checker(ImageIo& io, const Layout& layout, std::vector<std::string>& report)
      : io_(io), layout_(layout), report_(report), owner_(layout.clusterCount + 2, 0) {}

  // A failure goes straight into the report and not through Problem, because the result is then
  // unusable whatever the count.
  bool LoadFats() {
    fats_.resize(layout_.fatCount);
    for (std::uint32_t copy = 0; copy < layout_.fatCount; copy++) {
      fats_[copy].resize(layout_.FatBytes());
      if (io_.ReadAt(layout_.base + layout_.FatOffset(copy), fats_[copy].data(), fats_[copy].size()) != 0) {
        report_.push_back("FAT copy " + std::to_string(copy + 1) + " cannot be read");
        return false;
      }
    }
    return true;
  }

  void CompareFats() {
    for (std::uint32_t copy = 1; copy < fats_.size(); copy++) {
      std::uint32_t differ = 0, first = 0;
      // Entries 0 and 1 are reserved and describe no cluster, so the comparison starts at 2.
      for (std::uint32_t c = 2; c < layout_.clusterCount + 2; c++) {
        // The increment runs only for a differing entry, and its old value is 0 only once.
        // Differences at clusters 5 and 9 give differ = 2 and first = 5.
        if (Entry(0, c) != Entry(copy, c) && differ++ == 0) first = c;
      }
      if (differ)
        Problem("FAT copies 1 and " + std::to_string(copy + 1) + " differ in " + std::to_string(differ) +
                " clusters (first at cluster " + std::to_string(first) + ")");
    }
    // The low byte of entry 0 repeats the media byte: with media 0xF8, a FAT16 entry of 0xFFF8
    // passes.
    if ((Entry(0, 0) & 0xFF) != layout_.media) Problem("the FAT's first byte is not the media byte");
  }

  // On FAT12 and FAT16 the root is a fixed area outside the data clusters, so it is read in one
  // piece and claims nothing. Cluster 0 stands for it in the walk.
  void WalkRoot() {
    std::vector<unsigned char> root(layout_.RootBytes());
    if (io_.ReadAt(layout_.base + layout_.RootOffset(), root.data(), root.size()) != 0) {
      Problem("the root directory cannot be read");
      return;
    }
    WalkEntries(root, "\\", 0, 0, 0);
  }

  void CountLost() {
    std::uint32_t lost = 0, first = 0;
    for (std::uint32_t c = 2; c < layout_.clusterCount + 2; c++) {
      std::uint32_t value = Entry(0, c);
      // Bad clusters belong to nobody by design and are left out. Clusters behind a break in a
      // chain, or below a directory that could not be read, have no owner either and are counted
      // here as well.
      if (value != 0 && value != BadMark() && owner_[c] == 0 && lost++ == 0) first = c;
    }
    if (lost)
      Problem(std::to_string(lost) + " lost clusters: marked in use but in no file (first at cluster " +
              std::to_string(first) + ")");
  }

  std::size_t problems() const { return problems_; }

 private:
  // The cluster must be below clusterCount + 2. FAT12 packs two entries into three bytes: clusters
  // 4 and 5 share bytes 6 to 8. If these are 56 34 12 in hex, cluster 4 takes the low 12 bits of
  // 0x3456, giving 0x456, and cluster 5 the high 12 bits of 0x1234, giving 0x123.
  std::uint32_t Entry(std::uint32_t copy, std::uint32_t cluster) const {
    const std::vector<unsigned char>& fat = fats_[copy];
    if (layout_.type == FatType::kFat16) return host::dos::fat::Get16(fat.data() + cluster * 2);
    std::size_t at = cluster + cluster / 2;
    std::uint32_t pair = fat[at] | (fat[at + 1] << 8);
    return cluster & 1 ? pair >> 4 : pair & 0xFFF;
  }
  std::uint32_t BadMark() const { return layout_.type == FatType::kFat16 ? 0xFFF7 : 0xFF7; }
  // The values above the bad mark, 0xFF8 to 0xFFF or 0xFFF8 to 0xFFFF, all end a chain.
  bool IsEnd(std::uint32_t value) const { return value > BadMark(); }
  bool IsData(std::uint32_t c) const { return c >= 2 && c < layout_.clusterCount + 2; }

  // The count goes on after the report has reached 1000 lines, so a badly damaged image cannot
  // flood it and the verdict still holds.
  void Problem(const std::string& text) {
    problems_++;
    if (report_.size() < 1000) report_.push_back(text);
  }

  // Follows and claims a chain for `path` (owner id `id`); the clusters it
  // could follow, in order.
  std::vector<std::uint32_t> Claim(std::uint32_t first, const std::string& path, std::uint32_t id) {
    std::vector<std::uint32_t> chain;
    std::uint32_t cluster = first;
    for (;;) {
      if (!IsData(cluster)) {
        Problem(path + ": its chain points at cluster " + std::to_string(cluster) + ", outside the data area");
        break;
      }
      // Tested before the general owner check, since a cluster of this same chain also has a
      // nonzero owner. For 5 -> 6 -> 5 the third step lands here, with 5 and 6 already in the
      // chain.
      if (owner_[cluster] == id) {
        Problem(path + ": its chain loops at cluster " + std::to_string(cluster));
        break;
      }
      // The first chain to reach a cluster keeps it; the later one ends just before it.
      if (owner_[cluster] != 0) {
        Problem(path + ": cross-linked with " + paths_[owner_[cluster] - 1] + " at cluster " +
                std::to_string(cluster));
        break;
      }
      std::uint32_t next = Entry(0, cluster);
      if (next == 0) {
        Problem(path + ": its chain runs into free cluster " + std::to_string(cluster));
        break;
      }
      if (next == BadMark()) {
        Problem(path + ": its chain runs into bad cluster " + std::to_string(cluster));
        break;
      }
      // Claimed only once the entry is known to be neither free nor bad, so such a cluster is not
      // part of the returned chain. The end test follows the claim so that the last cluster is
      // included.
      owner_[cluster] = id;
      chain.push_back(cluster);
      if (IsEnd(next)) break;
      if (next == 1) {
        Problem(path + ": its chain points at reserved cluster 1");
        break;
      }
      cluster = next;
    }
    return chain;
  }

  // The arguments self and parent are the first clusters of this directory and of the one above,
  // with 0 for the root; they serve to check the dot entries.
  void WalkEntries(const std::vector<unsigned char>& bytes, const std::string& dirPath, std::uint32_t self,
                   std::uint32_t parent, std::size_t depth) {
    for (std::size_t at = 0; at + 32 <= bytes.size(); at += 32) {
      DirEntry entry;
      std::copy(bytes.begin() + at, bytes.begin() + at + 32, entry.raw.begin());
      // The end mark closes the directory, so whatever bytes follow it are not looked at.
      if (entry.IsEnd()) break;
      if (entry.IsDeleted() || entry.IsLongName() || entry.IsVolumeLabel()) continue;
      std::string name = entry.NameText();
      std::string path = dirPath + (dirPath == "\\" ? "" : "\\") + name;
      bool isDir = (entry.attrib() & 0x10) != 0;
      // Handled before any claim: dot entries point at directories that already have an owner, so
      // following them would report false loops and cross links. In a directory directly below the
      // root, the parent entry must hold 0.
      if (entry.IsDot()) {
        std::uint32_t want = name == "." ? self : parent;
        if (self == 0) Problem(path + ": a dot entry in the root directory");
        else if (entry.cluster() != want) Problem(path + ": points at cluster " + std::to_string(entry.cluster()) +
                                                  ", not at " + (name == "." ? "its directory" : "the parent"));
        continue;
      }
      std::uint32_t first = entry.cluster();
      // An empty file rightly has no first cluster; only a directory or a file with a size is at
      // fault.
      if (first == 0) {
        if (isDir) Problem(path + ": a directory without clusters");
        else if (entry.size() != 0) Problem(path + ": size " + std::to_string(entry.size()) + " but no clusters");
        continue;
      }
      // The path is stored before Claim, so the id, its index plus one, is never 0 and can already
      // be looked up by later cross-link messages.
      paths_.push_back(path);
      std::uint32_t id = static_cast<std::uint32_t>(paths_.size());
      std::vector<std::uint32_t> chain = Claim(first, path, id);
      if (!isDir) {
        // Rounds up: with 2048-byte clusters, 2049 bytes need (2049 + 2047) / 2048 = 2. The sum is
        // done in 64 bits because a size near 4 GB would overflow 32.
        std::uint64_t need = (std::uint64_t{entry.size()} + layout_.ClusterBytes() - 1) / layout_.ClusterBytes();
        // A chain that is too long is reported in any case, a short one only if it ended properly.
        // If 3 clusters are needed and 5 -> 6 runs into free cluster 6, one cluster was claimed
        // but ChainLength gives its failure value, so the break is not reported twice.
        if (need != chain.size() && (chain.size() > need || chain.size() == ChainLength(first)))
          Problem(path + ": size " + std::to_string(entry.size()) + " needs " + std::to_string(need) +
                  " clusters, its chain has " + std::to_string(chain.size()));
        continue;
      }
      // Limits the recursion for deep trees. Cycles end without it: a directory whose first
      // cluster already has an owner gets an empty chain, and so no entries to walk.
      if (depth >= kMaxDepth) {
        Problem(path + ": directories nested too deep");
        continue;
      }
      std::vector<unsigned char> content;
      for (std::uint32_t cluster : chain) {
        std::size_t old = content.size();
        content.resize(old + layout_.ClusterBytes());
        if (io_.ReadAt(layout_.base + layout_.ClusterOffset(cluster), content.data() + old, layout_.ClusterBytes())) {
          Problem(path + ": cluster " + std::to_string(cluster) + " cannot be read");
          // Drops the part that was not read, so its filler is not taken for entries. The clusters
          // before it are still walked.
          content.resize(old);
          break;
        }
      }
      WalkEntries(content, path, first, self, depth + 1);
    }
  }

  // How long the chain from `first` runs before it stops being a plain
  // chain (so a broken chain is reported once, as broken, not as short).
  std::size_t ChainLength(std::uint32_t first) const {
    // Ignores owners, so a cross-linked chain is measured to its full length. The failure value is
    // the largest size_t, which equals no real chain size, and the bound on length ends loops.
    std::size_t length = 0;
    std::uint32_t cluster = first;
    while (IsData(cluster) && length <= layout_.clusterCount) {
      std::uint32_t next = Entry(0, cluster);
      if (next == 0 || next == BadMark()) return static_cast<std::size_t>(-1);
      length++;
      if (IsEnd(next)) return length;
      cluster = next;
    }
    return static_cast<std::size_t>(-1);
  }

  ImageIo& io_;
  const Layout& layout_;
  std::vector<std::string>& report_;
  std::vector<std::vector<unsigned char>> fats_;
  std::vector<std::uint32_t> owner_;  // by cluster: 0 free of owners, else an index + 1 into paths_
  // Only ever grows, because the ids in owner_ refer to positions in it.
  std::vector<std::string> paths_;
  std::size_t problems_ = 0;
};

}  // namespace

// Lines are added to the report without clearing it. The checker keeps references to the image,
// the layout and the report, so all three must outlive it.
CheckResult CheckImage(const char* path, std::vector<std::string>* report) {
  int error = 0;
  std::unique_ptr<ImageIo> io = host::dos::fat::OpenImageFile(path, false, &error);
  if (!io) {
    report->push_back(error == host::dos::kDosFileNotFound ? "no such file" : "cannot be read");
    return CheckResult::kUnusable;
  }
  Layout layout;
  std::string reason;
  if (host::dos::fat::RecognizeVolume(*io, &layout, &reason) != host::dos::kDosOk) {
    report->push_back("not a usable FAT12/FAT16 image: " + reason);
    return CheckResult::kUnusable;
  }
  Checker checker(*io, layout, *report);
  if (!checker.LoadFats()) return CheckResult::kUnusable;
  checker.CompareFats();
  checker.WalkRoot();
  checker.CountLost();
  return checker.problems() == 0 ? CheckResult::kClean : CheckResult::kProblems;
}

}  // namespace zkdisk
