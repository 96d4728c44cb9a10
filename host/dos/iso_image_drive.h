// The CD image kind of drive: the operations the DOS rules ask of a drive,
// answered by one ISO 9660 volume, read-only.
#pragma once

#include <memory>

#include "host/dos/drive_kind.h"
#include "host/dos/fat_image_drive.h"
#include "host/dos/iso/volume.h"

namespace host::dos {

std::unique_ptr<DriveKind> MakeIsoImageDrive(std::unique_ptr<iso::Volume> volume, const ImagePlace& place);

}  // namespace host::dos
