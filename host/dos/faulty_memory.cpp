// The allocation fault of the test seam: the Nth allocation of any kind
// (local, global, reallocation, run-time heaps) is refused once.
#include "host/dos/faults.h"

namespace host::dos {
namespace {

// Wraps another Memory and makes one chosen allocation fail, passing everything else straight
// through. The allocating calls, whichever heap they serve, first ask Refuse, which advances one
// shared count; on a match they return null or handle 0 and the inner memory is never called.
// Frees, locks and size queries do not count.
class FaultyMemory final : public Memory {
 public:
  FaultyMemory(Memory& inner, const FaultPlan& plan) : inner_(inner), failAt_(plan.failAlloc) {}

  std::uint16_t LocalCompact(std::uint16_t minFree) override { return inner_.LocalCompact(minFree); }
  void* LocalAllocFixed(std::uint16_t size) override { return Refuse() ? nullptr : inner_.LocalAllocFixed(size); }
  void LocalFree(void* block) override { inner_.LocalFree(block); }

  std::uint16_t GlobalAlloc(std::uint16_t flags, std::uint32_t size) override {
    return Refuse() ? 0 : inner_.GlobalAlloc(flags, size);
  }
  // A refused reallocation leaves the old block as it was, still valid under its handle and still
  // the caller's to free. Shrinking counts as well as growing.
  std::uint16_t GlobalReAlloc(std::uint16_t handle, std::uint32_t size, std::uint16_t flags) override {
    return Refuse() ? 0 : inner_.GlobalReAlloc(handle, size, flags);
  }
  void* GlobalLock(std::uint16_t handle) override { return inner_.GlobalLock(handle); }
  bool GlobalUnlock(std::uint16_t handle) override { return inner_.GlobalUnlock(handle); }
  std::uint16_t GlobalFree(std::uint16_t handle) override { return inner_.GlobalFree(handle); }
  std::uint32_t GlobalSize(std::uint16_t handle) override { return inner_.GlobalSize(handle); }
  std::uint16_t GlobalHandle(const void* address) override { return inner_.GlobalHandle(address); }

  void* RtNearAlloc(std::size_t size) override { return Refuse() ? nullptr : inner_.RtNearAlloc(size); }
  void* RtFarAlloc(std::size_t size) override { return Refuse() ? nullptr : inner_.RtFarAlloc(size); }
  void RtNearFree(void* block) override { inner_.RtNearFree(block); }
  void RtFarFree(void* block) override { inner_.RtFarFree(block); }
  std::size_t RtBlockSize(const void* block) override { return inner_.RtBlockSize(block); }

 private:
  // Counts one allocation; true for the one the plan names.
  bool Refuse() { return ++count_ == failAt_ && failAt_ > 0; }

  // Not owned: must outlive this wrapper.
  Memory& inner_;
  int failAt_;
  // Raised before the comparison, so the first allocation is number 1. With failAt_ 2, the first
  // passes, the second is refused and the third passes, the count being 3 by then.
  int count_ = 0;
};

}  // namespace

std::unique_ptr<Memory> CreateFaultyMemory(Memory& inner, const FaultPlan& plan) {
  return std::make_unique<FaultyMemory>(inner, plan);
}

}  // namespace host::dos
