// The run-time library's heaps: even block sizes, released blocks kept
// readable and reused by size.
#include <algorithm>
#include <cstring>

#include "host/dos/memory/host_memory_parts.h"

namespace host::dos {

void* RuntimeHeaps::Alloc(Kind kind, std::size_t size) {
  // The DOS heaps hand out at most one segment's worth.
  if (size == 0 || size > 0xFFF0) return nullptr;
  const std::size_t blockSize = (size + 1) & ~static_cast<std::size_t>(1);
  auto& reusable = released_[{kind, blockSize}];
  void* block = nullptr;
  if (!reusable.empty()) {
    block = reusable.front();
    reusable.erase(reusable.begin());
  } else {
    storage_.emplace_back(new std::uint8_t[blockSize]());
    block = storage_.back().get();
  }
  blocks_[reinterpret_cast<std::uintptr_t>(block)] = Block{blockSize, kind, true};
  return block;
}

void RuntimeHeaps::Free(Kind kind, void* block) {
  auto found = blocks_.find(reinterpret_cast<std::uintptr_t>(block));
  // Only a live block of this heap goes back; anything else is ignored so a
  // block can never be queued twice.
  if (found == blocks_.end() || !found->second.live || found->second.kind != kind) return;
  found->second.live = false;
  released_[{kind, found->second.size}].push_back(block);
}

std::size_t RuntimeHeaps::BlockSize(const void* block) const {
  auto found = blocks_.find(reinterpret_cast<std::uintptr_t>(block));
  return found == blocks_.end() ? 0 : found->second.size;
}

}  // namespace host::dos
