// The one seam between the FAT engine and the bytes of an image: a read at
// an offset and a write at an offset, and a write whose bytes come from a
// host file. Tests put their own implementation here; the one over a file
// descriptor makes its calls through the table of host calls
// (host/dos/calls/host_calls.h), where the fault plan strikes them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/dos/calls/unique_fd.h"

namespace host::dos::fat {

class ImageIo {
 public:
  virtual ~ImageIo() = default;
  // kDosOk, or kDosReadFault (a short read is a fault).
  virtual int ReadAt(std::uint64_t offset, void* buffer, std::size_t count) = 0;
  // kDosOk, kDosWriteProtect (no write access), kDosDiskFull, kDosWriteFault.
  virtual int WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) = 0;
  // The image's length in bytes, as it was when opened.
  virtual std::uint64_t Size() const = 0;
  // Whether writes may succeed at all (false: a write-protected diskette).
  virtual bool Writable() const = 0;
  // Forces what was written onto the disk.
  virtual int Sync() = 0;
  // Writes `count` bytes of the host file `fd`, from its offset `from`, at
  // `offset`: the errors of WriteAt, and kDosReadFault when the host file
  // cannot be read or ends first. This one reads them into memory and
  // writes them with WriteAt; an image in a host file copies inside the
  // kernel instead.
  virtual int CopyIn(std::uint64_t offset, int fd, std::uint64_t from, std::size_t count);
};

// An image over an open descriptor of `size` bytes (a regular file or a
// block device). A copy into it from a host file goes inside the kernel
// (copy_file_range); when the kernel refuses that for a pair of files, it
// reads with pread and writes with pwrite.
std::unique_ptr<ImageIo> MakeImageIo(UniqueFd fd, std::uint64_t size, bool writable);

// An image in a regular file. `writable` asks for write access; without it
// (or when the file refuses it) the image opens read-only. Null with
// *error set (kDosNotReady, kDosFileNotFound) when the file cannot be read.
std::unique_ptr<ImageIo> OpenImageFile(const char* path, bool writable, int* error);

}  // namespace host::dos::fat
