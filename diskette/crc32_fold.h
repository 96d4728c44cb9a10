// CRC-32 by carry-less multiplication: four 16-byte accumulators take 64
// bytes per step, each moved 512 bits on by two multiplications with
// constants x^k mod P, so one step costs a few instructions instead of
// sixty-four table lookups. The accumulators are reduced through the byte
// table at the end, so the result is the table's CRC exactly. Only on
// processors with the carry-less multiply; callers check g_crcFold.ready.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define ZK_CRC_FOLD 1
#include <immintrin.h>
#include <wmmintrin.h>
#else
#define ZK_CRC_FOLD 0
#endif

struct CrcFoldConstants {
  bool ready;               // the processor has the carry-less multiply
  std::uint64_t by512[2];   // x^575 and x^511 mod P, placed for the reflected product
};

extern CrcFoldConstants g_crcFold;

// x^n mod P in the register's reflected form (bit 0 holds x^31).
std::uint32_t CrcPowerOfX(std::uint32_t n);

// Computes the constants from the polynomial and sees whether the
// processor can use them. BuildCrcTable calls it.
void CrcFoldSetUp(void);

// Uses folding for runs of at least this many bytes.
enum : std::uint16_t { CRC_FOLD_MIN_BYTES = 128 };

#if ZK_CRC_FOLD
#define ZK_CRC_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

struct CrcFoldState {
  __m128i x[4];
};

// Starts the accumulators with the first 64 bytes, the register folded
// into the first four.
ZK_CRC_FOLD_TARGET inline void CrcFoldBegin(CrcFoldState* s, std::uint32_t crc, const std::uint8_t* block) {
  const __m128i* p = reinterpret_cast<const __m128i*>(block);
  s->x[0] = _mm_xor_si128(_mm_loadu_si128(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  s->x[1] = _mm_loadu_si128(p + 1);
  s->x[2] = _mm_loadu_si128(p + 2);
  s->x[3] = _mm_loadu_si128(p + 3);
}

ZK_CRC_FOLD_TARGET inline __m128i CrcFold512(__m128i x, __m128i k, __m128i data) {
  __m128i high = _mm_clmulepi64_si128(x, k, 0x00);  // the x^127..x^64 half
  __m128i low = _mm_clmulepi64_si128(x, k, 0x11);   // the x^63..x^0 half
  return _mm_xor_si128(_mm_xor_si128(high, low), data);
}

// Moves the accumulators on past the next 64 bytes.
ZK_CRC_FOLD_TARGET inline void CrcFoldBlock(CrcFoldState* s, __m128i k, const std::uint8_t* block) {
  const __m128i* p = reinterpret_cast<const __m128i*>(block);
  s->x[0] = CrcFold512(s->x[0], k, _mm_loadu_si128(p));
  s->x[1] = CrcFold512(s->x[1], k, _mm_loadu_si128(p + 1));
  s->x[2] = CrcFold512(s->x[2], k, _mm_loadu_si128(p + 2));
  s->x[3] = CrcFold512(s->x[3], k, _mm_loadu_si128(p + 3));
}

ZK_CRC_FOLD_TARGET inline __m128i CrcFoldKey(void) {
  return _mm_set_epi64x(static_cast<long long>(g_crcFold.by512[1]), static_cast<long long>(g_crcFold.by512[0]));
}

// The register after all the bytes folded so far.
std::uint32_t CrcFoldEnd(const CrcFoldState* s);

// `count` bytes (at least 64) by folding, whole 64-byte steps only; the
// rest is left for the table. Returns the bytes taken.
std::size_t CrcFoldRun(std::uint32_t* crc, const std::uint8_t* bytes, std::size_t count);
#endif
