// The consistency check of a FAT image as zkdisk reports it: the volume
// checker the drives run before they write, its every finding one line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/dos/kinds/fat_image/fat/image_io.h"

namespace zkdisk {

enum class CheckResult { kClean, kProblems, kDamaged, kUnusable };

// Checks the image `io` reads (opened and locked by the caller). Each
// finding goes to `report` as a line of printable text (names escaped),
// damage marked; for an unusable image, `report` holds why.
CheckResult CheckImage(host::dos::fat::ImageIo& io, std::vector<std::string>* report);

}  // namespace zkdisk
