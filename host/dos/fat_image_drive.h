// The FAT image kind of drive: the operations the DOS rules ask of a drive,
// answered by one open FAT12/FAT16 volume.
#pragma once

#include <cstdint>
#include <memory>

#include "host/dos/drive_kind.h"
#include "host/dos/fat/volume.h"

namespace host::dos {

// Where the image lies on the host (its st_dev and st_ino): the directory
// identities of the drive are built from it.
struct ImagePlace {
  std::uint64_t device = 0;
  std::uint64_t node = 0;
};

std::unique_ptr<DriveKind> MakeFatImageDrive(std::unique_ptr<fat::Volume> volume, const ImagePlace& place);

}  // namespace host::dos
