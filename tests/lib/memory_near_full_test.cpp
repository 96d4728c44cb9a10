// The near heap of the setup program's build: its region, first fit, the
// split and merge rules, and the hooks.
#include <utility>
#include <vector>

#include "lib/memory.h"
#include "lib/status.h"
#include "tests/lib/memory_test_fixture.h"

namespace {

using NearHeapTest = zktest::MemoryTest;
using Block = std::pair<int, int>;  // size, in use

// Checks how the near heap lays out its blocks by allocating and releasing, then reading the
// result back as a list of sizes and use flags. Walk turns the heap's own walk into that list, so
// a test can compare the whole region in one step. A block costs its size plus a two-byte header,
// and the expected numbers follow from that. The later tests go through NearAlloc and NearFree
// instead, where failures reach a hook or the beep.
std::vector<Block> Walk() {
  std::vector<Block> blocks;
  // The zeroed entry starts the walk, and passing the same entry again moves it on. Any result but
  // HEAP_WALK_BLOCK ends the loop, so a heap without a region gives an empty list.
  HeapWalkEntry entry = {nullptr, 0, 0};
  while (NearHeapWalk(&entry) == HEAP_WALK_BLOCK) blocks.emplace_back(entry.size, entry.inUse);
  return blocks;
}

TEST_F(NearHeapTest, RegionIsTheWholeLocalHeap) {
  ASSERT_NE(NearHeapAlloc(8), nullptr);
  // The 8-byte block takes 10 bytes of the 19000 with its header, and the free rest spends 2 on
  // its own: 18988 remain.
  EXPECT_EQ(Walk(), (std::vector<Block>{{8, 1}, {19000 - 2 - 10, 0}}));
}

TEST_F(NearHeapTest, RegionShrinksBySixteenUntilTheLocalHeapGivesIt) {
  // 19000 is above this limit and refused, while 19000 - 16 = 18984 is below it and granted.
  memory_.localLimit = 18990;
  ASSERT_NE(NearHeapAlloc(2), nullptr);
  EXPECT_EQ(Walk(), (std::vector<Block>{{2, 1}, {18984 - 2 - 4, 0}}));
}

TEST_F(NearHeapTest, NoRegionMeansEveryAllocationFails) {
  memory_.localLimit = 0;
  EXPECT_EQ(NearAlloc(4), nullptr);
  // The limit is lifted after the first failure, so the next null can come only from the
  // remembered failure.
  memory_.localLimit = 0xFFFF;
  EXPECT_EQ(NearAlloc(4), nullptr);  // creation is not tried again
  HeapWalkEntry entry = {nullptr, 0, 0};
  EXPECT_EQ(NearHeapWalk(&entry), HEAP_WALK_EMPTY);
}

TEST_F(NearHeapTest, FreeBlockIsSplitOnlyWhenTwoBytesRemain) {
  struct Case {
    int freed;
    std::vector<Block> after;
  };
  // The request is 8 bytes each time. From 10 freed bytes the 2 left over hold just a header,
  // hence size 0; from 12 the 4 left over make a header and 2 bytes.
  const Case cases[] = {
      {8, {{8, 1}, {2, 1}}},           // taken whole
      {10, {{8, 1}, {0, 0}, {2, 1}}},  // leaves a free block of size 0
      {12, {{8, 1}, {2, 0}, {2, 1}}},
  };
  for (const Case& c : cases) {
    MemoryResetForTests();
    void* a = NearHeapAlloc(static_cast<std::uint16_t>(c.freed));
    // This block in use keeps the freed one from merging with the rest of the region, which would
    // hide the split.
    void* barrier = NearHeapAlloc(2);
    NearHeapRelease(a);
    EXPECT_EQ(NearHeapAlloc(8), a) << c.freed;
    std::vector<Block> blocks = Walk();
    blocks.pop_back();  // the rest of the region
    EXPECT_EQ(blocks, c.after) << c.freed;
    (void)barrier;
  }
}

TEST_F(NearHeapTest, FreeNeighboursMergeOnlyWhileAnAllocationScans) {
  void* a = NearHeapAlloc(4);
  void* b = NearHeapAlloc(4);
  // Stops the merge at b; without it the scan could join a and b to the free rest as well.
  NearHeapAlloc(2);
  NearHeapRelease(a);
  NearHeapRelease(b);
  std::vector<Block> blocks = Walk();
  EXPECT_EQ(std::vector<Block>(blocks.begin(), blocks.begin() + 3), (std::vector<Block>{{4, 0}, {4, 0}, {2, 1}}));

  EXPECT_EQ(NearHeapAlloc(10), a);  // 4 + 2 + 4: the merged block, taken whole
  blocks = Walk();
  EXPECT_EQ(std::vector<Block>(blocks.begin(), blocks.begin() + 2), (std::vector<Block>{{10, 1}, {2, 1}}));
}

TEST_F(NearHeapTest, OddRequestsRoundUpAndTheRegionBoundsThem) {
  void* p = NearHeapAlloc(7);
  EXPECT_EQ(NearHeapBlockSize(p), 8);
  EXPECT_EQ(NearAlloc(18999), nullptr);
  // The first block takes 10 bytes, which leaves 18988 after the next header. The 18986 asked for
  // here fill that together with the two-byte guard.
  EXPECT_NE(NearAlloc(18998 - 10 - 2), nullptr);  // exactly the rest
  EXPECT_EQ(NearAlloc(1), nullptr);
}

int nearAllocFailures = 0;
int nearFreeRefusals = 0;
// The hooks take no argument, so they can count only in globals, which the test sets to zero
// before it installs them.
void OnNearAllocFailed() { ++nearAllocFailures; }
void OnNearFreeRefused() { ++nearFreeRefusals; }

TEST_F(NearHeapTest, HooksRunOnFailureInsteadOfTheBeep) {
  nearAllocFailures = nearFreeRefusals = 0;
  EXPECT_EQ(SetNearAllocHook(OnNearAllocFailed), OnNearAllocFailed);
  EXPECT_EQ(SetNearFreeHook(OnNearFreeRefused), OnNearFreeRefused);
  EXPECT_EQ(NearAlloc(30000), nullptr);
  EXPECT_EQ(nearAllocFailures, 1);
  void* p = NearAlloc(4);
  EXPECT_EQ(nearAllocFailures, 1);
  ASSERT_EQ(NearFree(p), ERR_OK);
  // The second release of the same pointer must be refused and reach the hook once; the good
  // release before it did not count.
  EXPECT_EQ(NearFree(p), ERR_BAD_NEAR_FREE);
  EXPECT_EQ(nearFreeRefusals, 1);
  EXPECT_EQ(BeepCount(), 0u);
}

TEST_F(NearHeapTest, GuardOutsideTheRegionIsRefusedUnread) {
  std::uint8_t* p = Bytes(NearAlloc(4));
  std::uint16_t huge = 0x7FF0;  // a damaged header pointing far past the region
  // The header is the word just before the block. 0x7FF0 is 32752, so a guard looked up from that
  // size would lie outside the 19000-byte region.
  std::memcpy(p - 2, &huge, 2);
  EXPECT_EQ(NearFree(p), ERR_BAD_NEAR_FREE);
  EXPECT_EQ(BeepCount(), 1u);
}

}  // namespace
