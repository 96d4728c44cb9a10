// A base for memory services that stand in front of others (allocation
// faults, tight limits in tests): every call goes to the inner service
// unless a subclass overrides it.
#pragma once

#include "host/dos/memory.h"

namespace host::dos {

// Forwards each virtual of Memory with its arguments and result unchanged, so a decorator
// overrides just the calls it wants to alter. A pure virtual added to Memory needs a forward here
// too, or this class and the decorators built on it stay abstract.
class ForwardingMemory : public Memory {
 public:
  // The inner service is borrowed, not owned: it has to outlive this object, and destroying the
  // decorator leaves it and its blocks alone.
  explicit ForwardingMemory(Memory& inner) : inner_(inner) {}

  std::uint16_t LocalCompact(std::uint16_t minFree) override { return inner_.LocalCompact(minFree); }
  void* LocalAllocFixed(std::uint16_t size) override { return inner_.LocalAllocFixed(size); }
  void LocalFree(void* block) override { inner_.LocalFree(block); }

  std::uint16_t GlobalAlloc(std::uint16_t flags, std::uint32_t size) override {
    return inner_.GlobalAlloc(flags, size);
  }
  std::uint16_t GlobalReAlloc(std::uint16_t handle, std::uint32_t size, std::uint16_t flags) override {
    return inner_.GlobalReAlloc(handle, size, flags);
  }
  void* GlobalLock(std::uint16_t handle) override { return inner_.GlobalLock(handle); }
  bool GlobalUnlock(std::uint16_t handle) override { return inner_.GlobalUnlock(handle); }
  std::uint16_t GlobalFree(std::uint16_t handle) override { return inner_.GlobalFree(handle); }
  std::uint32_t GlobalSize(std::uint16_t handle) override { return inner_.GlobalSize(handle); }
  std::uint16_t GlobalHandle(const void* address) override { return inner_.GlobalHandle(address); }

  void* RtNearAlloc(std::size_t size) override { return inner_.RtNearAlloc(size); }
  void* RtFarAlloc(std::size_t size) override { return inner_.RtFarAlloc(size); }
  void RtNearFree(void* block) override { inner_.RtNearFree(block); }
  void RtFarFree(void* block) override { inner_.RtFarFree(block); }
  std::size_t RtBlockSize(const void* block) override { return inner_.RtBlockSize(block); }

 protected:
  // The way for an override to reach the real service. Calling its own method by plain name
  // instead would recurse, which is why FaultyMemory ends in inner().GlobalAlloc.
  Memory& inner() { return inner_; }

 private:
  Memory& inner_;
};

}  // namespace host::dos
