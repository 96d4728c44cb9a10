// The FAT image kind of drive: the operations the DOS rules ask of a drive,
// answered by one open FAT12/FAT16 volume.
#pragma once

#include <cstdint>
#include <memory>

#include "host/dos/drive/drive_kind.h"
#include "host/dos/kinds/image/image_place.h"
#include "host/dos/kinds/fat_image/fat/volume.h"

namespace host::dos {

std::unique_ptr<DriveKind> MakeFatImageDrive(std::unique_ptr<fat::Volume> volume, const ImagePlace& place);

}  // namespace host::dos
