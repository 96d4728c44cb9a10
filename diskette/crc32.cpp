/*
 * Builds the CRC tables and moves the register over a run of bytes, the widest step first:
 * folding, then eight bytes, then one.
 */
#include "diskette/crc32.h"

#include <cstring>

#include "diskette/crc32_fold.h"

std::uint32_t g_crcSlices[CRC_SLICES][CRC_TABLE_ENTRIES];

void BuildCrcTable(std::uint32_t* table) {
  for (std::uint32_t i = 0; i < CRC_TABLE_ENTRIES; i++) {
    std::uint32_t r = i;
    for (int bit = 0; bit < 8; bit++) r = (r & 1) ? (r >> 1) ^ CRC_POLYNOMIAL : r >> 1;
    table[i] = r;
  }
  std::memcpy(g_crcSlices[0], table, CRC_TABLE_BYTES);
  for (int k = 1; k < CRC_SLICES; k++) {
    for (int i = 0; i < CRC_TABLE_ENTRIES; i++) {
      std::uint32_t previous = g_crcSlices[k - 1][i];
      // Runs one more zero byte through the entry of the slice before, so slices must be filled in
      // rising order.
      g_crcSlices[k][i] = (previous >> 8) ^ table[previous & 0xFF];
    }
  }
  CrcFoldSetUp();
}

std::uint32_t CrcUpdate(const std::uint32_t* table, std::uint32_t crc, const std::uint8_t* bytes, std::size_t count) {
#if ZK_CRC_FOLD
  if (g_crcFold.ready && count >= CRC_FOLD_MIN_BYTES) {
    // Takes whole 64-byte blocks: of 200 bytes it takes 192, leaving one eight-byte step.
    std::size_t done = CrcFoldRun(&crc, bytes, count);
    bytes += done;
    count -= done;
  }
#endif
  while (count >= 8) {
    crc = CrcUpdate8(crc, bytes);
    bytes += 8;
    count -= 8;
  }
  while (count-- != 0) crc = CrcUpdateByte(table, crc, *bytes++);
  return crc;
}
