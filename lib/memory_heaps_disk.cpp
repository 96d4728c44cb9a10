// The diskette checker's heap layer: the run-time library's near and far
// heaps. A release checks only the guard word; the block size comes from
// the run-time heap, which knows nothing of addresses it never handed out.
#include "lib/memory_internal.h"

namespace {
host::dos::Memory& Memory() { return host::dos::SystemMemory(); }

std::uint16_t RuntimeBlockSize(const void* block) {
  if (block == nullptr) return 0;
  const std::size_t size = Memory().RtBlockSize(block);
  return size <= 0xFFFF ? static_cast<std::uint16_t>(size) : 0;
}

bool Placed(const void* p, std::uint16_t* blockSize) {
  const std::uint16_t size = RuntimeBlockSize(p);
  if (size < 2) return false;
  *blockSize = size;
  return true;
}
}  // namespace

void* NearHeapAlloc(std::uint16_t size) { return Memory().RtNearAlloc(size); }
std::uint16_t NearHeapBlockSize(const void* block) { return RuntimeBlockSize(block); }
void NearHeapRelease(void* block) {
  if (block != nullptr) Memory().RtNearFree(block);
}

void* FarHeapAlloc(std::uint16_t size) { return Memory().RtFarAlloc(size); }
std::uint16_t FarHeapBlockSize(const void* block) { return RuntimeBlockSize(block); }
int FarHeapRelease(void* block) {
  if (RuntimeBlockSize(block) == 0) return 0;
  Memory().RtFarFree(block);
  return 1;
}

bool MemNearBlockPlaced(const void* p, std::uint16_t* blockSize) { return Placed(p, blockSize); }
bool MemFarBlockPlaced(const void* p, std::uint16_t* blockSize) { return Placed(p, blockSize); }

// The run-time heaps belong to the host's memory service.
void MemResetHeaps(void) {}
