// Writing a fresh, empty FAT volume into an image file: the standard
// diskette formats with the geometry, media byte, cluster size and root
// size DOS gives them, and FAT16 hard disks, partitioned (an MBR with one
// FAT16 partition) or whole.
#pragma once

#include <cstdint>
#include <string>

#include "host/dos/calls/unique_fd.h"

namespace host::dos::fat {

// What one format writes.
struct FormatPlan {
  std::uint64_t imageBytes = 0;
  std::uint32_t partitionStart = 0;  // sectors before the volume (the MBR's track); 0 whole
  std::uint32_t totalSectors = 0;    // of the volume
  std::uint32_t sectorsPerCluster = 1;
  std::uint32_t rootEntries = 0;
  std::uint32_t sectorsPerFat = 0;
  std::uint32_t sectorsPerTrack = 0;
  std::uint32_t heads = 0;
  std::uint8_t media = 0xF0;
  bool fixedDisk = false;
};

// The plan for a size as the user names it: a diskette ("160K", "180K",
// "320K", "360K", "720K", "1.2M", "1.44M", "1.68M", "2.88M") or a hard
// disk of whole megabytes ("32M", 5M to 2047M) that gets an MBR unless
// `whole`. False with `reason` for anything else.
bool PlanFormat(const std::string& size, bool whole, FormatPlan* out, std::string* reason);

// Whether `label` may be a volume label (empty: none); false with `reason`.
bool CheckLabel(const std::string& label, std::string* reason);

// Writes the empty volume over the whole of the open image file `fd`
// (emptied first, then sized to the plan), labelled when `label` is not
// empty (in the boot sector and as the root's label entry). The label is
// checked before anything is written. One descriptor from start to end,
// so a lock the caller took on it holds until the label is on the image.
// kDosOk, or a DosError with `reason`.
int FormatImage(UniqueFd fd, const FormatPlan& plan, const std::string& label, std::string* reason);

// The same into the file `path`, created (or replaced) for it.
int FormatImageFile(const char* path, const FormatPlan& plan, const std::string& label, std::string* reason);

}  // namespace host::dos::fat
