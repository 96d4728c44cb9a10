// The host's memory service: local heap, global memory, run-time heaps,
// the allocation fault and the installation of a service.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "host/dos/memory/faulty_memory.h"
#include "host/dos/memory.h"
#include "host/dos/pc/virtual_pc.h"

namespace {

using host::dos::CreateHostMemory;
using host::dos::Memory;

// LocalCompact(0) serves as the probe here: it reports the largest block that could still be had,
// 19000 on a fresh heap and 0 once one block holds it all. The full 19000 can be handed out in one
// piece, so no part of the figure is lost to bookkeeping, and a request one byte larger is refused
// even on an empty heap.
TEST(HostLocalHeap, HoldsNineteenThousandBytes) {
  auto memory = CreateHostMemory();
  EXPECT_EQ(memory->LocalCompact(0), 19000);
  EXPECT_EQ(memory->LocalAllocFixed(19001), nullptr);
  void* all = memory->LocalAllocFixed(19000);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(memory->LocalCompact(0), 0);
  EXPECT_EQ(memory->LocalAllocFixed(2), nullptr);
  memory->LocalFree(all);
  EXPECT_EQ(memory->LocalCompact(0), 19000);
}

TEST(HostLocalHeap, FirstFitAndTheLargestGap) {
  auto memory = CreateHostMemory();
  void* a = memory->LocalAllocFixed(1000);
  void* b = memory->LocalAllocFixed(3000);
  void* c = memory->LocalAllocFixed(100);
  ASSERT_TRUE(a && b && c);
  std::memset(b, 0x11, 3000);
  memory->LocalFree(b);
  // The answer is the largest single gap, not the sum of free space: 19000 - 1000 - 3000 - 104 =
  // 14896 behind c. The 3000 bytes b left do not count, since c still separates them from the
  // rest. The 100 bytes of c take up 104, the next multiple of eight, while 1000 and 3000 are
  // multiples already.
  EXPECT_EQ(memory->LocalCompact(0), 19000 - 1000 - 3000 - 104);
  EXPECT_EQ(memory->LocalAllocFixed(2000), b);  // first fit: the hole b left
  int stranger = 0;
  memory->LocalFree(&stranger);  // not from this heap: ignored
  memory->LocalFree(nullptr);
  EXPECT_EQ(memory->LocalAllocFixed(0), nullptr);
}

TEST(HostGlobalMemory, HandlesLocksSizesAndAddresses) {
  auto memory = CreateHostMemory();
  const std::uint16_t h = memory->GlobalAlloc(host::dos::kGmemMoveable | host::dos::kGmemZeroInit, 100);
  const std::uint16_t g = memory->GlobalAlloc(host::dos::kGmemMoveable, 8192);
  ASSERT_NE(h, 0);
  ASSERT_NE(g, 0);
  EXPECT_NE(h, g);
  EXPECT_EQ(memory->GlobalSize(h), 100u);
  auto* p = static_cast<std::uint8_t*>(memory->GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
  EXPECT_EQ(memory->GlobalHandle(p), h);
  // A block owns its addresses from p up to but not including p + 100. The next address is only
  // checked not to give h, because another block may begin there.
  EXPECT_EQ(memory->GlobalHandle(p + 99), h);
  EXPECT_NE(memory->GlobalHandle(p + 100), h);
  int stranger = 0;
  EXPECT_EQ(memory->GlobalHandle(&stranger), 0);
  EXPECT_TRUE(memory->GlobalUnlock(h));
  // One lock allows one successful unlock; the second finds no lock left to undo.
  EXPECT_FALSE(memory->GlobalUnlock(h));  // not locked any more

  EXPECT_EQ(memory->GlobalLock(0), nullptr);
  EXPECT_EQ(memory->GlobalAlloc(0, 0), 0);
  // GlobalFree answers 0 for success, the opposite of GlobalAlloc, where 0 means failure.
  EXPECT_EQ(memory->GlobalFree(h), 0);
  EXPECT_NE(memory->GlobalFree(h), 0);  // a stale handle is refused
  EXPECT_EQ(memory->GlobalLock(h), nullptr);
  EXPECT_EQ(memory->GlobalSize(h), 0u);
  // The old address is only looked up, not read: the block must be gone from the address search as
  // well as from the handles.
  EXPECT_EQ(memory->GlobalHandle(p), 0);
}

TEST(HostGlobalMemory, ReAllocKeepsTheContents) {
  auto memory = CreateHostMemory();
  const std::uint16_t h = memory->GlobalAlloc(host::dos::kGmemMoveable, 512);
  std::memcpy(memory->GlobalLock(h), "contents", 8);
  memory->GlobalUnlock(h);
  // Growing from 512 to 70000 bytes passes 64 KB and must keep the handle. The address is taken by
  // a new lock afterwards, not kept from the first one, and the added bytes must read as zero
  // though kGmemZeroInit is not passed.
  EXPECT_EQ(memory->GlobalReAlloc(h, 70000, host::dos::kGmemMoveable), h);
  EXPECT_EQ(memory->GlobalSize(h), 70000u);
  auto* p = static_cast<std::uint8_t*>(memory->GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "contents", 8), 0);
  EXPECT_EQ(p[69999], 0);
  EXPECT_EQ(memory->GlobalHandle(p + 69999), h);
  EXPECT_EQ(memory->GlobalReAlloc(0x7777, 10, 0), 0);
}

// A 16-bit handle has 65535 values besides 0, so 70000 allocations force numbers to be used again.
// The allocator must then step over 0 and over handles still live; a failed insert means it gave
// one out twice.
TEST(HostGlobalMemory, HandlesAreNeverZeroAndNeverShared) {
  auto memory = CreateHostMemory();
  std::set<std::uint16_t> live;
  for (int i = 0; i < 70000; ++i) {
    const std::uint16_t h = memory->GlobalAlloc(0, 16);
    ASSERT_NE(h, 0) << i;
    ASSERT_TRUE(live.insert(h).second) << i;
    // The set is sorted, so the lowest number is freed, not the oldest handle.
    if (live.size() > 100) {  // keep some alive while the numbers wrap
      memory->GlobalFree(*live.begin());
      live.erase(live.begin());
    }
  }
}

TEST(HostRuntimeHeaps, EvenSizesAndReleasedBlocksStayReadable) {
  auto memory = CreateHostMemory();
  auto* p = static_cast<std::uint8_t*>(memory->RtNearAlloc(5));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(memory->RtBlockSize(p), 6u);
  // Only the address a block starts at is known; one inside it gives 0, as a foreign one does.
  EXPECT_EQ(memory->RtBlockSize(p + 2), 0u);
  int stranger = 0;
  EXPECT_EQ(memory->RtBlockSize(&stranger), 0u);
  p[4] = 0x54;
  memory->RtNearFree(p);
  EXPECT_EQ(p[4], 0x54);  // readable, and still known by its size
  EXPECT_EQ(memory->RtBlockSize(p), 6u);
  // Were the block queued twice, both of the next RtNearAlloc(6) calls would return p.
  memory->RtNearFree(p);  // a second release does not queue it twice

  void* again = memory->RtNearAlloc(6);
  EXPECT_EQ(again, p);  // reused: same kind, same block size
  EXPECT_NE(memory->RtNearAlloc(6), p);
  EXPECT_NE(memory->RtFarAlloc(6), p);  // far blocks never take near ones
  EXPECT_EQ(memory->RtFarAlloc(0), nullptr);
}

// Without reuse the far blocks alone would come to 50000 * 64000 bytes, 3.2 GB. Two distinct
// addresses in all mean each round got back the pair released in the round before.
TEST(HostRuntimeHeaps, ReuseKeepsLongRunsBounded) {
  auto memory = CreateHostMemory();
  std::set<void*> seen;
  for (int i = 0; i < 50000; ++i) {
    void* a = memory->RtFarAlloc(64000);
    void* b = memory->RtNearAlloc(60);
    seen.insert(a);
    seen.insert(b);
    memory->RtFarFree(a);
    memory->RtNearFree(b);
  }
  EXPECT_EQ(seen.size(), 2u);
}

// One count runs across the local, global and run-time calls, so the third is refused though it is
// the first far allocation. The calls after it succeed again.
TEST(FaultyMemory, RefusesOnlyTheNthAllocationOfAnyKind) {
  auto inner = CreateHostMemory();
  host::dos::FaultPlan plan;
  plan.failAlloc = 3;
  auto memory = host::dos::CreateFaultyMemory(*inner, plan);
  EXPECT_NE(memory->LocalAllocFixed(10), nullptr);     // 1
  const std::uint16_t h = memory->GlobalAlloc(0, 10);  // 2
  EXPECT_NE(h, 0);
  EXPECT_EQ(memory->RtFarAlloc(10), nullptr);     // 3: refused
  EXPECT_NE(memory->RtNearAlloc(10), nullptr);    // 4
  EXPECT_NE(memory->GlobalReAlloc(h, 20, 0), 0);  // 5
  EXPECT_EQ(memory->GlobalSize(h), 20u);
  void* p = memory->GlobalLock(h);
  EXPECT_EQ(memory->GlobalHandle(p), h);  // everything else passes through
  EXPECT_EQ(memory->GlobalFree(h), 0);

  // Zero turns the fault off: ten allocations pass, the third among them.
  plan.failAlloc = 0;
  auto never = host::dos::CreateFaultyMemory(*inner, plan);
  for (int i = 0; i < 10; ++i) EXPECT_NE(never->RtNearAlloc(4), nullptr);
}

// The token is 0 with no scope installed, is set by the outermost scope and stays the same under
// nested ones. Installing the same object again later gives another token, so it stands for the
// installation, not for the object.
TEST(MemoryService, ScopesInstallAndTheBottomOneNamesTheService) {
  Memory& fallback = host::dos::SystemMemory();
  EXPECT_EQ(host::dos::MemoryServiceToken(), 0u);
  auto first = CreateHostMemory();
  auto second = CreateHostMemory();
  std::uint64_t token = 0;
  {
    host::dos::ScopedMemory outer(*first);
    EXPECT_EQ(&host::dos::SystemMemory(), first.get());
    token = host::dos::MemoryServiceToken();
    EXPECT_NE(token, 0u);
    {
      host::dos::ScopedMemory inner(*second);
      EXPECT_EQ(&host::dos::SystemMemory(), second.get());
      EXPECT_EQ(host::dos::MemoryServiceToken(), token);  // a seam over the same service
    }
    EXPECT_EQ(&host::dos::SystemMemory(), first.get());
  }
  EXPECT_EQ(&host::dos::SystemMemory(), &fallback);
  host::dos::ScopedMemory later(*first);
  EXPECT_NE(host::dos::MemoryServiceToken(), token);  // a new installation, a new name
}

}  // namespace
