// The far heap of the setup program's build: segments, descriptors, the
// rover, and allocation when global memory runs short.
#include "lib/memory.h"
#include "lib/memory_internal.h"
#include "lib/status.h"
#include "tests/lib/memory_test_fixture.h"

namespace {

using FarHeapTest = zktest::MemoryTest;

std::uint32_t SegmentSizeOf(host::dos::Memory& memory, const void* p) {
  return memory.GlobalSize(memory.GlobalHandle(p));
}

TEST_F(FarHeapTest, SegmentsAreAtLeast4096AndEven) {
  void* small = FarAlloc(100);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(SegmentSizeOf(memory_, small), 4096u);
  EXPECT_EQ(SegmentSizeOf(memory_, MemFarHeap().table), 8192u);
  void* big = FarAlloc(5000);  // 5002 in the block, 5006 in the segment
  EXPECT_EQ(SegmentSizeOf(memory_, big), 5006u);
  void* odd = FarAlloc(4999);  // 5001 + 4 made even
  EXPECT_EQ(SegmentSizeOf(memory_, odd), 5006u);
  EXPECT_EQ(MemFarHeap().descriptorsInUse, 3);
  EXPECT_EQ(MemFarHeap().table[1].freeBytes, 0);
}

TEST_F(FarHeapTest, LargestRequestFillsASixtyFourKilobyteSegment) {
  // 65529 bytes: a block of 65532 behind its header, the end word last.
  std::uint8_t* p = Bytes(FarAlloc(65529));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(SegmentSizeOf(memory_, p), 65536u);
  EXPECT_EQ(FarUsableSize(p), 65530);
  EXPECT_EQ(Word(p + 65530), GUARD_WORD);
  EXPECT_EQ(Word(p + 65532), 0);  // the segment's end word
  EXPECT_EQ(FarHeapCheck(), HEAP_WALK_BLOCK);
  EXPECT_EQ(FarUsedTotal(), 65532);
  EXPECT_EQ(FarFree(p), ERR_OK);
  EXPECT_EQ(BeepCount(), 0u);
}

TEST_F(FarHeapTest, LastReleaseReturnsTheSegmentAndItsDescriptorIsReused) {
  void* first = FarAlloc(100);
  void* second = FarAlloc(5000);
  ASSERT_NE(second, nullptr);
  const std::uint16_t selector = MemFarHeap().table[1].selector;
  ASSERT_EQ(FarFree(second), ERR_OK);
  EXPECT_EQ(memory_.GlobalHandle(second), 0);  // back with the platform
  EXPECT_EQ(memory_.GlobalSize(selector), 0u);
  EXPECT_EQ(MemFarHeap().table[1].selector, 0);
  EXPECT_EQ(FarFree(second), ERR_BAD_FAR_FREE);  // refused without touching it
  EXPECT_EQ(BeepCount(), 1u);

  void* third = FarAlloc(6000);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(MemFarHeap().descriptorsInUse, 2);
  EXPECT_EQ(MemFarHeap().table[1].selector, memory_.GlobalHandle(third));
  EXPECT_EQ(MemFarHeap().rover, 1);
  EXPECT_EQ(FarFree(first), ERR_OK);
  EXPECT_EQ(FarFree(third), ERR_OK);
}

TEST_F(FarHeapTest, RoverStaysWhereTheLastAllocationSucceeded) {
  FarAlloc(4000);            // segment 0 nearly full
  FarAlloc(3000);            // segment 1 of 4096
  EXPECT_EQ(MemFarHeap().rover, 1);
  void* p = FarAlloc(40);    // the rover's segment is tried first
  EXPECT_EQ(MemFarHeap().rover, 1);
  EXPECT_EQ(memory_.GlobalHandle(p), MemFarHeap().table[1].selector);
  void* q = FarAlloc(1500);  // segment 1 is full: scan from 0 on, then a new one
  EXPECT_EQ(MemFarHeap().rover, 2);
  EXPECT_EQ(memory_.GlobalHandle(q), MemFarHeap().table[2].selector);
  void* r = FarAlloc(60);    // the rover's segment first
  EXPECT_EQ(memory_.GlobalHandle(r), MemFarHeap().table[2].selector);
}

TEST_F(FarHeapTest, AllocUpToEndsAt256WhenNothingLargerFits) {
  // One 4096-byte segment with a 258-byte free block left, no more memory.
  ASSERT_NE(FarAlloc(3830), nullptr);
  memory_.globalLimit = 0;
  std::uint16_t size = 32768;
  void* p = FarAllocUpTo(&size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(size, 256);
  EXPECT_EQ(FarHeapBlockSize(p), 258);
  EXPECT_EQ(MemFarHeap().rover, 0);
}

int farAllocFailures = 0;
void OnFarAllocFailed() { ++farAllocFailures; }
int farFreeRefusals = 0;
void OnFarFreeRefused() { ++farFreeRefusals; }

TEST_F(FarHeapTest, FailedSegmentUnsetsTheRoverAndCallsTheHook) {
  farAllocFailures = 0;
  SetFarAllocHook(OnFarAllocFailed);
  FarAlloc(10);
  memory_.globalLimit = 4096;
  EXPECT_EQ(FarAlloc(8000), nullptr);
  EXPECT_EQ(MemFarHeap().rover, -1);
  EXPECT_EQ(farAllocFailures, 1);
  EXPECT_EQ(FarAlloc(65530), nullptr);  // beyond what a segment can hold
  EXPECT_EQ(farAllocFailures, 2);
  EXPECT_NE(FarAlloc(10), nullptr);
  EXPECT_EQ(MemFarHeap().rover, 0);

  farFreeRefusals = 0;
  SetFarFreeHook(OnFarFreeRefused);
  int local = 0;
  EXPECT_EQ(FarFree(&local), ERR_BAD_FAR_FREE);
  EXPECT_EQ(farFreeRefusals, 1);
  EXPECT_EQ(BeepCount(), 0u);
}

TEST_F(FarHeapTest, CreationNeedsTheTableAndAFirstSegment) {
  memory_.globalLimit = 4095;  // the table and every segment refused
  EXPECT_EQ(FarAlloc(10), nullptr);
  EXPECT_EQ(MemFarHeap().table, nullptr);
  memory_.globalLimit = 8192;
  EXPECT_NE(FarAlloc(10), nullptr);
}

TEST_F(FarHeapTest, AtMost1024SegmentsAtATime) {
  FarAlloc(10);
  for (int i = 1; i < 1024; ++i) ASSERT_NE(FarAlloc(5000), nullptr) << i;
  const int allocsBefore = memory_.globalAllocs;
  EXPECT_EQ(FarAlloc(5000), nullptr);
  EXPECT_EQ(memory_.globalAllocs, allocsBefore + 1);  // obtained, then given back
  EXPECT_EQ(MemFarHeap().rover, -1);
  EXPECT_NE(FarAlloc(100), nullptr);  // room left in the first segment
}

TEST_F(FarHeapTest, PointersAtTheVeryStartOfASegmentAreRefused) {
  std::uint8_t* p = Bytes(FarAlloc(10));
  EXPECT_EQ(FarFree(p - 2), ERR_BAD_FAR_FREE);  // offset 0: no header before it
  EXPECT_EQ(FarFree(p - 1), ERR_BAD_FAR_FREE);
  EXPECT_EQ(FarHeapRelease(p - 2), 0);
  EXPECT_EQ(FarHeapRelease(nullptr), 0);
  EXPECT_EQ(BeepCount(), 2u);
  EXPECT_EQ(FarFree(p), ERR_OK);
}

}  // namespace
