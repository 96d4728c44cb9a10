// Shared inside the memory manager: word access, the first-fit scan, the
// per-build release checks and hooks, and the heaps' state.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/dos/memory.h"
#include "lib/memory.h"

// Heap words are read and written byte-wise: blocks lie on 2-byte bounds.
inline std::uint16_t MemReadWord(const void* at) {
  std::uint16_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}
inline void MemWriteWord(void* at, std::uint16_t word) { std::memcpy(at, &word, sizeof word); }

// First-fit allocation of n (even) bytes among the blocks tiling
// base[0, limit), merging free neighbours as it passes them. Gives the
// offset of the block's data, or -1.
std::int32_t MemScanAlloc(std::uint8_t* base, std::uint32_t limit, std::uint16_t n);

// Release checks of the guarded layer: true when the block at p and its
// guard position lie where this build's heaps keep blocks; gives the
// block size. Nothing outside the heaps is read.
bool MemNearBlockPlaced(const void* p, std::uint16_t* blockSize);
bool MemFarBlockPlaced(const void* p, std::uint16_t* blockSize);

// The refusal of a release: the hook when set, else this build's beep.
void MemNearFreeRefused(void);
void MemFarFreeRefused(void);
void MemNearAllocFailed(void);
void MemFarAllocFailed(void);

// Back to the state at process start (tests).
void MemResetHeaps(void);
void MemResetHooks(void);
void MemResetFarUsage(void);

#if !ZKLIB_DISK
// The near heap: one fixed region of the local heap.
struct NearHeapState {
  std::uint8_t* start;    // null while the heap does not exist
  std::uint16_t size;
  bool tried;             // creation was attempted (it is not repeated)
  std::uint64_t service;  // the memory service it came from
};
NearHeapState& MemNearHeap(void);

// The far heap: segments of global memory described by a table.
struct SegmentDescriptor {
  std::uint16_t selector;  // 0 = empty descriptor
  std::uint16_t segmentSize;  // 0 stands for a whole 64 KiB segment
  std::uint16_t freeBytes;
  std::uint16_t blocksInUse;
};
// Bytes in a descriptor's segment: the largest request fills 65536, which
// the 16-bit field holds as 0.
inline std::uint32_t MemSegmentBytes(const SegmentDescriptor& d) {
  return d.segmentSize != 0 ? d.segmentSize : 0x10000u;
}
enum : std::uint16_t { SEGMENT_TABLE_ENTRIES = 1024, SEGMENT_TABLE_BYTES = 8192 };
struct FarHeapState {
  SegmentDescriptor* table;  // null while the heap does not exist
  std::uint16_t tableHandle;
  std::uint16_t descriptorsInUse;
  std::int32_t rover;        // -1 unset
  // The locked address of each descriptor's segment, found by address.
  std::uint8_t* bases[SEGMENT_TABLE_ENTRIES];
  std::uint64_t service;
};
FarHeapState& MemFarHeap(void);
// The descriptor whose segment holds p (offset up to the segment size), or
// -1; gives the offset.
int MemFarSegmentOf(const void* p, std::uint16_t* offset);
void MemResetNearHeap(void);
void MemResetFarHeap(void);
#endif
