/*
 * Reads a whole volume and lists what is inconsistent in it, without writing anything. The checker
 * walks the directory tree from the root and marks each cluster with the entry that claimed it
 * first, so a loop or a shared cluster shows up at its second claim. Lost clusters and differing
 * FAT copies are judged afterwards against those marks, so the walk has to come first. Each
 * finding is either damage, which makes Volume::Open keep the volume read-only, or harmless. A
 * separate function turns the damage into one line of text.
 */
#include "host/dos/kinds/fat_image/fat/volume_check.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "host/dos/dos.h"
#include "host/dos/kinds/fat_image/fat/dir_entry.h"

namespace host::dos::fat {
namespace {

// A directory holds no more entries than this (DOS makes none longer): the
// walk reads no further, and a chain that runs on past it holds nothing
// once an end mark came before.
constexpr std::size_t kMostEntries = 65536;
// Findings kept for the report; the rest are only counted.
constexpr std::size_t kMostFindings = 1000;

// One entry that owns clusters (index 0: the root directory, which owns
// none), with what the later findings need to name it.
struct Node {
  // An index into the checker's nodes, not a cluster; 0 is the root.
  std::uint32_t parent = 0;
  // Start of the chain as the entry gives it, 0 for the root. The ".." entries of the root's
  // subdirectories are compared with that 0.
  std::uint32_t first = 0;
  std::uint32_t size = 0;
  std::uint32_t length = 0;  // clusters claimed
  bool directory = false;
  std::string name;
};

// A short name a disk checker takes: no control byte, none of " * . / : <
// > ? \ |, and no blank first byte (a stored 0x05 lead stands for 0xE5).
bool IsGoodName(const DirEntry& entry) {
  // The 11 bytes are the stored form, blank-padded and without a dot, so a '.' among them is an
  // error. Blanks after the first byte are padding and pass.
  static const char kBad[] = "\"*./:<>?\\|";
  if (entry.raw[0] == ' ') return false;
  for (std::size_t i = 0; i < 11; i++) {
    unsigned char c = entry.raw[i];
    if (i == 0 && c == 0x05) continue;
    if (c < 0x20 || c == 0x7F || std::strchr(kBad, c) != nullptr) return false;
  }
  return true;
}

// A label a disk checker takes: no control byte or byte above 126, none of
// " * + , . / : ; < = > ? [ \ ] |, and no blank first byte.
bool IsGoodLabel(const unsigned char* label) {
  // Labels are held to a stricter set than file names: bytes above 126, which a name may have, are
  // refused.
  static const char kBad[] = "\"*+,./:;<=>?[\\]|";
  if (label[0] == ' ') return false;
  for (std::size_t i = 0; i < 11; i++)
    if (label[i] < 0x20 || label[i] > 0x7E || std::strchr(kBad, label[i]) != nullptr) return false;
  return true;
}

class Checker {
 public:
  // Data clusters are numbered from 2, so two extra elements let owner_ be indexed by cluster
  // number: 100 clusters are numbers 2 to 101 and need 102 elements.
  Checker(RegionIo& io, const Layout& layout, const FatTable& fat, VolumeReport& report)
      : io_(io), layout_(layout), fat_(fat), report_(report), owner_(layout.clusterCount + 2, 0) {
    // The root takes index 0, which leaves 0 free to mean "no owner" in owner_; the root lies
    // outside the data clusters and claims none.
    nodes_.push_back(Node{0, 0, 0, 0, true, ""});
  }

  void Run() {
    // The low byte of FAT entry 0 repeats the media byte.
    if ((fat_.Get(0) & 0xFF) != layout_.media) Add(FindingKind::kMediaByte, {}, "the FAT's first byte is not the media byte");
    // Holds node indexes. The walk appends to it while the loop runs, so its size is read again on
    // each pass.
    std::vector<std::uint32_t> queue{0};
    // Breadth first, one directory in memory at a time: the depth of a tree
    // costs nothing, and a cycle ends at its second claim.
    for (std::size_t next = 0; next < queue.size(); next++) WalkDirectory(queue[next], &queue);
    // The label check uses what the walk of the root kept, and the two after it use the completed
    // owner_; none of them can run earlier.
    CheckLabel();
    CountLost();
    CompareCopies();
  }

 private:
  // The FAT value that marks a cluster as unusable, by entry width.
  std::uint32_t BadMark() const { return layout_.type == FatType::kFat16 ? 0xFFF7 : 0xFF7; }

  // Climbs to the root and joins the names in reverse. It ends because a node's parent was added
  // before it. The root alone gives "\", so callers that append a name treat it apart to avoid a
  // double separator.
  std::string PathOf(std::uint32_t node) const {
    std::vector<const std::string*> names;
    for (std::uint32_t at = node; at != 0; at = nodes_[at].parent) names.push_back(&nodes_[at].name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) path += "\\" + **it;
    return path.empty() ? "\\" : path;
  }

  // Counting and the damage flag come before the limit, so damage found after the list is full
  // still makes the volume read-only.
  void Add(FindingKind kind, std::vector<std::string> paths, std::string text) {
    report_.count++;
    if (IsDamage(kind)) report_.damaged = true;
    if (report_.findings.size() < kMostFindings)
      report_.findings.push_back(CheckFinding{kind, std::move(paths), std::move(text)});
  }

  // Follows and claims the chain of `node`; false when it is broken (the
  // finding said), so its length is not judged against its size.
  bool Claim(std::uint32_t node) {
    // The reference stays valid because nothing called from here adds to nodes_.
    Node& n = nodes_[node];
    std::string path = PathOf(node);
    std::uint32_t cluster = n.first;
    for (;;) {
      if (!fat_.IsData(cluster)) {
        Add(FindingKind::kOutOfRange, {path},
            path + ": its chain points at cluster " + std::to_string(cluster) + ", outside the data area");
        return false;
      }
      std::uint32_t other = owner_[cluster];
      // The node's own mark means the chain has come back to a cluster it passed. As each step
      // marks a cluster that had no owner, the loop is bound to end.
      if (other == node) {
        Add(FindingKind::kChainLoop, {path}, path + ": its chain loops at cluster " + std::to_string(cluster));
        return false;
      }
      if (other != 0) {
        CrossClaim(node, other, cluster);
        return false;
      }
      std::uint32_t value = fat_.Get(cluster);
      if (value == 0) {
        Add(FindingKind::kFreeCluster, {path}, path + ": its chain runs into free cluster " + std::to_string(cluster));
        return false;
      }
      if (value == BadMark()) {
        Add(FindingKind::kBadCluster, {path}, path + ": its chain runs into bad cluster " + std::to_string(cluster));
        return false;
      }
      // Claimed only after its FAT value proved usable. With 5 pointing to 6 and 6 marked free,
      // cluster 5 is claimed, the length is 1 and the finding names 6. What was claimed before a
      // break stays claimed.
      owner_[cluster] = node;
      n.length++;
      if (fat_.IsEnd(value)) return true;
      cluster = value;
    }
  }

  // A cluster `node` reaches that `other` claimed first.
  void CrossClaim(std::uint32_t node, std::uint32_t other, std::uint32_t cluster) {
    const Node& n = nodes_[node];
    const Node& o = nodes_[other];
    std::string path = PathOf(node), otherPath = PathOf(other);
    // Two directory entries with one first cluster, as when an entry leads back to a directory
    // above it. The second claims nothing, so it is not walked and the cycle ends.
    if (n.directory && o.directory && cluster == n.first && cluster == o.first) {
      Add(FindingKind::kDirectoryLoop, {path, otherPath}, path + ": the same directory as " + otherPath);
      return;
    }
    // A move between directories cut short: the whole entry in both.
    if (!n.directory && !o.directory && cluster == n.first && cluster == o.first && n.size == o.size &&
        n.parent != o.parent) {
      Add(FindingKind::kTwoNames, {otherPath, path}, otherPath + ": also named " + path);
      return;
    }
    // Whatever else shares a cluster is damage: chains that join midway, a file and a directory,
    // or two entries that start alike but differ in size or stand in one directory.
    Add(FindingKind::kCrossLinked, {path, otherPath},
        path + ": cross-linked with " + otherPath + " at cluster " + std::to_string(cluster));
  }

  // The clusters `node` claimed, in chain order, as the claim found them.
  std::vector<std::uint32_t> Claimed(std::uint32_t node, std::size_t most) const {
    std::vector<std::uint32_t> clusters;
    const Node& n = nodes_[node];
    std::uint32_t cluster = n.first;
    // Stops by the claimed length and not at an end mark, because a broken chain has none and its
    // last value may lead into another file's clusters.
    while (clusters.size() < n.length && clusters.size() < most) {
      clusters.push_back(cluster);
      cluster = fat_.Get(cluster);
    }
    return clusters;
  }

  // Reads the entries run by run: the root is a single run of fixed size, a subdirectory one run
  // per claimed cluster. Slots are numbered across the runs.
  void WalkDirectory(std::uint32_t node, std::vector<std::uint32_t>* queue) {
    std::string path = PathOf(node);
    std::vector<unsigned char> bytes;
    std::vector<std::uint64_t> offsets;  // where each run of entries lies
    std::size_t runBytes;
    if (node == 0) {
      runBytes = layout_.RootBytes();
      offsets.push_back(layout_.RootOffset());
    } else {
      runBytes = layout_.ClusterBytes();
      std::size_t perRun = runBytes / kEntryBytes;
      // Rounded up to whole clusters: with 2048 bytes there are 64 entries in each, so at most
      // 1024 clusters are read.
      for (std::uint32_t cluster : Claimed(node, (kMostEntries + perRun - 1) / perRun))
        offsets.push_back(layout_.ClusterOffset(cluster));
    }
    std::vector<std::array<char, 11>> names;
    std::size_t slot = 0;
    bool ended = false;
    bytes.resize(runBytes);
    for (std::uint64_t offset : offsets) {
      // Entries from earlier runs have been handled by now; the rest of the directory is given up,
      // with its search for duplicate names.
      if (io_.ReadAt(offset, bytes.data(), bytes.size()) != kDosOk) {
        Add(FindingKind::kUnreadable, {path}, path + ": cannot be read");
        return;
      }
      for (std::size_t at = 0; at + kEntryBytes <= bytes.size(); at += kEntryBytes, slot++) {
        if (slot == kMostEntries) break;
        DirEntry entry;
        std::memcpy(entry.raw.data(), bytes.data() + at, kEntryBytes);
        // Nothing after the end mark is an entry, even if bytes are left there.
        if (entry.IsEnd()) {
          ended = true;
          break;
        }
        Entry(node, slot, entry, &names, queue);
      }
      if (ended || slot == kMostEntries) break;
    }
    // Reaching the limit is a fault only when the chain goes on past it without an end mark. With
    // 64 entries a cluster, 1024 clusters hold exactly 65536 and pass, while 1025 are reported.
    if (!ended && slot == kMostEntries && node != 0 && nodes_[node].length * (runBytes / kEntryBytes) > kMostEntries)
      Add(FindingKind::kDamagedDirectory, {path}, path + ": more than 65536 entries");
    std::sort(names.begin(), names.end());
    for (std::size_t i = 1; i < names.size(); i++) {
      // Sorting puts equal names side by side. A name is reported at its second occurrence and
      // skipped from the third on, so three equal names give one finding.
      if (names[i] != names[i - 1] || (i >= 2 && names[i] == names[i - 2])) continue;
      DirEntry named;
      named.SetShortName(names[i]);
      std::string twice = (node == 0 ? "\\" : path + "\\") + named.NameText();
      Add(FindingKind::kDuplicateName, {twice}, twice + ": the name is in its directory more than once");
    }
  }

  void Entry(std::uint32_t dir, std::size_t slot, const DirEntry& entry, std::vector<std::array<char, 11>>* names,
             std::vector<std::uint32_t>* queue) {
    if (entry.IsDeleted() || entry.IsLongName()) return;
    const bool isDir = (entry.attrib() & kAttrDirectory) != 0;
    const std::string dirPath = PathOf(dir);
    const std::string path = (dir == 0 ? "\\" : dirPath + "\\") + entry.NameText();
    // A label is an entry of its own only without clusters; one with a
    // chain is walked as the file it claims to be.
    if (entry.IsVolumeLabel() && !isDir && entry.cluster() == 0 && entry.size() == 0) {
      // Only the first label in the root is kept, as raw bytes for CheckLabel.
      if (dir == 0 && rootLabel_.empty()) rootLabel_.assign(entry.raw.begin(), entry.raw.begin() + 11);
      return;
    }
    static const char kDot[] = ".          ", kDotDot[] = "..         ";
    bool dot = std::memcmp(entry.raw.data(), kDot, 11) == 0, dotDot = std::memcmp(entry.raw.data(), kDotDot, 11) == 0;
    // The root has no dot entries; one found there goes on to the name check and fails it for its
    // '.'.
    if (dir != 0 && (dot || dotDot)) {
      // "." must name the directory itself and ".." its parent, which is 0 below the root. Both
      // must also stand in their own slots, 0 and 1.
      std::uint32_t want = dot ? nodes_[dir].first : nodes_[nodes_[dir].parent].first;
      if (slot != (dot ? 0u : 1u) || entry.cluster() != want)
        Add(FindingKind::kDotEntry, {dirPath}, dirPath + ": its '" + (dot ? "." : "..") + "' entry is wrong");
      return;
    }
    if (!IsGoodName(entry)) Add(FindingKind::kBadName, {path}, path + ": not a valid short name");
    names->push_back(entry.ShortName());
    if (isDir && entry.size() != 0)
      Add(FindingKind::kDirectorySize, {path}, path + ": a directory with a size (" + std::to_string(entry.size()) + ")");
    std::uint32_t first = entry.cluster();
    // No cluster and no size is an ordinary empty file and needs no node.
    if (first == 0) {
      if (isDir) Add(FindingKind::kDamagedDirectory, {path}, path + ": a directory without clusters");
      else if (entry.size() != 0)
        Add(FindingKind::kShortChain, {path}, path + ": size " + std::to_string(entry.size()) + " but no clusters");
      return;
    }
    // The node must exist before the claim, which marks clusters with its index.
    nodes_.push_back(Node{dir, first, entry.size(), 0, isDir, entry.NameText()});
    std::uint32_t node = static_cast<std::uint32_t>(nodes_.size() - 1);
    bool whole = Claim(node);
    if (isDir) {
      // A directory with a broken chain is still walked over the part it claimed, so the files in
      // it are checked and their clusters are not counted as lost.
      if (nodes_[node].length > 0) queue->push_back(node);
      return;
    }
    // A break has been reported already; comparing the shortened length would add a second finding
    // for the same fault.
    if (!whole) return;
    // Rounded up, in 64 bits so that sizes near 4 GiB do not wrap. With 2048-byte clusters 5000
    // bytes need 7047 / 2048 = 3. A size of 0 needs 0, so an empty file that has a cluster counts
    // as a long chain.
    const std::uint64_t need = (std::uint64_t{entry.size()} + layout_.ClusterBytes() - 1) / layout_.ClusterBytes();
    const std::uint32_t length = nodes_[node].length;
    if (length == need) return;
    Add(length > need ? FindingKind::kLongChain : FindingKind::kShortChain, {path},
        path + ": size " + std::to_string(entry.size()) + " needs " + std::to_string(need) +
            " clusters, its chain has " + std::to_string(length));
  }

  // The root's label against itself and against the boot sector's copy.
  void CheckLabel() {
    if (!rootLabel_.empty() && !IsGoodLabel(rootLabel_.data()))
      Add(FindingKind::kLabel, {}, "the volume label is not a valid label");
    if (!layout_.labelInBootSector) return;
    unsigned char boot[11];
    if (io_.ReadAt(43, boot, sizeof boot) != kDosOk) return;
    // "NO NAME" and all blanks both mean that the boot sector has no label. That agrees with a
    // root without one and differs from a root that has one.
    const bool bootNone = std::memcmp(boot, "NO NAME    ", 11) == 0 || std::memcmp(boot, "           ", 11) == 0;
    if (bootNone && rootLabel_.empty()) return;
    if (!bootNone && !rootLabel_.empty() && std::memcmp(boot, rootLabel_.data(), 11) == 0) return;
    Add(FindingKind::kLabel, {}, rootLabel_.empty() ? "the boot sector has a label, the root directory none"
                                 : bootNone      ? "the root directory has a label, the boot sector none"
                                                 : "the boot sector's label is not the root directory's");
  }

  void CountLost() {
    std::uint32_t lost = 0, first = 0;
    for (std::uint32_t c = 2; fat_.IsData(c); c++) {
      std::uint32_t value = fat_.Get(c);
      // The counter steps only when the tests before it hold, so `first` gets the lowest lost
      // cluster. Bad clusters have no owner by nature and are left out.
      if (value != 0 && value != BadMark() && owner_[c] == 0 && lost++ == 0) first = c;
    }
    if (lost)
      Add(FindingKind::kLostClusters, {},
          std::to_string(lost) + " lost clusters: marked in use but in no file (first at cluster " +
              std::to_string(first) + ")");
  }

  // The other copies against the first, over the entries the clusters need.
  void CompareCopies() {
    std::vector<unsigned char> copy(fat_.HeldBytes());
    // Copy 0 is the one the walk used. Messages count from 1, so k = 1 is called copy 2.
    for (std::uint32_t k = 1; k < layout_.fatCount; k++) {
      if (io_.ReadAt(layout_.FatOffset(k), copy.data(), copy.size()) != kDosOk) {
        Add(FindingKind::kUnreadable, {}, "FAT copy " + std::to_string(k + 1) + " cannot be read");
        continue;
      }
      std::uint32_t differ = 0, inUse = 0, first = 0;
      for (std::uint32_t c = 2; fat_.IsData(c); c++) {
        // Decoded values are compared, not raw bytes, because FAT12 entries share bytes with their
        // neighbours. Entries 0 and 1 belong to no cluster and are not looked at.
        if (FatTable::EntryIn(copy.data(), layout_.type, c) == fat_.Get(c)) continue;
        if (differ++ == 0) first = c;
        // A difference at a claimed cluster could change a file depending on the copy used, so one
        // such cluster makes the whole finding damage.
        if (owner_[c] != 0) inUse++;
      }
      if (!differ) continue;
      std::string where = "FAT copies 1 and " + std::to_string(k + 1) + " differ in " + std::to_string(differ) +
                          " clusters (first at cluster " + std::to_string(first) + ")";
      if (inUse) Add(FindingKind::kFatCopiesDifferInUse, {}, where + ", " + std::to_string(inUse) + " of them in files");
      else Add(FindingKind::kFatCopiesDiffer, {}, where + ", none in a file");
    }
  }

  RegionIo& io_;
  const Layout& layout_;
  const FatTable& fat_;
  VolumeReport& report_;
  std::vector<Node> nodes_;
  std::vector<std::uint32_t> owner_;  // by cluster: the node that claimed it, 0 none
  std::vector<unsigned char> rootLabel_;  // its 11 bytes; empty: none
};

}  // namespace

// The harmless kinds are named one by one and the rest fall to the default, so a new kind counts
// as damage until it is added here.
bool IsDamage(FindingKind kind) {
  switch (kind) {
    case FindingKind::kLostClusters:
    case FindingKind::kLongChain:
    case FindingKind::kFatCopiesDiffer:
    case FindingKind::kTwoNames:
    case FindingKind::kBadName:
    case FindingKind::kDuplicateName:
    case FindingKind::kDirectorySize:
    case FindingKind::kDotEntry:
    case FindingKind::kMediaByte:
    case FindingKind::kLabel:
      return false;
    default:
      return true;
  }
}

// There is no default label, so a compiler can warn when a new kind has no text; the return at the
// end covers a value outside the enumeration.
const char* KindText(FindingKind kind) {
  switch (kind) {
    case FindingKind::kLostClusters: return "lost clusters";
    case FindingKind::kLongChain: return "chain longer than the file";
    case FindingKind::kFatCopiesDiffer: return "FAT copies differ";
    case FindingKind::kTwoNames: return "one file under two names";
    case FindingKind::kBadName: return "bad name";
    case FindingKind::kDuplicateName: return "duplicate name";
    case FindingKind::kDirectorySize: return "directory with a size";
    case FindingKind::kDotEntry: return "wrong dot entry";
    case FindingKind::kMediaByte: return "wrong media byte";
    case FindingKind::kLabel: return "label";
    case FindingKind::kCrossLinked: return "cross-linked";
    case FindingKind::kFreeCluster: return "chain into a free cluster";
    case FindingKind::kOutOfRange: return "chain out of range";
    case FindingKind::kBadCluster: return "chain into a bad cluster";
    case FindingKind::kShortChain: return "chain shorter than the file";
    case FindingKind::kChainLoop: return "chain loops";
    case FindingKind::kDirectoryLoop: return "directory loop";
    case FindingKind::kDamagedDirectory: return "damaged directory";
    case FindingKind::kFatCopiesDifferInUse: return "FAT copies differ in files";
    case FindingKind::kUnreadable: return "unreadable";
  }
  return "finding";
}

void CheckVolume(RegionIo& io, const Layout& layout, const FatTable& fat, VolumeReport* out) {
  *out = VolumeReport{};
  // The checker only adds to the report, so it has to start from the empty one set above.
  Checker(io, layout, fat, *out).Run();
}

// Names the first three damage findings and counts the others: five give three texts and "; 2
// more". Harmless findings are passed over. Paths go through `escape`, since names on the image
// can hold any byte. An empty result means no damage was listed.
std::string DamageSummary(const VolumeReport& report, std::string (*escape)(const std::string&)) {
  constexpr std::size_t kShown = 3;
  std::string line;
  std::size_t shown = 0, damage = 0;
  for (const CheckFinding& finding : report.findings) {
    if (!IsDamage(finding.kind)) continue;
    // The count goes on past the third finding, which is where the number after the list comes
    // from.
    if (damage++ >= kShown) continue;
    if (shown++) line += "; ";
    line += KindText(finding.kind);
    for (std::size_t i = 0; i < finding.paths.size(); i++) line += (i ? ", " : ": ") + escape(finding.paths[i]);
  }
  if (damage > shown) line += "; " + std::to_string(damage - shown) + " more";
  return line;
}

}  // namespace host::dos::fat
