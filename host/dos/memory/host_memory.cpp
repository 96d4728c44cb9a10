// The host's memory service: local heap, global memory, run-time heaps.
#include "host/dos/memory/host_memory_parts.h"
#include "host/dos/memory.h"
#include "host/dos/memory/host_memory.h"

namespace host::dos {
namespace {

// The three parts share no state, so a block goes back through the family of calls that gave it.
// They own their storage by value: destroying the service frees every block, and pointers still
// held dangle.
class HostMemory final : public Memory {
 public:
  // The requested minimum is ignored because blocks are fixed and nothing can be moved together;
  // the answer is the largest gap as it stands, 19000 on an empty heap.
  std::uint16_t LocalCompact(std::uint16_t /*minFree*/) override { return local_.LargestFree(); }
  void* LocalAllocFixed(std::uint16_t size) override { return local_.AllocFixed(size); }
  void LocalFree(void* block) override { local_.Free(block); }

  std::uint16_t GlobalAlloc(std::uint16_t flags, std::uint32_t size) override { return global_.Alloc(flags, size); }
  std::uint16_t GlobalReAlloc(std::uint16_t handle, std::uint32_t size, std::uint16_t flags) override {
    return global_.ReAlloc(handle, size, flags);
  }
  void* GlobalLock(std::uint16_t handle) override { return global_.Lock(handle); }
  bool GlobalUnlock(std::uint16_t handle) override { return global_.Unlock(handle); }
  std::uint16_t GlobalFree(std::uint16_t handle) override { return global_.Free(handle); }
  std::uint32_t GlobalSize(std::uint16_t handle) override { return global_.Size(handle); }
  std::uint16_t GlobalHandle(const void* address) override { return global_.HandleOf(address); }

  void* RtNearAlloc(std::size_t size) override { return runtime_.Alloc(RuntimeHeaps::kNear, size); }
  void* RtFarAlloc(std::size_t size) override { return runtime_.Alloc(RuntimeHeaps::kFar, size); }
  // The kind has to match the allocation: a near block handed to the far release is ignored and
  // stays live.
  void RtNearFree(void* block) override { runtime_.Free(RuntimeHeaps::kNear, block); }
  void RtFarFree(void* block) override { runtime_.Free(RuntimeHeaps::kFar, block); }
  // Takes no kind, since both heaps share one address table. A request of 5 bytes reports 6, also
  // after its release.
  std::size_t RtBlockSize(const void* block) override { return runtime_.BlockSize(block); }

 private:
  LocalHeapArena local_;
  GlobalMemoryTable global_;
  RuntimeHeaps runtime_;
};

}  // namespace

std::unique_ptr<Memory> CreateHostMemory() { return std::make_unique<HostMemory>(); }

}  // namespace host::dos
