// The consistency check of a FAT image as zkdisk reports it: the volume
// checker the drives run before they write, its every finding one line.
#pragma once

#include <string>
#include <vector>

namespace zkdisk {

enum class CheckResult { kClean, kProblems, kDamaged, kUnusable };

// Checks the image at `path`. Each finding goes to `report` as a line of
// printable text (names escaped), damage marked; for an unusable image,
// `report` holds why.
CheckResult CheckImage(const char* path, std::vector<std::string>* report);

}  // namespace zkdisk
