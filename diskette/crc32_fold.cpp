#include "diskette/crc32_fold.h"

#include "diskette/crc32.h"

CrcFoldConstants g_crcFold;

std::uint32_t CrcPowerOfX(std::uint32_t n) {
  std::uint32_t r = 0x80000000u;  // x^0
  while (n-- != 0) r = (r & 1) ? (r >> 1) ^ CRC_POLYNOMIAL : r >> 1;
  return r;
}

// A reflected 64-bit operand times the constant placed in a reflected
// 64-bit word gives the product times x in the 128-bit reflected form, so
// moving a half on by n bits takes x^(n-1) mod P.
static std::uint64_t FoldConstant(std::uint32_t n) { return static_cast<std::uint64_t>(CrcPowerOfX(n - 1)) << 32; }

void CrcFoldSetUp(void) {
  g_crcFold.by512[0] = FoldConstant(512 + 64);
  g_crcFold.by512[1] = FoldConstant(512);
#if ZK_CRC_FOLD
  __builtin_cpu_init();
  g_crcFold.ready = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
#else
  g_crcFold.ready = false;
#endif
}

#if ZK_CRC_FOLD
ZK_CRC_FOLD_TARGET std::uint32_t CrcFoldEnd(const CrcFoldState* s) {
  // The 64 bytes of the accumulators have, from a zero register, the CRC
  // of everything folded into them.
  alignas(16) std::uint8_t rest[64];
  for (int i = 0; i < 4; i++) _mm_store_si128(reinterpret_cast<__m128i*>(rest + 16 * i), s->x[i]);
  std::uint32_t crc = 0;
  for (int i = 0; i < 64; i += 8) crc = CrcUpdate8(crc, rest + i);
  return crc;
}

ZK_CRC_FOLD_TARGET std::size_t CrcFoldRun(std::uint32_t* crc, const std::uint8_t* bytes, std::size_t count) {
  CrcFoldState s;
  CrcFoldBegin(&s, *crc, bytes);
  __m128i k = CrcFoldKey();
  std::size_t done = 64;
  for (; done + 64 <= count; done += 64) CrcFoldBlock(&s, k, bytes + done);
  *crc = CrcFoldEnd(&s);
  return done;
}
#endif
