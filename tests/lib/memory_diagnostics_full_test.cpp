// Heap walks, checks and totals, on sound and on damaged heaps.
#include <vector>

#include "lib/memory.h"
#include "lib/memory_internal.h"
#include "lib/status.h"
#include "tests/lib/memory_test_fixture.h"

namespace {

using DiagnosticsTest = zktest::MemoryTest;

void SetWord(void* at, std::uint16_t word) { std::memcpy(at, &word, 2); }

TEST_F(DiagnosticsTest, HeapsThatDoNotExistYet) {
  HeapWalkEntry entry = {nullptr, 0, 0};
  EXPECT_EQ(NearHeapWalk(&entry), HEAP_WALK_EMPTY);
  EXPECT_EQ(FarHeapWalk(&entry), HEAP_WALK_EMPTY);
  EXPECT_EQ(NearHeapCheck(), HEAP_WALK_BLOCK);
  EXPECT_EQ(FarHeapCheck(), HEAP_WALK_BLOCK);
  EXPECT_EQ(NearUsedTotal(), 0);
  EXPECT_EQ(FarFreeTotal(), 0);
  EXPECT_EQ(FarUsedTotalOrBeep(), 0xFF000001u);  // only a walk to its end counts
  ASSERT_EQ(BeepCount(), 1u);
  EXPECT_EQ(LastBeep().frequency, 1000);
  EXPECT_EQ(LastBeep().duration, 3000);
}

TEST_F(DiagnosticsTest, WalksVisitEveryBlockAcrossSegments) {
  void* a = FarAlloc(100);
  FarAlloc(5000);
  FarFree(a);  // segment 0 goes; walk sees segment 1 only
  void* c = FarAlloc(20);
  struct Seen {
    int size, inUse;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  HeapWalkEntry entry = {nullptr, 0, 0};
  int code;
  while ((code = FarHeapWalk(&entry)) == HEAP_WALK_BLOCK) seen.push_back({entry.size, entry.inUse});
  EXPECT_EQ(code, HEAP_WALK_END);
  // The new segment took the empty descriptor 0, so it is walked first.
  EXPECT_EQ(seen, (std::vector<Seen>{{22, 1}, {4092 - 24, 0}, {5002, 1}}));
  EXPECT_EQ(FarUsedTotal(), 22 + 5002);
  EXPECT_EQ(FarFreeTotal(), 4092 - 24);
  EXPECT_EQ(FarUsedTotalOrBeep(), 22u + 5002u);
  EXPECT_EQ(FarHeapCheck(), HEAP_WALK_BLOCK);
  EXPECT_EQ(BeepCount(), 0u);
  (void)c;

  NearAlloc(6);
  EXPECT_EQ(NearUsedTotal(), 8);
  EXPECT_EQ(NearFreeTotal(), 19000 - 2 - 10);
}

TEST_F(DiagnosticsTest, DamagedNearHeap) {
  std::uint8_t* p = Bytes(NearAlloc(6));
  NearAlloc(6);
  SetWord(p + 8, 0x7000);  // the second header now runs past the region
  EXPECT_EQ(NearHeapCheck(), HEAP_WALK_BAD_BLOCK);
  EXPECT_EQ(NearUsedTotal(), ERR_NEAR_HEAP_DAMAGED);
  EXPECT_EQ(NearFreeTotal(), ERR_HEAP_DAMAGED);

  SetWord(p - 2, 0);  // the first block of size 0
  EXPECT_EQ(NearHeapCheck(), HEAP_WALK_BAD_START);
  SetWord(p - 2, 30000);  // or larger than the region
  EXPECT_EQ(NearHeapCheck(), HEAP_WALK_BAD_START);
}

TEST_F(DiagnosticsTest, DamagedFarHeap) {
  std::uint8_t* p = Bytes(FarAlloc(10));
  std::uint8_t* segment = p - 2;
  SetWord(segment + 4096 - 2, 0x1234);  // the end word
  EXPECT_EQ(FarHeapCheck(), HEAP_WALK_BAD_BLOCK);
  EXPECT_EQ(FarUsedTotal(), ERR_HEAP_DAMAGED);
  EXPECT_EQ(FarUsedTotalOrBeep(), 0xFF000001u);
  EXPECT_EQ(BeepCount(), 1u);
  SetWord(segment + 4096 - 2, 0);
  EXPECT_EQ(FarHeapCheck(), HEAP_WALK_BLOCK);

  SetWord(p + 12, 0x0FF1);  // the free block behind p now runs over the end word
  EXPECT_EQ(FarHeapCheck(), HEAP_WALK_BAD_BLOCK);
  void* elsewhere = FarAlloc(4000);  // is not handed out: a new segment serves
  ASSERT_NE(elsewhere, nullptr);
  EXPECT_NE(memory_.GlobalHandle(elsewhere), memory_.GlobalHandle(p));
  EXPECT_EQ(Word(segment + 4096 - 2), 0);
}

}  // namespace
