// A batch copy's watcher that lets every file through and counts the bytes.
#pragma once

#include <cstdint>

#include "host/dos/dos.h"

namespace zktest {

class CountingWatch final : public host::dos::CopyWatch {
 public:
  bool Starting(std::size_t) override { return true; }
  bool Copied(std::size_t, std::uint32_t bytes) override {
    total += bytes;
    return true;
  }
  std::uint64_t total = 0;
};

}  // namespace zktest
