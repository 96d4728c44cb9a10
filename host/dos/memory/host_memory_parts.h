// The pieces the host's memory service is made of: the program's local
// heap, global memory with 16-bit handles and the run-time library's heaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace host::dos {

// A local heap of a fixed number of bytes (the program's data segment
// declares 19,000). Blocks are placed first-fit on 8-byte boundaries; the
// bookkeeping lives outside the arena, so an empty heap gives all of it.
class LocalHeapArena {
 public:
  static constexpr std::uint32_t kHeapBytes = 19000;

  LocalHeapArena();
  std::uint16_t LargestFree() const;
  void* AllocFixed(std::uint16_t size);
  void Free(void* block);

 private:
  std::unique_ptr<std::uint8_t[]> arena_;
  std::map<std::uint32_t, std::uint32_t> blocks_;  // offset -> bytes taken
};

// Global memory: blocks named by 16-bit handles (never 0), each with its
// lock count; a handle is found again from any address inside its block.
class GlobalMemoryTable {
 public:
  // Windows 3.x in enhanced mode gives no single block above 16 MiB; the
  // total cap keeps a runaway caller from taking the machine.
  static constexpr std::uint32_t kMaxBlockBytes = 16u << 20;
  static constexpr std::uint64_t kMaxTotalBytes = 256ull << 20;

  std::uint16_t Alloc(std::uint16_t flags, std::uint32_t size);
  std::uint16_t ReAlloc(std::uint16_t handle, std::uint32_t size, std::uint16_t flags);
  void* Lock(std::uint16_t handle);
  bool Unlock(std::uint16_t handle);
  std::uint16_t Free(std::uint16_t handle);
  std::uint32_t Size(std::uint16_t handle) const;
  std::uint16_t HandleOf(const void* address) const;

 private:
  struct Block {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::uint32_t size = 0;
    std::uint32_t locks = 0;
  };
  std::uint16_t NextFreeHandle();
  std::unordered_map<std::uint16_t, Block> blocks_;
  std::map<std::uintptr_t, std::uint16_t> byAddress_;  // block start -> handle
  std::uint16_t lastHandle_ = 0;
  std::uint64_t totalBytes_ = 0;
};

// The run-time library's near and far heaps. Block sizes are the request
// rounded up to even. A released block is never given back to the system
// while this object lives: it stays readable (so a second release can be
// seen by the guard word) and is reused for a later request of the same
// block size, which keeps a long run's memory bounded by its peak.
class RuntimeHeaps {
 public:
  enum Kind : std::uint8_t { kNear = 0, kFar = 1 };

  void* Alloc(Kind kind, std::size_t size);
  void Free(Kind kind, void* block);
  std::size_t BlockSize(const void* block) const;

 private:
  struct Block {
    std::size_t size;
    Kind kind;
    bool live;
  };
  std::vector<std::unique_ptr<std::uint8_t[]>> storage_;
  std::unordered_map<std::uintptr_t, Block> blocks_;
  // Released blocks by kind and block size, reused oldest first.
  std::map<std::pair<int, std::size_t>, std::vector<void*>> released_;
};

}  // namespace host::dos
