// The program's local heap: a fixed arena with first-fit placement.
#include <cstring>

#include "host/dos/memory/host_memory_parts.h"

namespace host::dos {
namespace {
constexpr std::uint32_t kGrain = 8;  // keeps every block suitably aligned
std::uint32_t RoundUp(std::uint32_t n) { return (n + kGrain - 1) / kGrain * kGrain; }
}  // namespace

LocalHeapArena::LocalHeapArena() : arena_(new std::uint8_t[kHeapBytes]) {
  std::memset(arena_.get(), 0, kHeapBytes);
}

std::uint16_t LocalHeapArena::LargestFree() const {
  std::uint32_t largest = 0;
  std::uint32_t cursor = 0;
  for (const auto& [offset, bytes] : blocks_) {
    if (offset - cursor > largest) largest = offset - cursor;
    cursor = offset + bytes;
  }
  if (kHeapBytes - cursor > largest) largest = kHeapBytes - cursor;
  return static_cast<std::uint16_t>(largest);
}

void* LocalHeapArena::AllocFixed(std::uint16_t size) {
  if (size == 0) return nullptr;
  const std::uint32_t need = RoundUp(size);
  std::uint32_t cursor = 0;
  for (const auto& [offset, bytes] : blocks_) {
    if (offset - cursor >= need) break;
    cursor = offset + bytes;
  }
  if (cursor + need > kHeapBytes) {
    // The gap found may be the tail; a block that does not fit is refused.
    return nullptr;
  }
  auto next = blocks_.lower_bound(cursor);
  if (next != blocks_.end() && next->first < cursor + need) return nullptr;
  blocks_.emplace(cursor, need);
  return arena_.get() + cursor;
}

void LocalHeapArena::Free(void* block) {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  const auto base = reinterpret_cast<std::uintptr_t>(arena_.get());
  if (address < base || address >= base + kHeapBytes) return;
  blocks_.erase(static_cast<std::uint32_t>(address - base));
}

}  // namespace host::dos
