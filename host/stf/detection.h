// The directory test: usable at any time, with or without the frame.
#pragma once

#include <string>

namespace host::stf {

// True when the DOS path names an existing directory (a drive's root
// counts when the drive is ready).
bool DirectoryIsPresent(const std::string& path);

}  // namespace host::stf
