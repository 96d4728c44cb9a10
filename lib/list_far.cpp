// Far lists: heads and records are far blocks.
#include "lib/list.h"
#include "lib/memory.h"
#include "lib/status.h"

ListHead* FarListNew(void) { return static_cast<ListHead*>(FarAlloc(sizeof(ListHead))); }

void* FarRecordNew(std::uint16_t size) {
  // The block size is 16 bits wide and includes the link header. With 8-byte pointers the header
  // takes 16 bytes, so 65519 is the largest payload; 65520 would wrap the sum to 0.
  if (size > 0xFFFFu - sizeof(ListLink)) return nullptr;
  return ListPayload(static_cast<ListLink*>(FarAlloc(static_cast<std::uint16_t>(size + sizeof(ListLink)))));
}

// The record must not be on a list already, because its links are overwritten. On an empty list it
// becomes both first and last.
int FarListAppend(ListHead* head, void* payload) {
  if (head == nullptr) return ERR_NO_LIST;
  ListLink* record = ListRecord(payload);
  if (record == nullptr) return ERR_BAD_NODE;
  record->previous = head->last;
  record->next = nullptr;
  if (head->last != nullptr) head->last->next = record;
  head->last = record;
  if (head->first == nullptr) head->first = record;
  return ERR_OK;
}

int ListLinkFirst(ListHead* head, void* payload) {
  if (head == nullptr) return ERR_NO_LIST;
  ListLink* record = ListRecord(payload);
  if (record == nullptr) return ERR_BAD_NODE;
  record->next = head->first;
  record->previous = nullptr;
  head->first = record;
  if (record->next != nullptr) record->next->previous = record;
  if (head->last == nullptr) head->last = record;
  return ERR_OK;
}

int FarListPushFront(ListHead* head, void* payload) { return ListLinkFirst(head, payload); }

// Trusts the record's own links: a null link means that end of this list, so the payload must
// belong to `head`. The record is not released and keeps its old links.
int FarListUnlink(ListHead* head, void* payload) {
  if (head == nullptr) return ERR_NO_LIST;
  ListLink* record = ListRecord(payload);
  if (record == nullptr) return ERR_BAD_NODE;
  ListLink* previous = record->previous;
  ListLink* next = record->next;
  if (previous != nullptr) {
    previous->next = next;
  } else {
    head->first = next;
  }
  if (next != nullptr) {
    next->previous = previous;
  } else {
    head->last = previous;
  }
  return ERR_OK;
}

int FarRecordFree(void* payload) {
  ListLink* record = ListRecord(payload);
  if (record == nullptr || FarFree(record) != ERR_OK) return ERR_BAD_NODE;
  return ERR_OK;
}

int FarListDestroy(ListHead* head) {
  if (head == nullptr) return ERR_OK;
  while (head->first != nullptr) {
    void* payload = ListPayload(head->first);
    // Unlinking moves head->first on, so the loop ends even when the release of a record is
    // refused.
    FarListUnlink(head, payload);
    FarRecordFree(payload);
  }
  return FarFree(head) == ERR_OK ? ERR_OK : ERR_NO_LIST;
}
