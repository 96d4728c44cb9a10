// Guarded near and far memory blocks and the heaps beneath them.
//
// Near blocks are small records and strings from the near heap (one fixed
// region of the local heap); far blocks are buffers from the far heap (a
// table of up to 1024 global-memory segments). Every guarded block is
// zero-filled and carries GUARD_WORD behind the caller's bytes; a release
// that is not of a live block is refused and sounds the speaker.
//
// The diskette checker's build (ZKLIB_DISK) puts the guarded layer on the
// run-time library's heaps and has no failure hooks.
#pragma once

#include <cstdint>

enum : std::uint16_t {
  GUARD_WORD = 0xCDAB,
  FREED_WORD = 0x3254,
};

typedef void (*MemoryHook)(void);

// Guarded layer.
void* NearAlloc(std::uint16_t size);
int NearFree(void* block);
int NearFreeAndClear(void** block);
std::uint16_t NearUsableSize(const void* block);
void* NearResize(void* block, std::uint16_t size);
void* NearAllocUpTo(std::uint16_t* size);

void* FarAlloc(std::uint16_t size);
int FarFree(void* block);
int FarFreeAndClear(void** block);
std::uint16_t FarUsableSize(const void* block);
void* FarResize(void* block, std::uint16_t size);
void* FarResizeKeep(void* block, std::uint16_t size);
void* FarAllocUpTo(std::uint16_t* size);
std::uint32_t FarPeakUsage(void);
std::uint32_t FarBytesInUse(void);

void FarFill(void* destination, std::uint8_t value, std::uint16_t count);
void FarCopy(void* destination, const void* source, std::uint16_t count);

MemoryHook SetNearAllocHook(MemoryHook hook);
MemoryHook SetNearFreeHook(MemoryHook hook);
MemoryHook SetFarAllocHook(MemoryHook hook);
MemoryHook SetFarFreeHook(MemoryHook hook);

// The warning beep: frequency in Hz, duration in units of one millisecond.
void Beep(std::uint16_t frequency, std::uint16_t duration);

// Heap layer (in the diskette checker's build, the run-time heaps).
void* NearHeapAlloc(std::uint16_t size);
std::uint16_t NearHeapBlockSize(const void* block);
void NearHeapRelease(void* block);
void* FarHeapAlloc(std::uint16_t size);
std::uint16_t FarHeapBlockSize(const void* block);
int FarHeapRelease(void* block);

// Diagnostics over the library's own heaps (setup program's build only:
// the diskette checker's heaps are the run-time library's).
struct HeapWalkEntry {
  void* pointer;        // the block's data; null to start a walk
  std::uint16_t size;
  std::uint16_t inUse;  // 1 in use, 0 free
};

enum : int {
  HEAP_WALK_EMPTY = -1,
  HEAP_WALK_BLOCK = -2,
  HEAP_WALK_BAD_START = -3,
  HEAP_WALK_BAD_BLOCK = -4,
  HEAP_WALK_END = -5,
};

int NearHeapWalk(HeapWalkEntry* entry);
int FarHeapWalk(HeapWalkEntry* entry);
int NearHeapCheck(void);
int FarHeapCheck(void);
std::int32_t NearFreeTotal(void);
std::int32_t NearUsedTotal(void);
std::int32_t FarFreeTotal(void);
std::int32_t FarUsedTotal(void);
std::uint32_t FarUsedTotalOrBeep(void);

// Test support: forget both heaps and every counter and hook, as at process
// start. Blocks handed out before are no longer valid.
void MemoryResetForTests(void);
