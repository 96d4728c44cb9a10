// Far lists: orders, unlinking, codes and destruction.
#include <string>
#include <vector>

#include "lib/list.h"
#include "lib/memory.h"
#include "lib/status.h"
#include "tests/lib/memory_test_fixture.h"

namespace {

using FarListTest = zktest::MemoryTest;

// Makes a record whose first payload byte is its name, so a list's order can be read back as a
// string. The list calls take this payload pointer, while the links sit in front of it and are
// reached through ListRecord.
void* Named(char name) {
  char* payload = static_cast<char*>(FarRecordNew(4));
  payload[0] = name;
  return payload;
}

// Walks the list as its callers do, checking the back links on the way.
std::string Names(const ListHead* head) {
  std::string names;
  const ListLink* previous = nullptr;
  for (ListLink* r = head->first; r != nullptr; r = r->next) {
    // A bad link is returned as text, so the caller's comparison fails and shows it in place of
    // the names.
    if (r->previous != previous) return "broken";
    names += *static_cast<char*>(ListPayload(r));
    previous = r;
  }
  // On an empty list previous is still null and must match a null last, which gives an empty
  // result.
  return previous == head->last ? names : "broken";
}

TEST_F(FarListTest, AppendKeepsOrderAndPushFrontReversesIt) {
  ListHead* appended = FarListNew();
  ListHead* pushed = FarListNew();
  ASSERT_NE(appended, nullptr);
  EXPECT_EQ(appended->first, nullptr);
  EXPECT_EQ(appended->last, nullptr);
  for (char c : std::string("PQR")) {
    EXPECT_EQ(FarListAppend(appended, Named(c)), ERR_OK);
    EXPECT_EQ(FarListPushFront(pushed, Named(c)), ERR_OK);
  }
  EXPECT_EQ(Names(appended), "PQR");
  EXPECT_EQ(Names(pushed), "RQP");
  EXPECT_EQ(FarListDestroy(appended), ERR_OK);
  EXPECT_EQ(FarListDestroy(pushed), ERR_OK);
}

TEST_F(FarListTest, RecordsAreZeroFilledPayloadsBehindTheLinks) {
  std::uint8_t* payload = static_cast<std::uint8_t*>(FarRecordNew(9));
  ASSERT_NE(payload, nullptr);
  ListLink* record = ListRecord(payload);
  // The payload starts right behind the links, so the record is found by stepping back
  // sizeof(ListLink) bytes.
  EXPECT_EQ(reinterpret_cast<std::uint8_t*>(record) + sizeof(ListLink), payload);
  EXPECT_EQ(record->previous, nullptr);
  EXPECT_EQ(record->next, nullptr);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(payload[i], 0);
  EXPECT_EQ(FarRecordFree(payload), ERR_OK);
}

// Covers the sole record, the first and the last, as each changes different ends of the head.
// Unlinking does not release: the test frees what it took out, and the destroy takes what is still
// linked.
TEST_F(FarListTest, Unlinking) {
  ListHead* head = FarListNew();
  void* only = Named('P');
  FarListAppend(head, only);
  EXPECT_EQ(FarListUnlink(head, only), ERR_OK);
  EXPECT_EQ(head->first, nullptr);
  EXPECT_EQ(head->last, nullptr);

  void* p = Named('P');
  void* q = Named('Q');
  void* r = Named('R');
  for (void* x : {p, q, r}) FarListAppend(head, x);
  EXPECT_EQ(FarListUnlink(head, p), ERR_OK);
  EXPECT_EQ(head->first, ListRecord(q));
  // The new first record must lose its back link, or it would still point at the unlinked p.
  EXPECT_EQ(ListRecord(q)->previous, nullptr);
  EXPECT_EQ(Names(head), "QR");
  EXPECT_EQ(FarListUnlink(head, r), ERR_OK);
  EXPECT_EQ(Names(head), "Q");
  FarListAppend(head, p);
  EXPECT_EQ(Names(head), "QP");  // moved back in by adding again
  EXPECT_EQ(FarRecordFree(only), ERR_OK);
  EXPECT_EQ(FarRecordFree(r), ERR_OK);
  EXPECT_EQ(FarListDestroy(head), ERR_OK);
}

// A missing list and a missing node have separate codes, and destroying a null list counts as
// success. Null arguments are turned down without a beep, unlike the second release of p below.
TEST_F(FarListTest, Codes) {
  ListHead* head = FarListNew();
  void* p = Named('P');
  EXPECT_EQ(FarListAppend(nullptr, p), ERR_NO_LIST);
  EXPECT_EQ(FarListPushFront(nullptr, p), ERR_NO_LIST);
  EXPECT_EQ(FarListUnlink(nullptr, p), ERR_NO_LIST);
  EXPECT_EQ(FarListUnlink(head, nullptr), ERR_BAD_NODE);
  EXPECT_EQ(FarListAppend(head, nullptr), ERR_BAD_NODE);
  EXPECT_EQ(FarRecordFree(nullptr), ERR_BAD_NODE);
  EXPECT_EQ(FarListDestroy(nullptr), ERR_OK);
  EXPECT_EQ(BeepCount(), 0u);

  EXPECT_EQ(FarRecordFree(p), ERR_OK);
  EXPECT_EQ(FarRecordFree(p), ERR_BAD_NODE);  // released before: refused, with a beep
  EXPECT_EQ(BeepCount(), 1u);
  EXPECT_EQ(FarListDestroy(head), ERR_OK);
}

TEST_F(FarListTest, DestroyGivesNoListWhenTheHeadIsRefused) {
  ListHead* head = FarListNew();
  FarListAppend(head, Named('P'));
  // The guard word follows the head's bytes directly, so changing its first byte looks like a
  // write past the end of the head.
  std::uint8_t* guard = reinterpret_cast<std::uint8_t*>(head) + sizeof(ListHead);
  guard[0] ^= 0xFF;  // an overrun of the head
  EXPECT_EQ(FarListDestroy(head), ERR_NO_LIST);
  // Reading the head is still valid here because its release was refused and the block stays
  // allocated.
  EXPECT_EQ(head->first, nullptr);  // the records went all the same
  EXPECT_EQ(BeepCount(), 1u);
  // The same exclusive-or a second time restores the guard byte, after which the head can be
  // released as an ordinary far block.
  guard[0] ^= 0xFF;
  EXPECT_EQ(FarFree(head), ERR_OK);
}

TEST_F(FarListTest, DestroyReleasesEveryRecordAndTheHead) {
  ListHead* head = FarListNew();
  std::vector<void*> records;
  for (char c : std::string("PQR")) {
    records.push_back(Named(c));
    FarListAppend(head, records.back());
  }
  // Usage counts whole blocks, guard included. The three records are of equal size, so one is
  // measured and tripled; this happens before the destroy, while the blocks are live.
  const std::uint32_t fourBlocks = 3 * FarHeapBlockSize(ListRecord(records[0])) + FarHeapBlockSize(head);
  EXPECT_EQ(FarBytesInUse(), fourBlocks);
  EXPECT_EQ(FarListDestroy(head), ERR_OK);
  EXPECT_EQ(FarBytesInUse(), 0u);
  // A refused release proves that the destroy had already released that record.
  for (void* record : records) EXPECT_EQ(FarRecordFree(record), ERR_BAD_NODE);
}

}  // namespace
