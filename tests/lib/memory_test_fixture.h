// A fresh memory service and a recording speaker for each memory test,
// with the library's heaps forgotten before and after. The service can be
// told to refuse allocations, as a machine short of memory would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "host/dos/memory/forwarding_memory.h"
#include "host/dos/memory.h"
#include "host/dos/speaker.h"
#include "host/dos/pc/virtual_pc.h"
#include "lib/memory.h"

namespace zktest {

class ShortMemory final : public host::dos::ForwardingMemory {
 public:
  explicit ShortMemory(host::dos::Memory& inner) : ForwardingMemory(inner) {}

  // Requests above these sizes are refused (0 refuses every request).
  std::uint32_t globalLimit = 0xFFFFFFFF;
  std::uint16_t localLimit = 0xFFFF;
  std::size_t runtimeLimit = static_cast<std::size_t>(-1);
  int globalAllocs = 0;

  void* LocalAllocFixed(std::uint16_t size) override {
    return size > localLimit ? nullptr : inner().LocalAllocFixed(size);
  }
  std::uint16_t GlobalAlloc(std::uint16_t flags, std::uint32_t size) override {
    if (size > globalLimit) return 0;
    ++globalAllocs;
    return inner().GlobalAlloc(flags, size);
  }
  std::uint16_t GlobalReAlloc(std::uint16_t handle, std::uint32_t size, std::uint16_t flags) override {
    return size > globalLimit ? 0 : inner().GlobalReAlloc(handle, size, flags);
  }
  void* RtNearAlloc(std::size_t size) override { return size > runtimeLimit ? nullptr : inner().RtNearAlloc(size); }
  void* RtFarAlloc(std::size_t size) override { return size > runtimeLimit ? nullptr : inner().RtFarAlloc(size); }
};

class MemoryTest : public ::testing::Test {
 protected:
  MemoryTest()
      : host_(host::dos::CreateHostMemory()),
        memory_(*host_),
        speaker_(host::dos::CreateHostSpeaker()),
        memoryScope_(memory_),
        speakerScope_(*speaker_) {
    MemoryResetForTests();
  }
  ~MemoryTest() override { MemoryResetForTests(); }

  std::size_t BeepCount() const { return speaker_->Beeps().size(); }
  const host::dos::BeepRecord& LastBeep() const { return speaker_->Beeps().back(); }

  static std::uint16_t Word(const void* at) {
    std::uint16_t word;
    std::memcpy(&word, at, 2);
    return word;
  }
  static std::uint8_t* Bytes(void* p) { return static_cast<std::uint8_t*>(p); }

  // The beep a refused release sounds in this build.
  static constexpr std::uint16_t kRefusalHz = ZKLIB_DISK ? 200 : 2000;

  std::unique_ptr<host::dos::Memory> host_;
  ShortMemory memory_;
  std::unique_ptr<host::dos::Speaker> speaker_;
  host::dos::ScopedMemory memoryScope_;
  host::dos::ScopedSpeaker speakerScope_;
};

}  // namespace zktest
