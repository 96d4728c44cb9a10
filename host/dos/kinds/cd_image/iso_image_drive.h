// The CD image kind of drive: the operations the DOS rules ask of a drive,
// answered by one ISO 9660 volume, read-only.
#pragma once

#include <memory>

#include "host/dos/drive/drive_kind.h"
#include "host/dos/kinds/image/image_place.h"
#include "host/dos/kinds/cd_image/iso/volume.h"

namespace host::dos {

std::unique_ptr<DriveKind> MakeIsoImageDrive(std::unique_ptr<iso::Volume> volume, const ImagePlace& place);

}  // namespace host::dos
