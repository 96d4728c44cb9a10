// The allocation fault of the test seam: the Nth allocation of any kind
// (local, global, reallocation, run-time heaps) is refused once.
#include "host/dos/memory/faulty_memory.h"
#include "host/dos/memory/forwarding_memory.h"

namespace host::dos {
namespace {

class FaultyMemory final : public ForwardingMemory {
 public:
  FaultyMemory(Memory& inner, const FaultPlan& plan) : ForwardingMemory(inner), failAt_(plan.failAlloc) {}

  void* LocalAllocFixed(std::uint16_t size) override { return Refuse() ? nullptr : inner().LocalAllocFixed(size); }
  std::uint16_t GlobalAlloc(std::uint16_t flags, std::uint32_t size) override {
    return Refuse() ? 0 : inner().GlobalAlloc(flags, size);
  }
  std::uint16_t GlobalReAlloc(std::uint16_t handle, std::uint32_t size, std::uint16_t flags) override {
    return Refuse() ? 0 : inner().GlobalReAlloc(handle, size, flags);
  }
  void* RtNearAlloc(std::size_t size) override { return Refuse() ? nullptr : inner().RtNearAlloc(size); }
  void* RtFarAlloc(std::size_t size) override { return Refuse() ? nullptr : inner().RtFarAlloc(size); }

 private:
  // Counts one allocation; true for the one the plan names.
  bool Refuse() { return ++count_ == failAt_ && failAt_ > 0; }

  int failAt_;
  int count_ = 0;
};

}  // namespace

std::unique_ptr<Memory> CreateFaultyMemory(Memory& inner, const FaultPlan& plan) {
  return std::make_unique<FaultyMemory>(inner, plan);
}

}  // namespace host::dos
