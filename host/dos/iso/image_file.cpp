// ImageIo over a file descriptor: pread (the caller's), retried on EINTR
// and on short transfers; nothing past the image's end is asked for.
#include <cerrno>

#include "host/dos/dos.h"
#include "host/dos/iso/image_io.h"

namespace host::dos::iso {
namespace {

class FileImage final : public ImageIo {
 public:
  FileImage(UniqueFd fd, std::uint64_t size, PreadCall pread) : fd_(std::move(fd)), size_(size), pread_(pread) {}

  int ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    if (offset > size_ || count > size_ - offset) return kDosReadFault;
    auto* at = static_cast<unsigned char*>(buffer);
    while (count > 0) {
      ssize_t got = pread_(fd_.get(), at, count, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return kDosReadFault;
      at += got;
      offset += static_cast<std::uint64_t>(got);
      count -= static_cast<std::size_t>(got);
    }
    return kDosOk;
  }

  std::uint64_t Size() const override { return size_; }

 private:
  UniqueFd fd_;
  std::uint64_t size_;
  PreadCall pread_;
};

}  // namespace

std::unique_ptr<ImageIo> MakeImageIo(UniqueFd fd, std::uint64_t size, PreadCall pread) {
  return std::make_unique<FileImage>(std::move(fd), size, pread);
}

}  // namespace host::dos::iso
