// Near lists: push front, remove last, codes and destruction.
#include <string>

#include "lib/list.h"
#include "lib/memory.h"
#include "lib/status.h"
#include "tests/lib/memory_test_fixture.h"

namespace {

using NearListTest = zktest::MemoryTest;

// Makes a near record named by its first payload byte. Records are pushed at the front and taken
// from the back, which makes the list a first-in, first-out queue; a record taken out belongs to
// the taker, who must release it.
void* Named(char name) {
  char* payload = static_cast<char*>(NearRecordNew(2));
  payload[0] = name;
  return payload;
}

// A dash stands for a null payload, so a missing record shows as a wrong letter instead of a
// crash.
char NameOf(void* payload) { return payload ? *static_cast<char*>(payload) : '-'; }

TEST_F(NearListTest, RemoveLastGivesTheOldestFirst) {
  ListHead* head = NearListNew();
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(NearListRemoveLast(head), nullptr);
  for (char c : std::string("PQR")) EXPECT_EQ(NearListPushFront(head, Named(c)), ERR_OK);
  EXPECT_EQ(NameOf(ListPayload(head->first)), 'R');
  std::string taken;
  while (void* payload = NearListRemoveLast(head)) {
    taken += NameOf(payload);
    // The removed record keeps its back link. For P it still points to Q while the list has
    // records; for R, the last one out, it is null just when the list becomes empty.
    EXPECT_EQ(ListRecord(payload)->previous == nullptr, head->first == nullptr);
    if (head->last != nullptr) {
      // The record that becomes last must not point at the one just removed, which is freed below.
      EXPECT_EQ(head->last->next, nullptr);
    }
    EXPECT_EQ(NearRecordFree(payload), ERR_OK);
  }
  EXPECT_EQ(taken, "PQR");
  EXPECT_EQ(head->first, nullptr);
  EXPECT_EQ(NearListDestroy(head), ERR_OK);
}

TEST_F(NearListTest, Codes) {
  void* p = Named('P');
  EXPECT_EQ(NearListPushFront(nullptr, p), ERR_NO_LIST);
  EXPECT_EQ(NearListRemoveLast(nullptr), nullptr);
  EXPECT_EQ(NearRecordFree(nullptr), ERR_BAD_NODE);
  EXPECT_EQ(NearListDestroy(nullptr), ERR_OK);
  EXPECT_EQ(NearRecordFree(p), ERR_OK);
  EXPECT_EQ(NearRecordFree(p), ERR_BAD_NODE);
  // The one beep comes from the second release of p; the null arguments above stay silent.
  EXPECT_EQ(BeepCount(), 1u);
}

TEST_F(NearListTest, DestroyReleasesRecordsThenHead) {
  ListHead* head = NearListNew();
  void* p = Named('P');
  void* q = Named('Q');
  NearListPushFront(head, p);
  NearListPushFront(head, q);
  EXPECT_EQ(NearListDestroy(head), ERR_OK);
  EXPECT_EQ(NearRecordFree(p), ERR_BAD_NODE);
  EXPECT_EQ(NearRecordFree(q), ERR_BAD_NODE);
  // The head is a plain near block, so its second release gives the heap's code and not the code
  // for records.
  EXPECT_EQ(NearFree(head), ERR_BAD_NEAR_FREE);
}

TEST_F(NearListTest, RefusedRecordEndsTheDestroyAndKeepsTheHead) {
  ListHead* head = NearListNew();
  void* p = Named('P');
  void* q = Named('Q');
  NearListPushFront(head, p);
  NearListPushFront(head, q);  // q, p
  ASSERT_EQ(NearRecordFree(p), ERR_OK);  // released behind the list's back
  // The walk starts at the first record, so q is released before p is refused. The far list test
  // gets this same code for a refused head.
  EXPECT_EQ(NearListDestroy(head), ERR_NO_LIST);
  EXPECT_EQ(NearRecordFree(q), ERR_BAD_NODE);  // q went before the walk hit p
  EXPECT_EQ(NearFree(head), ERR_OK);           // the head was not released
}

}  // namespace
