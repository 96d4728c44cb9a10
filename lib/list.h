// Doubly linked lists of records of any size. Each record is one block that
// begins with a link header (previous, next); callers hold payload
// pointers, which lie directly behind the header. Far lists live in far
// blocks, near lists in near blocks.
#pragma once

#include <cstdint>

struct ListLink {
  ListLink* previous;
  ListLink* next;
};

struct ListHead {
  ListLink* first;
  ListLink* last;
};

// The payload of a record and the record of a payload.
inline void* ListPayload(ListLink* record) { return record ? record + 1 : nullptr; }
inline ListLink* ListRecord(void* payload) { return payload ? static_cast<ListLink*>(payload) - 1 : nullptr; }

// Links a record in as the first of a list; both families push alike.
int ListLinkFirst(ListHead* head, void* payload);

ListHead* FarListNew(void);
void* FarRecordNew(std::uint16_t size);
int FarListAppend(ListHead* head, void* payload);
int FarListPushFront(ListHead* head, void* payload);
int FarListUnlink(ListHead* head, void* payload);
int FarRecordFree(void* payload);
int FarListDestroy(ListHead* head);

ListHead* NearListNew(void);
void* NearRecordNew(std::uint16_t size);
int NearListPushFront(ListHead* head, void* payload);
void* NearListRemoveLast(ListHead* head);
int NearRecordFree(void* payload);
int NearListDestroy(ListHead* head);
