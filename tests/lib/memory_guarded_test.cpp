// The guarded layer, the same in both builds for near and far blocks.
#include <vector>

#include "lib/memory.h"
#include "lib/status.h"
#include "tests/lib/memory_test_fixture.h"

namespace {

// One row of functions per heap, so that the same tests run on near and far blocks and differ just
// in the refusal code. The parameterised tests go through this table for allocating, releasing and
// measuring; the resize, usage and copy tests after them call the near and far functions directly.
// Blocks have an even size and end in a guard word, which a release checks and replaces.
struct Heap {
  const char* name;
  void* (*alloc)(std::uint16_t);
  int (*release)(void*);
  int (*releaseAndClear)(void**);
  std::uint16_t (*usable)(const void*);
  std::uint16_t (*blockSize)(const void*);
  int refusal;
};

const Heap kHeaps[] = {
    {"near", NearAlloc, NearFree, NearFreeAndClear, NearUsableSize, NearHeapBlockSize, ERR_BAD_NEAR_FREE},
    {"far", FarAlloc, FarFree, FarFreeAndClear, FarUsableSize, FarHeapBlockSize, ERR_BAD_FAR_FREE},
};

class GuardedTest : public zktest::MemoryTest, public ::testing::WithParamInterface<Heap> {};

// Hooks are plain functions without an argument, so the count has to be a global, and a test sets
// it to zero before use.
int hookCalls = 0;
void CountHook() { ++hookCalls; }

TEST_P(GuardedTest, OddRequestGetsEvenBlockWithGuardBehindSpareByte) {
  const Heap& heap = GetParam();
  std::uint8_t* p = Bytes(heap.alloc(5));
  ASSERT_NE(p, nullptr);
  // Five bytes are rounded up to 6 and the guard word adds 2, which makes a block of 8. The usable
  // size is the rounded 6, and the guard sits at offset 6.
  EXPECT_EQ(heap.blockSize(p), 8);
  EXPECT_EQ(heap.usable(p), 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i], 0) << i;
  EXPECT_EQ(Word(p + 6), GUARD_WORD);

  std::uint8_t* q = Bytes(heap.alloc(6));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(heap.blockSize(q), 8);
  EXPECT_EQ(Word(q + 6), GUARD_WORD);  // directly behind an even request
}

TEST_P(GuardedTest, ZeroBytesGiveNullWithoutHook) {
  const Heap& heap = GetParam();
  hookCalls = 0;
  // Both hooks are set because the test runs for either heap.
  SetNearAllocHook(CountHook);
  SetFarAllocHook(CountHook);
  EXPECT_EQ(heap.alloc(0), nullptr);
  EXPECT_EQ(hookCalls, 0);
  EXPECT_EQ(BeepCount(), 0u);
}

TEST_P(GuardedTest, BlocksComeZeroFilledAfterReuse) {
  const Heap& heap = GetParam();
  std::uint8_t* p = Bytes(heap.alloc(40));
  // The block is dirtied first, so that leftovers would show if the next request got the same
  // memory back.
  std::memset(p, 0x5A, 40);
  ASSERT_EQ(heap.release(p), ERR_OK);
  std::uint8_t* q = Bytes(heap.alloc(40));
  ASSERT_NE(q, nullptr);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(q[i], 0) << i;
}

TEST_P(GuardedTest, SecondReleaseIsRefusedWithOneBeepAndChangesNothing) {
  const Heap& heap = GetParam();
  std::uint8_t* p = Bytes(heap.alloc(10));
  void* keep = heap.alloc(10);  // a neighbour, so the block stays in its heap
  ASSERT_EQ(heap.release(p), ERR_OK);
  // The release overwrites the guard with FREED_WORD, and this is how a second release can be
  // recognised while the block stays in its heap.
  EXPECT_EQ(Word(p + 10), FREED_WORD);
  const std::uint16_t header = heap.blockSize(p);
  // Twelve bytes cover the 10 requested and the word behind them, so a change to either would be
  // noticed.
  std::vector<std::uint8_t> before(p, p + 12);

  EXPECT_EQ(heap.release(p), heap.refusal);
  ASSERT_EQ(BeepCount(), 1u);
  EXPECT_EQ(LastBeep().frequency, kRefusalHz);
  EXPECT_EQ(LastBeep().duration, 100);
  EXPECT_EQ(std::vector<std::uint8_t>(p, p + 12), before);
  EXPECT_EQ(heap.blockSize(p), header);
  EXPECT_EQ(heap.release(keep), ERR_OK);
}

TEST_P(GuardedTest, OverrunBlockIsRefusedAndStaysAllocated) {
  const Heap& heap = GetParam();
  std::uint8_t* p = Bytes(heap.alloc(8));
  p[8] = 0x00;  // one byte past the request: the guard word's first byte
  // The block size is 10 here, 8 bytes and the guard; it must read the same after the refusal.
  const std::uint16_t header = heap.blockSize(p);

  EXPECT_EQ(heap.release(p), heap.refusal);
  EXPECT_EQ(BeepCount(), 1u);
  EXPECT_EQ(heap.blockSize(p), header);  // still in use
  EXPECT_EQ(p[8], 0x00);

  // The guard word is stored low byte first, so its low byte belongs at offset 8.
  p[8] = GUARD_WORD & 0xFF;  // mended, the block can go
  EXPECT_EQ(heap.release(p), ERR_OK);
  EXPECT_EQ(BeepCount(), 1u);
}

TEST_P(GuardedTest, PointersNeverHandedOutAreRefused) {
  const Heap& heap = GetParam();
  std::uint8_t* live = Bytes(heap.alloc(16));
  alignas(8) std::uint8_t local[32] = {};
  std::memcpy(local + 6, "\xAB\xCD", 2);  // even a guard-looking word
  // Null, memory outside the heaps, an even address inside a live block and an odd one: four ways
  // a pointer can be wrong.
  void* strangers[] = {nullptr, local + 2, live + 4, live + 1};
  for (void* stranger : strangers) {
    speaker_->ClearBeeps();
    EXPECT_EQ(heap.release(stranger), heap.refusal) << stranger;
    EXPECT_EQ(BeepCount(), 1u);
  }
  // The live block can still be released, so the refused pointers into its middle did not damage
  // it.
  EXPECT_EQ(heap.release(live), ERR_OK);
}

TEST_P(GuardedTest, ReleaseAndClear) {
  const Heap& heap = GetParam();
  void* none = nullptr;
  // A null pointer is accepted here, while the plain release refuses null with a beep.
  EXPECT_EQ(heap.releaseAndClear(&none), ERR_OK);
  void* p = heap.alloc(12);
  // The second variable keeps the old address, since clearing reaches just the variable that was
  // passed in.
  void* copy = p;
  EXPECT_EQ(heap.releaseAndClear(&p), ERR_OK);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(heap.releaseAndClear(&copy), heap.refusal);
  EXPECT_EQ(copy, static_cast<void*>(copy));
  EXPECT_NE(copy, nullptr);  // refused: the pointer is kept
  EXPECT_EQ(BeepCount(), 1u);
}

// The name from the table becomes the suffix of the test name, so a failure tells which heap it
// came from.
INSTANTIATE_TEST_SUITE_P(Heaps, GuardedTest, ::testing::ValuesIn(kHeaps),
                         [](const auto& info) { return std::string(info.param.name); });

using ResizeTest = zktest::MemoryTest;

TEST_F(ResizeTest, NearResizeCopiesAndAlwaysReleasesTheOldBlock) {
  std::uint8_t* old = Bytes(NearAlloc(5));
  std::memcpy(old, "abcde\x7F", 6);  // the spare byte too: usable size 6 is copied
  std::uint8_t* grown = Bytes(NearResize(old, 20));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::memcmp(grown, "abcde\x7F", 6), 0);
  // Six bytes were copied, so byte 6 is still zero: the old guard word did not come along as data.
  EXPECT_EQ(grown[6], 0);
  EXPECT_EQ(NearFree(old), ERR_BAD_NEAR_FREE);  // already released

  // When shrinking, the new size limits the copy: 3 bytes are taken although the old block holds
  // 20.
  std::uint8_t* shrunk = Bytes(NearResize(grown, 3));
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(std::memcmp(shrunk, "abc", 3), 0);

  speaker_->ClearBeeps();
  // The old block goes even when the new one cannot be had, so a caller loses the contents on
  // failure.
  EXPECT_EQ(NearResize(shrunk, 65530), nullptr);
  EXPECT_EQ(NearFree(shrunk), ERR_BAD_NEAR_FREE);  // gone with the failure
}

TEST_F(ResizeTest, FarResizeKeepLeavesTheOldBlockWhenAllocationFails) {
  std::uint8_t* old = Bytes(FarAlloc(4));
  std::memcpy(old, "wxyz", 4);
  // The size cannot be met: 65535 rounded up with its guard would be 65538, more than 16 bits
  // hold. The keeping variant leaves the old block usable, while FarResize below releases it on
  // the same failure.
  EXPECT_EQ(FarResizeKeep(old, 65535), nullptr);
  EXPECT_EQ(std::memcmp(old, "wxyz", 4), 0);
  std::uint8_t* moved = Bytes(FarResizeKeep(old, 100));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(std::memcmp(moved, "wxyz", 4), 0);
  EXPECT_EQ(FarFree(old), ERR_BAD_FAR_FREE);

  EXPECT_EQ(FarResize(moved, 65535), nullptr);
  EXPECT_EQ(FarFree(moved), ERR_BAD_FAR_FREE);
}

TEST_F(ResizeTest, AllocUpToStopsAfterSixtyFourWhenNothingFits) {
  // The test runs in both builds, so all the limits are set to zero, whichever source a heap draws
  // on.
  memory_.globalLimit = 0;
  memory_.localLimit = 0;
  memory_.runtimeLimit = 0;
  std::uint16_t size = 32768;
  EXPECT_EQ(FarAllocUpTo(&size), nullptr);
  // The size halves from 32768 down to 64 and stays at the last one tried, so failure must be read
  // from the null pointer, not from the size.
  EXPECT_EQ(size, 64);
  size = 32768;
  EXPECT_EQ(NearAllocUpTo(&size), nullptr);
  EXPECT_EQ(size, 64);
  EXPECT_EQ(FarAllocUpTo(nullptr), nullptr);
}

TEST_F(ResizeTest, NearAllocUpToHalvesToWhatTheRegionHolds) {
  std::uint16_t size = 32768;
  void* p = NearAllocUpTo(&size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(size, ZKLIB_DISK ? 32768 : 16384);  // the near region holds 19,000 bytes
}

TEST_F(ResizeTest, FarUsageCountsBlockSizes) {
  void* a = FarAlloc(100);
  void* b = FarAlloc(5001);
  // 100 bytes and a guard make 102; 5001 is rounded to 5002 and makes 5004.
  EXPECT_EQ(FarBytesInUse(), 102u + 5004u);
  EXPECT_EQ(FarFree(a), ERR_OK);
  EXPECT_EQ(FarBytesInUse(), 5004u);
  EXPECT_EQ(FarFree(a), ERR_BAD_FAR_FREE);
  // A refused release must not be subtracted a second time.
  EXPECT_EQ(FarBytesInUse(), 5004u);
  EXPECT_EQ(FarFree(b), ERR_OK);
  EXPECT_EQ(FarBytesInUse(), 0u);
  // The peak is the sum while both blocks were live, 102 + 5004, and releasing does not lower it.
  EXPECT_EQ(FarPeakUsage(), 5106u);
}

TEST_F(ResizeTest, FillAndCopyHandleOddCounts) {
  std::uint8_t* p = Bytes(FarAlloc(8));
  // Seven is odd and one less than the block, so the last byte has to stay zero.
  FarFill(p, 0xA5, 7);
  EXPECT_EQ(std::vector<std::uint8_t>(p, p + 8), (std::vector<std::uint8_t>{0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0}));
  std::uint8_t* q = Bytes(FarAlloc(8));
  FarCopy(q, "12345", 5);
  EXPECT_EQ(std::memcmp(q, "12345\0\0", 8), 0);
  // The ranges overlap: 2345 moves down by one byte and the old 5 at index 4 remains, giving
  // 23455. Copying from the end backwards would overwrite source bytes before they are read.
  FarCopy(q, q + 1, 4);  // forwards, destination below the source
  EXPECT_EQ(std::memcmp(q, "23455", 5), 0);
  EXPECT_EQ(FarFree(p), ERR_OK);
  EXPECT_EQ(FarFree(q), ERR_OK);
}

}  // namespace
