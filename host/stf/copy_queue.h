// The copy queue: the files of the queued sections with where they come
// from and where they go, and the space check over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/stf/inf_source.h"

namespace host::stf {

struct QueuedFile {
  std::string source;         // DOS path on its disk
  std::string destination;    // DOS path below the destination directory
  std::string diskDirectory;  // DOS path of its disk
  std::string diskLabel;
  std::string diskVolume;     // how the medium is known (InfDisk); empty when not said
  std::string diskTag;
  std::size_t diskOrder = 0;  // its disk's place in [disks]: the copy goes disk by disk
  // Its length: measured when its disk was there at queuing time, else as
  // the INF's "size=" says; unknown (sized false, size 0) when neither.
  std::uint64_t size = 0;
  bool sized = false;
};

class CopyQueue {
 public:
  void Clear() { files_.clear(); }
  const std::vector<QueuedFile>& files() const { return files_; }

  // Queues every file of the section. A section the INF lacks, or a file
  // missing from a disk that is there, queues nothing and gives false with
  // the reason. Files of a disk that is not there are queued (the copy asks
  // for the disk) with the INF's size, or none. A disk the INF says how to
  // know is there only when the medium in its drive is that disk.
  bool AddSection(const InfSource& inf, const std::string& section, const std::string& sourceDir,
                  const std::string& destDir, std::string* reason);

  // The bytes the queued files need on their destination drives, each
  // rounded up to the drive's allocation unit (a file of unknown size
  // counts one unit, the least a file takes), less the free bytes each
  // drive reports: greater than 0 when they do not fit (summed over the
  // short drives), else 0 or the smallest surplus as a negative number.
  // A drive that cannot be asked gives -1 (the check itself failed).
  std::int32_t Shortfall(std::string* summary) const;

 private:
  std::vector<QueuedFile> files_;
};

}  // namespace host::stf
