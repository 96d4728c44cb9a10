// ImageIo over a file descriptor: pread (the caller's), retried on EINTR
// and on short transfers; nothing past the image's end is asked for.
#include <cerrno>

#include "host/dos/dos.h"
#include "host/dos/iso/image_io.h"
#include "host/dos/pread_whole.h"

namespace host::dos::iso {
namespace {

class FileImage final : public ImageIo {
 public:
  FileImage(UniqueFd fd, std::uint64_t size, PreadCall pread) : fd_(std::move(fd)), size_(size), pread_(pread) {}

  int ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    if (offset > size_ || count > size_ - offset) return kDosReadFault;
    return PreadWhole(pread_, fd_.get(), buffer, count, offset);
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
