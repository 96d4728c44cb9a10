// The consistency check of a FAT image: every chain and directory walked
// from the raw sectors (not through the volume code, which refuses what it
// cannot trust), each fault found reported as one line.
#pragma once

#include <string>
#include <vector>

namespace zkdisk {

enum class CheckResult { kClean, kProblems, kUnusable };

// Checks the image at `path`; the problems (or why it is unusable) go to
// `report`, one line each.
CheckResult CheckImage(const char* path, std::vector<std::string>* report);

}  // namespace zkdisk
