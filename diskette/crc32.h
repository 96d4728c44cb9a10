// CRC-32 of the check file: the reflected polynomial 0xEDB88320, register
// preset to all ones and inverted at the end.
#pragma once

#include <cstddef>
#include <cstdint>

enum : std::uint16_t {
  CRC_TABLE_ENTRIES = 256,
  CRC_TABLE_BYTES = 1024,
  CRC_SLICES = 8,
};

constexpr std::uint32_t CRC_POLYNOMIAL = 0xEDB88320u;

// Fills the 1024-byte block with the byte table and derives from it the
// slicing tables that let the register take eight bytes per step; also
// readies the carry-less-multiply folding where the processor has it.
void BuildCrcTable(std::uint32_t* table);

// One byte, exactly as the table defines the CRC.
inline std::uint32_t CrcUpdateByte(const std::uint32_t* table, std::uint32_t crc, std::uint8_t value) {
  return table[(crc ^ value) & 0xFF] ^ (crc >> 8);
}

// `count` bytes; gives the same register as `count` byte steps. The
// slicing tables must have been derived from `table` by BuildCrcTable.
// Long runs are folded when the processor allows it.
std::uint32_t CrcUpdate(const std::uint32_t* table, std::uint32_t crc, const std::uint8_t* bytes, std::size_t count);

// The slicing tables: slice 0 is the byte table, slice k advances a byte
// through k further zero bytes.
extern std::uint32_t g_crcSlices[CRC_SLICES][CRC_TABLE_ENTRIES];

inline std::uint32_t CrcLoadLittle32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Eight bytes at once through the slicing tables; the lookups are joined
// as a tree so that they wait on each other as little as possible.
inline std::uint32_t CrcUpdate8(std::uint32_t crc, const std::uint8_t* bytes) {
  std::uint32_t low = crc ^ CrcLoadLittle32(bytes);
  std::uint32_t high = CrcLoadLittle32(bytes + 4);
  std::uint32_t a = g_crcSlices[7][low & 0xFF] ^ g_crcSlices[6][(low >> 8) & 0xFF];
  std::uint32_t b = g_crcSlices[5][(low >> 16) & 0xFF] ^ g_crcSlices[4][low >> 24];
  std::uint32_t c = g_crcSlices[3][high & 0xFF] ^ g_crcSlices[2][(high >> 8) & 0xFF];
  std::uint32_t d = g_crcSlices[1][(high >> 16) & 0xFF] ^ g_crcSlices[0][high >> 24];
  return (a ^ b) ^ (c ^ d);
}
