// Diagnostic walks, checks and totals over the library's own heaps. Nothing
// in the system calls them; they find damage for whoever hunts it.
#include "lib/memory_internal.h"
#include "lib/status.h"

namespace {
// A block header holds the size, with the low bit set when the block is free: 0x0011 is a free
// block of 16 bytes, 0x0010 one in use.
int FillEntry(HeapWalkEntry* entry, std::uint8_t* data, std::uint16_t header) {
  entry->pointer = data;
  entry->size = header & 0xFFFE;
  entry->inUse = (header & 1) ? 0 : 1;
  return HEAP_WALK_BLOCK;
}

// The next live segment from descriptor `from` on, or -1.
int NextSegment(const FarHeapState& heap, int from) {
  // A selector of 0 marks an unused descriptor, which can lie between live ones.
  for (int i = from; i < heap.descriptorsInUse; ++i) {
    if (heap.table[i].selector != 0) return i;
  }
  return -1;
}

// The block at `offset` of a segment, or the code that ends the walk.
int FarBlockAt(const FarHeapState& heap, int index, std::uint32_t offset, HeapWalkEntry* entry) {
  const std::uint32_t segmentSize = MemSegmentBytes(heap.table[index]);
  std::uint8_t* base = heap.bases[index];
  // The last two bytes of a segment are its end word and belong to no block. In a segment of 64
  // bytes the blocks end at offset 62, so a first block holds at most 60 bytes.
  if (offset + 2 > segmentSize - 2) return HEAP_WALK_BAD_BLOCK;
  const std::uint16_t header = MemReadWord(base + offset);
  if (offset + 2 + (header & 0xFFFEu) > segmentSize - 2) return HEAP_WALK_BAD_BLOCK;
  return FillEntry(entry, base + offset + 2, header);
}

struct Sums {
  std::int32_t freeBytes = 0;
  std::int32_t usedBytes = 0;
};

// The entry is also the cursor: each step finds the next block from the pointer the last one left
// there. After an error code the sums cover only the blocks before the damage.
int WalkAll(int (*walk)(HeapWalkEntry*), Sums* sums) {
  HeapWalkEntry entry = {nullptr, 0, 0};
  int code;
  while ((code = walk(&entry)) == HEAP_WALK_BLOCK) {
    (entry.inUse ? sums->usedBytes : sums->freeBytes) += entry.size;
  }
  return code;
}

// A heap that has not been set up counts as sound, with totals of 0.
bool WalkEndedWell(int code) { return code == HEAP_WALK_END || code == HEAP_WALK_EMPTY; }
}  // namespace

int NearHeapWalk(HeapWalkEntry* entry) {
  if (entry == nullptr) return HEAP_WALK_BAD_START;
  const NearHeapState& heap = MemNearHeap();
  if (heap.start == nullptr) return HEAP_WALK_EMPTY;
  std::uint32_t offset = 0;
  if (entry->pointer == nullptr) {
    const std::uint16_t size = MemReadWord(heap.start) & 0xFFFE;
    if (size == 0 || size > heap.size) return HEAP_WALK_BAD_START;
  } else {
    const auto at = reinterpret_cast<std::uintptr_t>(entry->pointer);
    const auto start = reinterpret_cast<std::uintptr_t>(heap.start);
    if (at < start + 2 || at > start + heap.size) return HEAP_WALK_BAD_BLOCK;
    // The header lies two bytes before the data, and the next header directly behind the data. For
    // a block of 16 bytes with data at offset 2, the next header is at 18.
    offset = static_cast<std::uint32_t>(at - start) + (MemReadWord(heap.start + (at - start) - 2) & 0xFFFEu);
    // Only a block that ends exactly at the heap's end finishes the walk; one that overshoots
    // fails the bounds check below.
    if (offset == heap.size) return HEAP_WALK_END;
  }
  if (offset + 2 > heap.size) return HEAP_WALK_BAD_BLOCK;
  const std::uint16_t header = MemReadWord(heap.start + offset);
  if (offset + 2 + (header & 0xFFFEu) > heap.size) return HEAP_WALK_BAD_BLOCK;
  return FillEntry(entry, heap.start + offset + 2, header);
}

int FarHeapWalk(HeapWalkEntry* entry) {
  if (entry == nullptr) return HEAP_WALK_BAD_START;
  const FarHeapState& heap = MemFarHeap();
  if (heap.table == nullptr) return HEAP_WALK_EMPTY;
  if (entry->pointer == nullptr) {
    const int index = NextSegment(heap, 0);
    if (index < 0) return HEAP_WALK_END;
    if ((MemReadWord(heap.bases[index]) & 0xFFFE) == 0) return HEAP_WALK_BAD_START;
    return FarBlockAt(heap, index, 0, entry);
  }
  std::uint16_t offset = 0;
  const int index = MemFarSegmentOf(entry->pointer, &offset);
  // Data below offset 2 would leave no room for its header, which is read next.
  if (index < 0 || offset < 2) return HEAP_WALK_BAD_BLOCK;
  const std::uint32_t segmentSize = MemSegmentBytes(heap.table[index]);
  const std::uint32_t next = offset + (MemReadWord(heap.bases[index] + offset - 2) & 0xFFFEu);
  // The last block must end right at the end word, and that word must be 0 before the walk moves
  // on to the next live segment.
  if (next == segmentSize - 2) {
    if (MemReadWord(heap.bases[index] + next) != 0) return HEAP_WALK_BAD_BLOCK;
    const int following = NextSegment(heap, index + 1);
    if (following < 0) return HEAP_WALK_END;
    return FarBlockAt(heap, following, 0, entry);
  }
  return FarBlockAt(heap, index, next, entry);
}

int NearHeapCheck(void) {
  Sums sums;
  const int code = WalkAll(NearHeapWalk, &sums);
  // Success is reported as HEAP_WALK_BLOCK, not as 0 or HEAP_WALK_END.
  return WalkEndedWell(code) ? HEAP_WALK_BLOCK : code;
}

int FarHeapCheck(void) {
  Sums sums;
  const int code = WalkAll(FarHeapWalk, &sums);
  return WalkEndedWell(code) ? HEAP_WALK_BLOCK : code;
}

std::int32_t NearFreeTotal(void) {
  Sums sums;
  return WalkEndedWell(WalkAll(NearHeapWalk, &sums)) ? sums.freeBytes : ERR_HEAP_DAMAGED;
}

std::int32_t NearUsedTotal(void) {
  Sums sums;
  // The total adds up the sizes in the block headers, not the sizes callers asked for.
  return WalkEndedWell(WalkAll(NearHeapWalk, &sums)) ? sums.usedBytes : ERR_NEAR_HEAP_DAMAGED;
}

std::int32_t FarFreeTotal(void) {
  Sums sums;
  return WalkEndedWell(WalkAll(FarHeapWalk, &sums)) ? sums.freeBytes : ERR_HEAP_DAMAGED;
}

std::int32_t FarUsedTotal(void) {
  Sums sums;
  return WalkEndedWell(WalkAll(FarHeapWalk, &sums)) ? sums.usedBytes : ERR_HEAP_DAMAGED;
}

std::uint32_t FarUsedTotalOrBeep(void) {
  Sums sums;
  if (WalkAll(FarHeapWalk, &sums) != HEAP_WALK_END) {
    Beep(1000, 3000);
    // No real total can equal this value, since a signed 32-bit sum ends at 0x7FFFFFFF.
    return 0xFF000001u;
  }
  return static_cast<std::uint32_t>(sums.usedBytes);
}
