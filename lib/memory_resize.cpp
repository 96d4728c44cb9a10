// Resizing blocks and taking the largest block to be had.
#include <algorithm>

#include "lib/memory_internal.h"

namespace {
// Resizes by allocating a new block, copying the smaller of the old usable size and the new size,
// and freeing the old block, so both exist at once.
void CopyInto(void* to, const void* from, std::uint16_t fromUsable, std::uint16_t size) {
  std::memcpy(to, from, std::min(fromUsable, size));
}
}  // namespace

void* NearResize(void* block, std::uint16_t size) {
  void* fresh = NearAlloc(size);
  // No old block: nothing to copy or give back.
  if (block == nullptr) return fresh;
  if (fresh != nullptr) CopyInto(fresh, block, NearUsableSize(block), size);
  // The old block goes even when the allocation failed, so its contents are lost then; size 0 acts
  // as a plain release.
  NearFree(block);
  return fresh;
}

void* FarResize(void* block, std::uint16_t size) {
  void* fresh = FarAlloc(size);
  if (block == nullptr) return fresh;
  if (fresh != nullptr) CopyInto(fresh, block, FarUsableSize(block), size);
  FarFree(block);
  return fresh;
}

void* FarResizeKeep(void* block, std::uint16_t size) {
  void* fresh = FarAlloc(size);
  // On failure the old block stays valid and still belongs to the caller.
  if (fresh == nullptr || block == nullptr) return fresh;
  CopyInto(fresh, block, FarUsableSize(block), size);
  FarFree(block);
  return fresh;
}

void* NearAllocUpTo(std::uint16_t* size) {
  if (size == nullptr) return nullptr;
  for (;;) {
    if (void* p = NearAlloc(*size)) return p;
    // A request of 1000 is tried as 1000, 500, 250 and 125 before giving up. Each failed try
    // reports through MemNearAllocFailed, and size keeps the last value tried.
    if (*size < 128) return nullptr;
    *size = static_cast<std::uint16_t>(*size / 2);
  }
}

void* FarAllocUpTo(std::uint16_t* size) {
  if (size == nullptr) return nullptr;
  for (;;) {
    if (void* p = FarAlloc(*size)) return p;
    if (*size < 128) return nullptr;
    *size = static_cast<std::uint16_t>(*size / 2);
  }
}
