// The consistency check of a volume's metadata, in one pass bounded by the
// metadata itself: the FAT copies compared, the directory tree walked from
// the root a directory at a time, every cluster claimed by one owner (so
// cross links, loops and directory cycles show as a second claim), chains
// set against sizes, names and entries judged as a disk checker judges
// them, and what the FAT marks used but no file owns counted as lost.
//
// Every finding has a kind, and each kind is damage or not by one rule:
// damage is what a change of the volume could spread (a write that frees
// or reuses clusters another file still holds); what a kill in the middle
// of a change leaves behind (lost clusters, a chain longer than its file,
// FAT copies differing where no file lies, one file under two names in two
// directories), and entries that are wrong without touching any chain,
// are findings a volume may be written with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/dos/kinds/fat_image/fat/fat_table.h"
#include "host/dos/kinds/fat_image/fat/layout.h"
#include "host/dos/kinds/fat_image/fat/region_io.h"

namespace host::dos::fat {

enum class FindingKind {
  // What a kill may leave.
  kLostClusters,
  kLongChain,
  kFatCopiesDiffer,  // only where no file lies
  kTwoNames,         // one file's entry in two directories
  // Wrong entries that spread no further.
  kBadName,
  kDuplicateName,
  kDirectorySize,
  kDotEntry,
  kMediaByte,
  kLabel,  // not a valid label, or not the boot sector's
  // Damage.
  kCrossLinked,
  kFreeCluster,
  kOutOfRange,
  kBadCluster,
  kShortChain,
  kChainLoop,
  kDirectoryLoop,
  kDamagedDirectory,
  kFatCopiesDifferInUse,
  kUnreadable,
};

// Whether a volume with this finding must not be written.
bool IsDamage(FindingKind kind);
// The kind in a few words ("cross-linked", "lost clusters").
const char* KindText(FindingKind kind);

struct CheckFinding {
  FindingKind kind;
  std::vector<std::string> paths;  // "\DIR\FILE.TXT" as stored, the ones involved
  std::string text;                // the whole finding, paths included, as stored
};

struct VolumeReport {
  std::vector<CheckFinding> findings;  // the first ones, up to a bound
  std::size_t count = 0;               // all of them
  bool damaged = false;
};

// Checks the volume `io` holds (offsets from its start) laid out as
// `layout`, whose first FAT copy `fat` is. Names go into the report raw:
// whoever prints them escapes them.
void CheckVolume(RegionIo& io, const Layout& layout, const FatTable& fat, VolumeReport* out);

// The damage findings in one line, each as its kind and its paths passed
// through `escape` ("cross-linked: \A.TXT, \B.TXT; chain loops: \C"), the
// first few of them.
std::string DamageSummary(const VolumeReport& report, std::string (*escape)(const std::string&));

}  // namespace host::dos::fat
