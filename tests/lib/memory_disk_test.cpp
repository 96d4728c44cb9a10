// The diskette checker's build: guarded blocks on the run-time heaps, no
// hooks, the low beep.
#include "lib/memory.h"
#include "lib/status.h"
#include "tests/lib/memory_test_fixture.h"

namespace {

using DiskMemoryTest = zktest::MemoryTest;

int hookCalls = 0;
void CountHook() { ++hookCalls; }

TEST_F(DiskMemoryTest, HookSettersKeepNothing) {
  hookCalls = 0;
  EXPECT_EQ(SetNearAllocHook(CountHook), CountHook);
  SetNearFreeHook(CountHook);
  SetFarAllocHook(CountHook);
  SetFarFreeHook(CountHook);
  memory_.runtimeLimit = 0;
  EXPECT_EQ(NearAlloc(10), nullptr);
  EXPECT_EQ(FarAlloc(10), nullptr);
  int local = 0;
  EXPECT_EQ(NearFree(&local), ERR_BAD_NEAR_FREE);
  EXPECT_EQ(FarFree(&local), ERR_BAD_FAR_FREE);
  EXPECT_EQ(hookCalls, 0);
  ASSERT_EQ(BeepCount(), 2u);
  EXPECT_EQ(speaker_->Beeps()[0].frequency, 200);
  EXPECT_EQ(speaker_->Beeps()[1].frequency, 200);
}

TEST_F(DiskMemoryTest, BlocksAreRunTimeBlocksOfEvenSize) {
  void* p = NearAlloc(5);
  EXPECT_EQ(memory_.RtBlockSize(p), 8u);
  void* q = FarAlloc(64000);
  EXPECT_EQ(memory_.RtBlockSize(q), 64002u);
  EXPECT_EQ(FarUsableSize(q), 64000);
  EXPECT_EQ(NearFree(p), ERR_OK);
  EXPECT_EQ(FarFree(q), ERR_OK);
  EXPECT_EQ(FarFree(q), ERR_BAD_FAR_FREE);  // the released block still reads FREED_WORD
}

TEST_F(DiskMemoryTest, AllocUpToEndsAt256WhenNothingLargerFits) {
  memory_.runtimeLimit = 258;
  std::uint16_t size = 32768;
  void* p = FarAllocUpTo(&size);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(size, 256);
  EXPECT_EQ(FarFree(p), ERR_OK);
}

TEST_F(DiskMemoryTest, ManyOpensStayWithinTheirPeak) {
  // The checker's pattern per file: a record, a buffer, a probe of the
  // largest buffer; blocks of one size are reused, so addresses repeat.
  void* firstRecord = nullptr;
  for (int i = 0; i < 20000; ++i) {
    void* record = NearAlloc(60);
    std::uint16_t size = 64000;
    void* probe = FarAllocUpTo(&size);
    ASSERT_EQ(FarFree(probe), ERR_OK);
    void* buffer = FarAlloc(size);
    if (i == 0) firstRecord = record;
    ASSERT_EQ(record, firstRecord) << i;
    ASSERT_EQ(FarFree(buffer), ERR_OK);
    ASSERT_EQ(NearFree(record), ERR_OK);
  }
}

}  // namespace
