// The one place directory identities are handed out. A host directory's
// identity is its st_dev and st_ino; an image kind's sets a bit of its own
// in the device, which no host device number reaches, so two kinds never
// give one identity and every image kind has its own space.
#pragma once

#include <cstdint>

#include "host/dos/dos.h"

namespace host::dos {

enum class IdentitySpace : std::uint64_t {
  kFatImage = std::uint64_t{1} << 63,
  kCdImage = std::uint64_t{1} << 62,
};

// A directory inside an image: `imageDevice` is the image file's st_dev,
// `node` tells the directories of all images on that device apart.
inline DirectoryIdentity ImageDirectoryIdentity(IdentitySpace space, std::uint64_t imageDevice, std::uint64_t node) {
  return DirectoryIdentity{imageDevice | static_cast<std::uint64_t>(space), node};
}

}  // namespace host::dos
