// The guarded layer: zero-filled blocks with a guard word behind the
// caller's bytes, and releases that refuse anything but a live block.
#include "lib/memory_internal.h"
#include "lib/status.h"

namespace {
// Wraps the near and far heaps so that each block is zero-filled and ends in a guard word.
// Allocation asks the heap for two extra bytes and writes the guard at the end of the block it
// got. A release checks position and guard before it touches the heap, and reports a refusal
// through the hooks. The far side also keeps a running total and a peak, counted in whole block
// sizes.
std::uint32_t farBytesInUse = 0;
std::uint32_t farPeak = 0;

// Largest requests that leave room for header, guard and segment words.
constexpr std::uint32_t kMaxFarRequest = 65529;

// The guard sits at the end of the block, not right behind the requested bytes: 5 bytes ask for 7,
// a far block of 8 results, and the guard is at offset 6.
std::uint8_t* GuardOf(void* p, std::uint16_t blockSize) { return static_cast<std::uint8_t*>(p) + blockSize - 2; }
}  // namespace

void MemResetFarUsage(void) {
  farBytesInUse = 0;
  farPeak = 0;
}

void* NearAlloc(std::uint16_t size) {
  if (size == 0) return nullptr;
  // The sum is formed in unsigned int, so 65535 gives 65537 and is refused instead of wrapping to
  // 1.
  void* p = size + 2u <= 0xFFFF ? NearHeapAlloc(static_cast<std::uint16_t>(size + 2)) : nullptr;
  if (p == nullptr) {
    MemNearAllocFailed();
    return nullptr;
  }
  std::memset(p, 0, size);
  MemWriteWord(GuardOf(p, NearHeapBlockSize(p)), GUARD_WORD);
  return p;
}

int NearFree(void* block) {
  std::uint16_t blockSize = 0;
  // Placement is tested first; blockSize is set only when it holds, and the guard's address
  // depends on it. A null block is refused here as well.
  if (!MemNearBlockPlaced(block, &blockSize) || MemReadWord(GuardOf(block, blockSize)) != GUARD_WORD) {
    MemNearFreeRefused();
    return ERR_BAD_NEAR_FREE;
  }
  MemWriteWord(GuardOf(block, blockSize), FREED_WORD);
  NearHeapRelease(block);
  return ERR_OK;
}

int NearFreeAndClear(void** block) {
  // A null pointer to the variable is a refused release, while a variable that holds null is a
  // success.
  if (block == nullptr) return NearFree(nullptr);
  if (*block == nullptr) return ERR_OK;
  const int status = NearFree(*block);
  if (status == ERR_OK) *block = nullptr;
  return status;
}

std::uint16_t NearUsableSize(const void* block) {
  const std::uint16_t size = NearHeapBlockSize(block) & 0xFFFE;
  return size >= 2 ? static_cast<std::uint16_t>(size - 2) : 0;
}

void* FarAlloc(std::uint16_t size) {
  if (size == 0) return nullptr;
  // The limit of 65529 becomes 65531 with the guard and 65532 when rounded, just what a 64 KiB
  // segment can hold.
  void* p = size <= kMaxFarRequest ? FarHeapAlloc(static_cast<std::uint16_t>(size + 2)) : nullptr;
  if (p == nullptr) {
    MemFarAllocFailed();
    return nullptr;
  }
  std::memset(p, 0, size);
  const std::uint16_t blockSize = FarHeapBlockSize(p);
  MemWriteWord(GuardOf(p, blockSize), GUARD_WORD);
  farBytesInUse += blockSize;
  if (farBytesInUse > farPeak) farPeak = farBytesInUse;
  return p;
}

int FarFree(void* block) {
  std::uint16_t blockSize = 0;
  if (!MemFarBlockPlaced(block, &blockSize) || MemReadWord(GuardOf(block, blockSize)) != GUARD_WORD) {
    MemFarFreeRefused();
    return ERR_BAD_FAR_FREE;
  }
  // This must precede FarHeapRelease, which may give the whole segment back.
  MemWriteWord(GuardOf(block, blockSize), FREED_WORD);
  farBytesInUse -= blockSize;
  FarHeapRelease(block);
  return ERR_OK;
}

int FarFreeAndClear(void** block) {
  if (block == nullptr) return FarFree(nullptr);
  if (*block == nullptr) return ERR_OK;
  const int status = FarFree(*block);
  if (status == ERR_OK) *block = nullptr;
  return status;
}

std::uint16_t FarUsableSize(const void* block) {
  const std::uint16_t size = FarHeapBlockSize(block) & 0xFFFE;
  return size >= 2 ? static_cast<std::uint16_t>(size - 2) : 0;
}

std::uint32_t FarPeakUsage(void) { return farPeak; }
std::uint32_t FarBytesInUse(void) { return farBytesInUse; }

void MemoryResetForTests(void) {
  MemResetHeaps();
  MemResetHooks();
  MemResetFarUsage();
}
