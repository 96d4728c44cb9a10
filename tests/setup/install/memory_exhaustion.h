// Test support: takes every far (or near) block the heap can give, so the
// code under test meets "out of memory", and gives them back at the end.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/memory.h"

namespace zktest {

class HeapExhausted {
 public:
  explicit HeapExhausted(bool far) : far_(far) {
    for (std::uint16_t size : {std::uint16_t{60000}, std::uint16_t{4000}, std::uint16_t{200}, std::uint16_t{2}}) {
      for (;;) {
        void* block = far_ ? FarAlloc(size) : NearAlloc(size);
        if (block == nullptr) break;
        blocks_.push_back(block);
      }
    }
  }
  ~HeapExhausted() {
    for (void* block : blocks_) far_ ? FarFree(block) : NearFree(block);
  }
  HeapExhausted(const HeapExhausted&) = delete;
  HeapExhausted& operator=(const HeapExhausted&) = delete;

 private:
  bool far_;
  std::vector<void*> blocks_;
};

}  // namespace zktest
