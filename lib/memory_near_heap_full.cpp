// The near heap: one fixed region of the local heap, obtained on the first
// near allocation and kept for the life of the process.
#include "lib/memory_internal.h"

namespace {
NearHeapState nearHeap;

bool InRegion(const NearHeapState& heap, const void* p) {
  // The header in front of p must lie inside the region too.
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const auto start = reinterpret_cast<std::uintptr_t>(heap.start);
  return heap.start != nullptr && at >= start + 2 && at < start + heap.size;
}

void CreateNearHeap(NearHeapState& heap) {
  heap.tried = true;
  heap.service = host::dos::MemoryServiceToken();
  host::dos::Memory& memory = host::dos::SystemMemory();
  std::int32_t size = memory.LocalCompact(0);
  void* block = nullptr;
  while (size >= 15) {
    block = memory.LocalAllocFixed(static_cast<std::uint16_t>(size));
    if (block != nullptr) break;
    size -= 16;
  }
  if (block == nullptr) return;
  heap.start = static_cast<std::uint8_t*>(block);
  heap.size = static_cast<std::uint16_t>(size & ~1);  // blocks tile an even region
  MemWriteWord(heap.start, static_cast<std::uint16_t>((heap.size - 2) | 1));
}
}  // namespace

NearHeapState& MemNearHeap(void) {
  // A heap from a memory service no longer in force is forgotten.
  if (nearHeap.tried && nearHeap.service != host::dos::MemoryServiceToken()) nearHeap = NearHeapState{};
  return nearHeap;
}

void* NearHeapAlloc(std::uint16_t size) {
  std::uint32_t n = size + (size & 1u);
  NearHeapState& heap = MemNearHeap();
  if (!heap.tried) CreateNearHeap(heap);
  if (heap.start == nullptr || n > 0xFFFE) return nullptr;
  const std::int32_t offset = MemScanAlloc(heap.start, heap.size, static_cast<std::uint16_t>(n));
  return offset < 0 ? nullptr : heap.start + offset;
}

std::uint16_t NearHeapBlockSize(const void* block) {
  const NearHeapState& heap = MemNearHeap();
  if (!InRegion(heap, block)) return 0;
  return MemReadWord(static_cast<const std::uint8_t*>(block) - 2);
}

void NearHeapRelease(void* block) {
  const NearHeapState& heap = MemNearHeap();
  if (!InRegion(heap, block)) return;
  std::uint8_t* header = static_cast<std::uint8_t*>(block) - 2;
  MemWriteWord(header, MemReadWord(header) | 1);
}

bool MemNearBlockPlaced(const void* p, std::uint16_t* blockSize) {
  const NearHeapState& heap = MemNearHeap();
  if (!InRegion(heap, p)) return false;
  const std::uint16_t size = MemReadWord(static_cast<const std::uint8_t*>(p) - 2) & 0xFFFE;
  // The guard word at p + size - 2 must lie wholly inside the region.
  const auto guard = reinterpret_cast<std::uintptr_t>(p) + size - 2;
  const auto start = reinterpret_cast<std::uintptr_t>(heap.start);
  if (guard <= start || guard + 2 > start + heap.size) return false;
  *blockSize = size;
  return true;
}

void MemResetNearHeap(void) {
  NearHeapState& heap = MemNearHeap();
  if (heap.start != nullptr) host::dos::SystemMemory().LocalFree(heap.start);
  heap = NearHeapState{};
}
