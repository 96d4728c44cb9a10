// The one seam between the ISO reader and the bytes of a CD image: a read
// at an offset. Tests put their own here; the one over a file descriptor
// reads through the table of host calls (host/dos/calls/host_calls.h),
// where the fault plan strikes it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/dos/calls/unique_fd.h"

namespace host::dos::iso {

class ImageIo {
 public:
  virtual ~ImageIo() = default;
  // kDosOk, or kDosReadFault (a short read, or bytes past the end).
  virtual int ReadAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
  // The image's length in bytes, as it was when opened.
  virtual std::uint64_t Size() const = 0;
};

// An image over an open descriptor of `size` bytes (a regular file or a
// block device).
std::unique_ptr<ImageIo> MakeImageIo(UniqueFd fd, std::uint64_t size);

}  // namespace host::dos::iso
