// The volume's window on its image: every read and write of the engine goes
// through here, offsets counted from the volume's start, and nothing outside
// the volume (or past the image's end) is ever reached.
#pragma once

#include <cstdint>

#include "host/dos/dos.h"
#include "host/dos/kinds/fat_image/fat/image_io.h"

namespace host::dos::fat {

class RegionIo {
 public:
  RegionIo(ImageIo& io, std::uint64_t base, std::uint64_t length) : io_(io), base_(base), length_(length) {}

  int ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    if (!Inside(offset, count)) return kDosReadFault;
    return io_.ReadAt(base_ + offset, buffer, count);
  }
  int WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) {
    if (!Inside(offset, count)) return kDosWriteFault;
    return io_.WriteAt(base_ + offset, buffer, count);
  }
  // `count` bytes of the host file `fd` from its offset `from`.
  int CopyIn(std::uint64_t offset, int fd, std::uint64_t from, std::size_t count) {
    if (!Inside(offset, count)) return kDosWriteFault;
    return io_.CopyIn(base_ + offset, fd, from, count);
  }
  int Sync() { return io_.Sync(); }
  bool Writable() const { return io_.Writable(); }

  // A write of metadata whose previous bytes the caller holds: when it
  // fails (part of it may have reached the image) those bytes go back, so
  // the structure is as it was. The write's error either way.
  int Rewrite(std::uint64_t offset, const void* bytes, const void* previous, std::size_t count) {
    int error = WriteAt(offset, bytes, count);
    if (error != kDosOk) Restore(offset, previous, count);
    return error;
  }
  // Puts bytes back after a failed write; when that fails too, the image
  // holds a torn structure and the volume writes nothing more.
  void Restore(std::uint64_t offset, const void* previous, std::size_t count) {
    if (WriteAt(offset, previous, count) != kDosOk) torn_ = true;
  }
  bool Torn() const { return torn_; }

 private:
  bool Inside(std::uint64_t offset, std::size_t count) const {
    return offset <= length_ && count <= length_ - offset && base_ + offset + count <= io_.Size();
  }

  ImageIo& io_;
  std::uint64_t base_;
  std::uint64_t length_;
  bool torn_ = false;
};

}  // namespace host::dos::fat
