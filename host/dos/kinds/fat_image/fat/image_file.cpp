// ImageIo over a file descriptor: pread/pwrite through the table of host
// calls, retried on EINTR and on short transfers; bytes from a host file by
// copy_file_range.
#include <algorithm>
#include <cerrno>
#include <vector>
#include "host/dos/calls/host_calls.h"
#include "host/dos/dos.h"
#include "host/dos/kinds/fat_image/fat/image_io.h"
#include "host/dos/calls/pread_whole.h"
#include "host/dos/calls/unique_fd.h"

namespace host::dos::fat {
namespace {

// A copy from a host file through memory: read a piece, write it.
int CopyThroughMemory(ImageIo& image, std::uint64_t offset, int fd, std::uint64_t from, std::size_t count) {
  constexpr std::size_t kPiece = std::size_t{256} << 10;
  std::vector<unsigned char> buffer(std::min(count, kPiece));
  while (count > 0) {
    ssize_t got = Calls().pread(fd, buffer.data(), std::min(count, buffer.size()), static_cast<off_t>(from));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return kDosReadFault;
    if (int error = image.WriteAt(offset, buffer.data(), static_cast<std::size_t>(got))) return error;
    offset += static_cast<std::uint64_t>(got);
    from += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return kDosOk;
}

class FileImage final : public ImageIo {
 public:
  FileImage(UniqueFd fd, std::uint64_t size, bool writable)
      : fd_(std::move(fd)), size_(size), writable_(writable) {}

  int ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    return PreadWhole(Calls().pread, fd_.get(), buffer, count, offset);
  }

  int WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) override {
    if (!writable_) return kDosWriteProtect;
    const auto* at = static_cast<const unsigned char*>(buffer);
    while (count > 0) {
      ssize_t put = Calls().pwrite(fd_.get(), at, count, static_cast<off_t>(offset));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0 && errno == ENOSPC) return kDosDiskFull;
      if (put < 0 && (errno == EROFS || errno == EBADF || errno == EACCES)) return kDosWriteProtect;
      if (put <= 0) return kDosWriteFault;
      at += put;
      offset += static_cast<std::uint64_t>(put);
      count -= static_cast<std::size_t>(put);
    }
    return kDosOk;
  }

  std::uint64_t Size() const override { return size_; }
  bool Writable() const override { return writable_; }

  int Sync() override {
    if (!writable_) return kDosOk;
    return Calls().fsync(fd_.get()) == 0 ? kDosOk : kDosWriteFault;
  }

  // Inside the kernel, no trip of the bytes through this process. A kernel
  // or pair of file systems that refuses the call (EXDEV, EINVAL, ENOSYS,
  // EOPNOTSUPP) is not asked again: the rest goes through memory.
  int CopyIn(std::uint64_t offset, int fd, std::uint64_t from, std::size_t count) override {
    if (!writable_) return kDosWriteProtect;
    while (count > 0 && !copyRefused_) {
      off_t in = static_cast<off_t>(from);
      off_t out = static_cast<off_t>(offset);
      ssize_t moved = Calls().copy_file_range(fd, &in, fd_.get(), &out, count, 0);
      if (moved < 0 && errno == EINTR) continue;
      if (moved < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        copyRefused_ = true;
        break;
      }
      if (moved < 0 && errno == ENOSPC) return kDosDiskFull;
      if (moved < 0) return kDosWriteFault;
      if (moved == 0) return kDosReadFault;  // the host file ended first
      offset += static_cast<std::uint64_t>(moved);
      from += static_cast<std::uint64_t>(moved);
      count -= static_cast<std::size_t>(moved);
    }
    return CopyThroughMemory(*this, offset, fd, from, count);
  }

 private:
  UniqueFd fd_;
  std::uint64_t size_;
  bool writable_;
  bool copyRefused_ = false;
};

}  // namespace

int ImageIo::CopyIn(std::uint64_t offset, int fd, std::uint64_t from, std::size_t count) {
  return CopyThroughMemory(*this, offset, fd, from, count);
}

std::unique_ptr<ImageIo> MakeImageIo(UniqueFd fd, std::uint64_t size, bool writable) {
  return std::make_unique<FileImage>(std::move(fd), size, writable);
}

std::unique_ptr<ImageIo> OpenImageFile(const char* path, bool writable, int* error) {
  UniqueFd fd;
  bool canWrite = false;
  if (writable) {
    fd.Reset(Calls().openat(AT_FDCWD, path, O_RDWR | O_CLOEXEC, 0));
    canWrite = fd.valid();
  }
  if (!fd.valid()) fd.Reset(Calls().openat(AT_FDCWD, path, O_RDONLY | O_CLOEXEC, 0));
  if (!fd.valid()) {
    *error = errno == ENOENT ? kDosFileNotFound : kDosNotReady;
    return nullptr;
  }
  struct stat info {};
  if (Calls().fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    *error = kDosNotReady;
    return nullptr;
  }
  // A file without any write bit is a write-protected diskette, even to a
  // user (root) whom the open above let write all the same.
  if (canWrite && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) canWrite = false;
  *error = kDosOk;
  return MakeImageIo(std::move(fd), static_cast<std::uint64_t>(info.st_size), canWrite);
}

}  // namespace host::dos::fat
