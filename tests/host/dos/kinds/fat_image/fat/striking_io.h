// An image whose writes go wrong from a chosen one on, numbered from 1 as
// the volume makes them: the seam the FAT engine's fault and kill tests
// put between a volume and its image.
#pragma once

#include <cstdint>
#include <memory>

#include "host/dos/dos.h"
#include "host/dos/kinds/fat_image/fat/image_io.h"

namespace fattest {

// How the write numbered `at` goes wrong.
enum class Strike {
  kFail,      // refused, nothing written (an I/O error)
  kShort,     // half of it written, then the disk is full
  kKill,      // the program dies there: no write from it on reaches the image
  kTornStays  // short, and every write after it fails: nothing can be put back
};

inline const char* Name(Strike strike) {
  switch (strike) {
    case Strike::kFail: return "fail";
    case Strike::kShort: return "short";
    case Strike::kKill: return "kill";
    case Strike::kTornStays: return "torn";
  }
  return "?";
}

// `at` 0: no write goes wrong (the count alone is kept).
class StrikingIo final : public host::dos::fat::ImageIo {
 public:
  StrikingIo(std::unique_ptr<host::dos::fat::ImageIo> inner, int at, Strike strike)
      : inner_(std::move(inner)), at_(at), strike_(strike) {}
  int ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
    return inner_->ReadAt(offset, buffer, count);
  }
  int WriteAt(std::uint64_t offset, const void* buffer, std::size_t count) override {
    const int n = ++writes;
    if (at_ == 0 || n < at_) return inner_->WriteAt(offset, buffer, count);
    if (n > at_)
      return strike_ == Strike::kKill || strike_ == Strike::kTornStays ? host::dos::kDosWriteFault
                                                                       : inner_->WriteAt(offset, buffer, count);
    if (strike_ == Strike::kShort || strike_ == Strike::kTornStays) {
      inner_->WriteAt(offset, buffer, count / 2);
      return host::dos::kDosDiskFull;
    }
    return host::dos::kDosWriteFault;
  }
  std::uint64_t Size() const override { return inner_->Size(); }
  bool Writable() const override { return true; }
  int Sync() override { return inner_->Sync(); }
  int writes = 0;

 private:
  std::unique_ptr<host::dos::fat::ImageIo> inner_;
  int at_;
  Strike strike_;
};

}  // namespace fattest
