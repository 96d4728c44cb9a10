// First-fit allocation over a run of blocks, with lazy merging of free
// neighbours. Both the near heap and every far segment are scanned so.
#include "lib/memory_internal.h"

std::int32_t MemScanAlloc(std::uint8_t* base, std::uint32_t limit, std::uint16_t n) {
  std::uint32_t offset = 0;
  while (offset + 2 <= limit) {
    const std::uint16_t header = MemReadWord(base + offset);
    if ((header & 1) == 0) {
      offset += header + 2u;
      continue;
    }
    const std::uint32_t size = header & 0xFFFEu;
    const std::uint32_t next = offset + 2 + size;
    if (next > limit) return -1;  // a damaged block would run off the end
    if (size >= n) {
      MemWriteWord(base + offset, n);
      // Split only when the rest can hold a header: at least 2 bytes.
      if (size > n) MemWriteWord(base + offset + 2 + n, static_cast<std::uint16_t>((size - n - 2) | 1));
      return static_cast<std::int32_t>(offset + 2);
    }
    if (next + 2 > limit) return -1;  // the last block, and too small
    const std::uint16_t following = MemReadWord(base + next);
    if ((following & 1) != 0) {
      const std::uint32_t merged = size + (following & 0xFFFEu) + 2;
      if (offset + 2 + merged > limit) return -1;
      MemWriteWord(base + offset, static_cast<std::uint16_t>(merged | 1));
      continue;  // look at the merged block again
    }
    offset = next;
  }
  return -1;
}
