// Opening a disk image (a regular file or a block device) for any program
// that works on it, with the one lock they all take: exclusive to write,
// shared to read. Two programs never write one image at once, and none
// reads an image while another writes it.
#pragma once

#include <cstdint>
#include <string>

#include "host/dos/calls/unique_fd.h"

namespace host::dos {

// What the caller means to do with the image.
enum class ImageAccess {
  kRead,            // read only; the lock shared
  kWrite,           // write access needed; the lock exclusive
  kCreate,          // as kWrite, a missing file created (mode 0666 less the umask)
  kWriteIfAllowed,  // write when the image allows it, read otherwise; the lock to match
};

enum class ImageOpenStatus {
  kOpened,
  kMissing,   // there is no such file
  kReadOnly,  // write access needed, and the image has none (no write bit, as root too)
  kInUse,     // another program holds the lock (or the block device exclusively)
  kFailed,    // anything else: *reason says what
};

struct OpenedImage {
  UniqueFd fd;
  std::uint64_t size = 0;
  bool writable = false;
  bool block = false;
  bool readOnlyContent = false;  // the caller's test below said so
  std::uint64_t device = 0;      // the file's identity, st_dev and st_ino
  std::uint64_t node = 0;
};

// Content that is read-only whatever the file allows (a CD image): looked
// at before the lock is taken, so such an image is locked shared.
using ReadOnlyContent = bool (*)(int fd, std::uint64_t size);

// Opens the image at `path`. A block device is opened with O_EXCL, so a
// mounted one is refused and one another program holds so is in use. An
// image without any write bit is read-only also to root, whom the open
// itself would let write. A file system without locks goes unlocked.
// Anything but kOpened leaves `out` empty and says why in `reason`, in
// words that follow the image's name.
ImageOpenStatus OpenImage(const std::string& path, ImageAccess access, OpenedImage* out, std::string* reason,
                          ReadOnlyContent readOnlyContent = nullptr);

}  // namespace host::dos
