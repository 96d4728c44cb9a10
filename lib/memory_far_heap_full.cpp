// The far heap: up to 1024 segments of global memory, described by a
// segment table that is itself a block of global memory.
#include "lib/memory_internal.h"

namespace {
// Hands out blocks from segments of global memory and gives a segment back once its last block is
// released. Each block has a size word in front whose low bit marks it free, and a zero word ends
// the segment. FarHeapAlloc creates the table on first use, tries the rover's segment, then the
// others, and adds a new one last. Releases and size queries find the segment by address through
// MemFarSegmentOf. The state sits in farHeap and is reached through MemFarHeap, which notices a
// change of memory service.
FarHeapState farHeap = {nullptr, 0, 0, -1, {}, 0};

bool CreateTable(FarHeapState& heap) {
  host::dos::Memory& memory = host::dos::SystemMemory();
  heap.service = host::dos::MemoryServiceToken();
  // Zeroed memory gives each descriptor selector 0, the mark of an empty one. FarHeapAlloc relies
  // on this: it may look at descriptor 0 while no segment has been added.
  const std::uint16_t handle = memory.GlobalAlloc(host::dos::kGmemMoveable | host::dos::kGmemZeroInit, SEGMENT_TABLE_BYTES);
  if (handle == 0) return false;
  void* table = memory.GlobalLock(handle);
  if (table == nullptr) {
    memory.GlobalFree(handle);
    return false;
  }
  heap.table = static_cast<SegmentDescriptor*>(table);
  heap.tableHandle = handle;
  return true;
}

// Adds a segment of `bytes` and gives its descriptor, or -1.
int AddSegment(FarHeapState& heap, std::uint32_t bytes) {
  // Rounding comes before the limit test, so 65535 becomes 65536 and is still accepted.
  if (bytes & 1) ++bytes;
  if (bytes > 0x10000) return -1;  // every offset in a segment fits 16 bits
  host::dos::Memory& memory = host::dos::SystemMemory();
  const std::uint16_t selector = memory.GlobalAlloc(host::dos::kGmemMoveable, bytes);
  if (selector == 0) return -1;
  auto* base = static_cast<std::uint8_t*>(memory.GlobalLock(selector));
  if (base == nullptr) {
    memory.GlobalFree(selector);
    return -1;
  }
  // The segment starts as one free block: 4096 bytes give a size of 4092, stored as 4093 with the
  // free bit, and the end word at offset 4094.
  MemWriteWord(base, static_cast<std::uint16_t>((bytes - 4) | 1));
  MemWriteWord(base + bytes - 2, 0);
  int index = -1;
  // An emptied descriptor is reused first, because descriptorsInUse does not go down when a
  // segment is given back.
  for (int i = 0; i < heap.descriptorsInUse; ++i) {
    if (heap.table[i].selector == 0) {
      index = i;
      break;
    }
  }
  if (index < 0) {
    if (heap.descriptorsInUse >= SEGMENT_TABLE_ENTRIES) {
      memory.GlobalUnlock(selector);
      memory.GlobalFree(selector);
      return -1;
    }
    index = heap.descriptorsInUse++;
  }
  heap.table[index] = SegmentDescriptor{selector, static_cast<std::uint16_t>(bytes),
                                        static_cast<std::uint16_t>(bytes - 4), 0};
  heap.bases[index] = base;
  return index;
}

void* AllocInSegment(FarHeapState& heap, int index, std::uint16_t n) {
  SegmentDescriptor& d = heap.table[index];
  if (d.selector == 0) return nullptr;
  if (n & 1) ++n;
  // A quick filter only: freeBytes is one total for the segment, not the size of a single block,
  // so the scan can still fail.
  if (d.freeBytes < n) return nullptr;
  // Blocks tile the segment up to its end word.
  const std::int32_t offset = MemScanAlloc(heap.bases[index], MemSegmentBytes(d) - 2u, n);
  if (offset < 0) return nullptr;
  ++d.blocksInUse;
  d.freeBytes = static_cast<std::uint16_t>(d.freeBytes - n);
  return heap.bases[index] + offset;
}
}  // namespace

FarHeapState& MemFarHeap(void) {
  // The old segments are dropped without being freed, as their handles belong to the service that
  // gave them out.
  if (farHeap.table != nullptr && farHeap.service != host::dos::MemoryServiceToken()) {
    farHeap = FarHeapState{nullptr, 0, 0, -1, {}, 0};
  }
  return farHeap;
}

int MemFarSegmentOf(const void* p, std::uint16_t* offset) {
  const FarHeapState& heap = MemFarHeap();
  if (heap.table == nullptr || p == nullptr) return -1;
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  for (int i = 0; i < heap.descriptorsInUse; ++i) {
    if (heap.table[i].selector == 0) continue;
    const auto base = reinterpret_cast<std::uintptr_t>(heap.bases[i]);
    // The lower bound is tested first because the unsigned subtraction would wrap for an address
    // below the base.
    if (at >= base && at - base <= MemSegmentBytes(heap.table[i])) {
      *offset = static_cast<std::uint16_t>(at - base);
      return i;
    }
  }
  return -1;
}

void* FarHeapAlloc(std::uint16_t size) {
  FarHeapState& heap = MemFarHeap();
  if (heap.table == nullptr) {
    if (!CreateTable(heap)) return nullptr;
    if (AddSegment(heap, 4096) < 0) return nullptr;
  }
  if (heap.rover < 0) heap.rover = 0;
  const int tried = heap.rover;
  if (void* p = AllocInSegment(heap, tried, size)) return p;
  for (int i = 0; i < heap.descriptorsInUse; ++i) {
    if (i == tried) continue;
    // The rover moves with the search, so the next allocation starts at the segment that served
    // this one.
    heap.rover = i;
    if (void* p = AllocInSegment(heap, i, size)) return p;
  }
  // Two bytes for the block's size word and two for the end word: a size of 5000 needs a segment
  // of 5004.
  const std::uint32_t wanted = size + 4u;
  const int added = AddSegment(heap, wanted > 4096 ? wanted : 4096);
  if (added < 0) {
    // With the rover unset, the next call starts again at descriptor 0.
    heap.rover = -1;
    return nullptr;
  }
  heap.rover = added;
  return AllocInSegment(heap, added, size);
}

std::uint16_t FarHeapBlockSize(const void* block) {
  std::uint16_t offset = 0;
  const int index = MemFarSegmentOf(block, &offset);
  // The first block's data starts at offset 2, behind its size word; anything lower has no header
  // to read.
  if (index < 0 || offset < 2) return 0;
  return MemReadWord(static_cast<const std::uint8_t*>(block) - 2);
}

int FarHeapRelease(void* block) {
  FarHeapState& heap = MemFarHeap();
  std::uint16_t offset = 0;
  const int index = MemFarSegmentOf(block, &offset);
  if (index < 0 || offset < 2) return 0;
  std::uint8_t* header = static_cast<std::uint8_t*>(block) - 2;
  const std::uint16_t size = MemReadWord(header);
  SegmentDescriptor& d = heap.table[index];
  // A block already free is not counted out twice: that would give the
  // segment back while blocks in it still live.
  if ((size & 1) != 0 || d.blocksInUse == 0) return 0;
  --d.blocksInUse;
  d.freeBytes = static_cast<std::uint16_t>(d.freeBytes + size);
  // This only marks the block free; joining it to free neighbours is left to the next MemScanAlloc
  // that passes it.
  MemWriteWord(header, size | 1);
  if (d.blocksInUse == 0) {
    host::dos::Memory& memory = host::dos::SystemMemory();
    const std::uint16_t handle = memory.GlobalHandle(heap.bases[index]);
    memory.GlobalUnlock(handle);
    memory.GlobalFree(handle);
    // The descriptor keeps its place, so the indexes of the other segments and their entries in
    // bases stay valid.
    d.selector = 0;
    heap.bases[index] = nullptr;
  }
  return 1;
}

bool MemFarBlockPlaced(const void* p, std::uint16_t* blockSize) {
  const FarHeapState& heap = MemFarHeap();
  std::uint16_t offset = 0;
  const int index = MemFarSegmentOf(p, &offset);
  if (index < 0 || offset < 2) return false;
  const std::uint16_t size = MemReadWord(static_cast<const std::uint8_t*>(p) - 2) & 0xFFFE;
  // The guard word must lie wholly inside the segment.
  const std::uint32_t guard = offset + size - 2u;
  // A block of 4092 at offset 2 in a 4096-byte segment has its guard at 4092, ending at 4094, and
  // passes. A free block can pass too; the guard word's value tells it apart.
  if (size < 2 || guard + 2 > MemSegmentBytes(heap.table[index])) return false;
  *blockSize = size;
  return true;
}

void MemResetFarHeap(void) {
  FarHeapState& heap = MemFarHeap();
  if (heap.table != nullptr) {
    host::dos::Memory& memory = host::dos::SystemMemory();
    // Segments go before the table, since the loop reads their selectors from it.
    for (int i = 0; i < heap.descriptorsInUse; ++i) {
      if (heap.table[i].selector == 0) continue;
      memory.GlobalUnlock(heap.table[i].selector);
      memory.GlobalFree(heap.table[i].selector);
    }
    memory.GlobalUnlock(heap.tableHandle);
    memory.GlobalFree(heap.tableHandle);
  }
  heap = FarHeapState{nullptr, 0, 0, -1, {}, 0};
}

void MemResetHeaps(void) {
  MemResetNearHeap();
  MemResetFarHeap();
}
