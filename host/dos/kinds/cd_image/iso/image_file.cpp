// ImageIo over a file descriptor: pread through the table of host calls, retried on EINTR
// and on short transfers; nothing past the image's end is asked for.
#include <cerrno>

#include "host/dos/calls/host_calls.h"
#include "host/dos/dos.h"
#include "host/dos/kinds/cd_image/iso/image_io.h"
#include "host/dos/calls/pread_whole.h"

namespace host::dos::iso {
namespace {

class FileImage final : public ImageIo {
 public:
  FileImage(UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}

  int ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    if (offset > size_ || count > size_ - offset) return kDosReadFault;
    return PreadWhole(Calls().pread, fd_.get(), buffer, count, offset);
  }

  std::uint64_t Size() const override { return size_; }

 private:
  UniqueFd fd_;
  std::uint64_t size_;
};

}  // namespace

std::unique_ptr<ImageIo> MakeImageIo(UniqueFd fd, std::uint64_t size) {
  return std::make_unique<FileImage>(std::move(fd), size);
}

}  // namespace host::dos::iso
