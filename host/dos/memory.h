// The memory services the support library's heaps stand on: the Windows
// KERNEL's local heap and global memory (setup program's build) and the
// DOS run-time library's heaps (diskette checker's build).
#pragma once

#include <cstddef>
#include <cstdint>

namespace host::dos {

// GlobalAlloc flags the library passes.
enum GlobalFlags : std::uint16_t {
  kGmemFixed = 0x0000,
  kGmemMoveable = 0x0002,
  kGmemZeroInit = 0x0040,
};

class Memory {
 public:
  virtual ~Memory() = default;

  // Local heap of the program's data segment (19,000 bytes, as the
  // original declared it). LocalCompact(0) gives the largest free block;
  // LocalAllocFixed gives a fixed, locked block or null.
  virtual std::uint16_t LocalCompact(std::uint16_t minFree) = 0;
  virtual void* LocalAllocFixed(std::uint16_t size) = 0;
  virtual void LocalFree(void* block) = 0;

  // Global memory. A handle doubles as the segment's selector; 0 is never
  // a handle. Lock gives the segment's address, null for a bad handle.
  virtual std::uint16_t GlobalAlloc(std::uint16_t flags, std::uint32_t size) = 0;
  virtual std::uint16_t GlobalReAlloc(std::uint16_t handle, std::uint32_t size, std::uint16_t flags) = 0;
  virtual void* GlobalLock(std::uint16_t handle) = 0;
  virtual bool GlobalUnlock(std::uint16_t handle) = 0;
  virtual std::uint16_t GlobalFree(std::uint16_t handle) = 0;  // 0 on success
  virtual std::uint32_t GlobalSize(std::uint16_t handle) = 0;
  // The handle of the segment that holds an address, 0 when none does.
  virtual std::uint16_t GlobalHandle(const void* address) = 0;

  // Run-time library heaps (malloc / _fmalloc and friends). Block sizes are
  // the request rounded up to even; a released block stays readable, so a
  // second release can be seen and refused by the caller.
  virtual void* RtNearAlloc(std::size_t size) = 0;
  virtual void* RtFarAlloc(std::size_t size) = 0;
  virtual void RtNearFree(void* block) = 0;
  virtual void RtFarFree(void* block) = 0;
  // The block size of a run-time block (_msize), 0 for an address the heap
  // never handed out.
  virtual std::size_t RtBlockSize(const void* block) = 0;
};

Memory& SystemMemory();

// Names the service the program stands on: the first installation still
// in force (0 when nothing is installed). Services installed over it (a
// fault seam, say) do not change it. State obtained from memory services
// is valid only while this value stays the same.
std::uint64_t MemoryServiceToken();

class ScopedMemory {
 public:
  explicit ScopedMemory(Memory& memory);
  ~ScopedMemory();
  ScopedMemory(const ScopedMemory&) = delete;
  ScopedMemory& operator=(const ScopedMemory&) = delete;

 private:
  Memory* previous_;
};

}  // namespace host::dos
