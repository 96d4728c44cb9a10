/*
 * Turns INF sections into a list of files to copy and checks that they fit. AddSection builds one
 * entry per file of a section, taking sizes from the source disk when it is there and from the INF
 * otherwise, and appends them to those of earlier sections. Shortfall then sums the queued sizes
 * per destination drive, in allocation units, and sets them against the free space. Nothing here
 * opens or writes a file; CopyQueueRun takes its own copy of the list before it clears the queue.
 */
#include "host/stf/copy_queue.h"

#include <algorithm>
#include <limits>
#include <map>

#include "host/dos/dos.h"
#include "host/dos/drive/dos_names.h"
#include "host/dos/drive/dos_paths.h"
#include "host/stf/detection.h"
#include "host/stf/disk_media.h"

namespace host::stf {

namespace {

// The sizes of a directory's ordinary (and hidden) files by DOS name, from
// one directory search: far cheaper than opening every file.
using SizeMap = std::map<std::string, std::uint64_t>;

// The cache lives for one AddSection call, so a disk changed between calls is searched afresh. The
// returned reference outlasts later additions, since std::map does not move its elements.
const SizeMap& DirectorySizes(std::map<std::string, SizeMap>& cache, const std::string& dir) {
  auto found = cache.find(dir);
  if (found != cache.end()) return found->second;
  SizeMap& sizes = cache[dir];
  dos::Dos& dos = dos::System();
  dos::FindData data{};
  const std::string pattern = dos::JoinDos(dir, "*.*");
  for (int err = dos.FindFirst(pattern.c_str(), dos::kAttrHidden, &data); err == dos::kDosOk;
       err = dos.FindNext(&data)) {
    if ((data.attrib & (dos::kAttrDirectory | dos::kAttrSystem | dos::kAttrVolume)) == 0) {
      sizes[dos::FoldName(data.name)] = data.size;
    }
  }
  return sizes;
}

// A shortfall of 3221225472 bytes becomes 2147483647; a plain cast would make it negative, which
// the caller reads as room to spare.
std::int32_t Clamp(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace

bool CopyQueue::AddSection(const InfSource& inf, const std::string& section, const std::string& sourceDir,
                           const std::string& destDir, std::string* reason) {
  const InfSection* found = inf.FindSection(section);
  if (found == nullptr) {
    if (reason) *reason = "the INF has no section [" + section + "]";
    return false;
  }
  // Entries gather here first, so that a failure at a later file leaves files_ as it was.
  std::vector<QueuedFile> queued;
  std::map<std::string, bool> diskPresent;
  std::map<std::string, SizeMap> sizeCache;
  for (const InfFile& file : found->files) {
    const InfDisk* disk = inf.FindDisk(file.disk);
    if (disk == nullptr) {  // the reader refuses such an INF; kept for safety
      if (reason) *reason = "section [" + found->name + "] names unknown disk " + file.disk;
      return false;
    }
    QueuedFile entry;
    entry.diskDirectory = disk->directory.empty() ? sourceDir : dos::JoinDos(sourceDir, disk->directory);
    entry.diskLabel = disk->label;
    entry.diskVolume = disk->volume;
    entry.diskTag = disk->tag;
    // The index in [disks], 0 for the first. The subtraction holds only while FindDisk returns a
    // pointer into inf.disks itself, not to a copy.
    entry.diskOrder = static_cast<std::size_t>(disk - inf.disks.data());
    entry.source = dos::JoinDos(entry.diskDirectory, file.source);
    entry.destination = dos::JoinDos(destDir, file.destination);
    auto present = diskPresent.find(disk->id);
    if (present == diskPresent.end()) {
      const WantedDisk wanted{entry.diskDirectory, entry.diskVolume, entry.diskTag};
      present = diskPresent.emplace(disk->id, DiskIsThere(wanted)).first;
    }
    if (present->second) {
      // Searched by the directory of the full path, as the INF's file name may carry a
      // subdirectory of its own.
      const SizeMap& sizes = DirectorySizes(sizeCache, dos::DosDirectoryOf(entry.source));
      const auto size = sizes.find(dos::FoldName(dos::DosBaseName(entry.source)));
      if (size == sizes.end()) {
        if (reason) {
          *reason = "section [" + found->name + "] names " + entry.source + ", which is not on " + disk->label;
        }
        return false;
      }
      entry.size = size->second;
      entry.sized = true;
    } else if (file.size) {
      entry.size = *file.size;
      entry.sized = true;
    }
    queued.push_back(std::move(entry));
  }
  files_.insert(files_.end(), std::make_move_iterator(queued.begin()), std::make_move_iterator(queued.end()));
  return true;
}

std::int32_t CopyQueue::Shortfall(std::string* summary) const {
  dos::Dos& dos = dos::System();
  std::map<int, std::uint64_t> needed;
  std::map<int, std::uint32_t> unit;
  for (const QueuedFile& file : files_) {
    int drive = dos::DosDriveOf(file.destination);
    if (drive < 0) drive = dos.CurrentDrive();
    if (unit.find(drive) == unit.end()) {
      dos::DriveInfo info{};
      if (dos.GetDriveInfo(drive, &info) != dos::kDosOk) {
        // CopyQueueShortfall looks for the word "cannot" in this text to tell the failure from a
        // surplus of one byte, also -1.
        if (summary) *summary = "drive " + std::string(1, static_cast<char>('A' + drive)) + ": cannot be asked";
        return -1;
      }
      unit[drive] = info.bytesPerCluster == 0 ? 1 : info.bytesPerCluster;
    }
    const std::uint64_t u = unit[drive];
    // With 1024-byte units, 1025 bytes give (1025 + 1023) / 1024 * 1024 = 2048, and an empty file
    // of known size gives 0.
    needed[drive] += file.sized ? (file.size + u - 1) / u * u : u;
  }
  std::int64_t shortBy = 0;
  std::int64_t surplus = std::numeric_limits<std::int64_t>::max();
  std::string text;
  for (const auto& [drive, bytes] : needed) {
    dos::DriveInfo info{};
    if (dos.GetDriveInfo(drive, &info) != dos::kDosOk) return -1;
    const char letter = static_cast<char>('A' + drive);
    text += std::string(text.empty() ? "" : " ") + letter + ": needs " + std::to_string(bytes) + " of " +
            std::to_string(info.freeBytes) + " free";
    if (bytes > info.freeBytes) {
      // Each drive's share is capped at 2^40, which keeps the sum well inside 64 bits; Clamp cuts
      // the result further anyway.
      shortBy += static_cast<std::int64_t>(std::min<std::uint64_t>(bytes - info.freeBytes, 1ull << 40));
    } else {
      surplus = std::min<std::int64_t>(surplus, static_cast<std::int64_t>(
                                                    std::min<std::uint64_t>(info.freeBytes - bytes, 1ull << 40)));
    }
  }
  if (summary) *summary = text;
  if (shortBy > 0) return Clamp(shortBy);
  if (needed.empty()) return 0;
  // The tightest drive decides: 5000 and 300 bytes to spare give -300, and an exact fit gives 0.
  return Clamp(-surplus);
}

}  // namespace host::stf
