// Near lists: heads and records are near blocks.
#include "lib/list.h"
#include "lib/memory.h"
#include "lib/status.h"

ListHead* NearListNew(void) { return static_cast<ListHead*>(NearAlloc(sizeof(ListHead))); }

void* NearRecordNew(std::uint16_t size) {
  // Without this limit the cast below would wrap, and the block would be too small for its header
  // and payload.
  if (size > 0xFFFFu - sizeof(ListLink)) return nullptr;
  return ListPayload(static_cast<ListLink*>(NearAlloc(static_cast<std::uint16_t>(size + sizeof(ListLink)))));
}

int NearListPushFront(ListHead* head, void* payload) { return ListLinkFirst(head, payload); }

// Hands the record over to the caller, who releases it with NearRecordFree. Together with
// NearListPushFront this makes a queue: push A, then B, and A comes out first.
void* NearListRemoveLast(ListHead* head) {
  if (head == nullptr || head->last == nullptr) return nullptr;
  ListLink* record = head->last;
  head->last = record->previous;
  if (record->previous != nullptr) {
    record->previous->next = nullptr;
  } else {
    head->first = nullptr;
  }
  return ListPayload(record);
}

int NearRecordFree(void* payload) {
  ListLink* record = ListRecord(payload);
  if (record == nullptr || NearFree(record) != ERR_OK) return ERR_BAD_NODE;
  return ERR_OK;
}

// Follows the chain without unlinking, so a refused release stops it with the head still
// allocated.
int NearListDestroy(ListHead* head) {
  if (head == nullptr) return ERR_OK;
  ListLink* record = head->first;
  while (record != nullptr) {
    ListLink* next = record->next;  // read before the record goes
    if (NearFree(record) != ERR_OK) return ERR_NO_LIST;
    record = next;
  }
  return NearFree(head) == ERR_OK ? ERR_OK : ERR_NO_LIST;
}
