// Where an image lies on the host: what the image kinds of drive build
// their directory identities from.
#pragma once

#include <cstdint>

namespace host::dos {

// Where the image lies on the host (its st_dev and st_ino): the directory
// identities of the drive are built from it.
struct ImagePlace {
  std::uint64_t device = 0;
  std::uint64_t node = 0;
};

}  // namespace host::dos
