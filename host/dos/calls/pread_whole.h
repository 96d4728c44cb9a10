// A read of exactly `count` bytes at `offset` through a pread-like call,
// retried on EINTR and on short reads: for the image files under the FAT
// and CD drives, where a short read means a fault, not an end.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "host/dos/dos.h"

namespace host::dos {

using PreadFunction = ssize_t (*)(int fd, void* buffer, std::size_t count, off_t offset);

// kDosOk, or kDosReadFault when the call fails or the file ends first.
inline int PreadWhole(PreadFunction pread, int fd, void* buffer, std::size_t count, std::uint64_t offset) {
  auto* at = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    ssize_t got = pread(fd, at, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return kDosReadFault;
    at += got;
    offset += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return kDosOk;
}

}  // namespace host::dos
