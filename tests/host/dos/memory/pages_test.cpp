// The page store behind paged streams: handles, limits and bad handles.
#include "host/dos/memory/pages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PageStore, HandsOutZeroFilledPagesUpToItsLimit) {
  host::dos::PageStore store(2);
  // Both a size above one page and a size of 0 are refused with handle 0. Neither uses up a page
  // or a number, as the next allocation still gets handle 1.
  EXPECT_EQ(store.Allocate(0x4102, host::dos::kPageSize + 1), 0);
  EXPECT_EQ(store.Allocate(0x4102, 0), 0);
  std::uint16_t first = store.Allocate(0x4102, host::dos::kPageSize);
  std::uint16_t second = store.Allocate(0x4102, host::dos::kPageSize);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(store.Allocate(0x4102, host::dos::kPageSize), 0);  // full

  auto* bytes = static_cast<std::uint8_t*>(store.Lock(first));
  ASSERT_NE(bytes, nullptr);
  // The page is filled with a non-zero byte before its release, so that the zeros read after the
  // second Allocate can only come from clearing.
  std::memset(bytes, 0xEE, host::dos::kPageSize);
  EXPECT_TRUE(store.Unlock(first));
  EXPECT_TRUE(store.Release(first));
  // The lowest free handle comes back, cleared.
  EXPECT_EQ(store.Allocate(0x4102, host::dos::kPageSize), first);
  bytes = static_cast<std::uint8_t*>(store.Lock(first));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[host::dos::kPageSize - 1], 0);
  EXPECT_EQ(store.LockCount(first), 1u);
}

TEST(PageStore, RefusesHandlesItNeverGaveOut) {
  host::dos::PageStore store(4);
  std::uint16_t page = store.Allocate(0x4102, host::dos::kPageSize);
  EXPECT_EQ(store.Lock(0), nullptr);
  // With room for four pages, page + 1 is within the limit but was not allocated, so being in
  // range is not enough for Lock.
  EXPECT_EQ(store.Lock(page + 1), nullptr);
  EXPECT_FALSE(store.Unlock(page));  // not locked
  EXPECT_TRUE(store.Release(page));
  EXPECT_FALSE(store.Release(page));
  EXPECT_EQ(store.Lock(page), nullptr);
  EXPECT_EQ(store.PagesInUse(), 0u);
}

}  // namespace
