// The 64 steps of the digest's block transform, shared by the plain
// transform and the pass that runs the CRC alongside. `between(k)` runs
// after every eighth step (k = 0..7), so independent work can be laid in
// the gaps of the steps' long dependency chain.
#pragma once

#include <cstdint>
#include <cstring>

namespace md5_detail {

// Valid for n from 1 to 31, since n = 0 would shift by 32, which is undefined; the steps use 4 to
// 23. Rotate(0x80000001, 4) gives 0x00000018.
inline std::uint32_t Rotate(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Builds each word from single bytes, lowest first, so the result depends on neither the host's
// byte order nor the block's alignment: bytes 01 02 03 04 become 0x04030201. The casts come before
// the shifts because a byte of 0x80 or more shifted by 24 would not fit a signed int.
inline void LoadWords(std::uint32_t x[16], const std::uint8_t* block) {
  for (int i = 0; i < 16; i++) {
    const std::uint8_t* p = block + 4 * i;
    x[i] = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  }
}

// Each step adds the message word and the constant first, as they do not
// wait for the previous step; only the function of b, c and d and the
// rotation stay on the chain. G's two halves are added separately, so
// only (b & d) waits for b.
#define ZK_MD5_F(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
// The inner parentheses matter for speed only: c ^ d can be computed before b, the newest value,
// is ready.
#define ZK_MD5_H(b, c, d) ((b) ^ ((c) ^ (d)))
#define ZK_MD5_I(b, c, d) ((c) ^ ((b) | ~(d)))
// Expands to several statements without a block around them, so it must not be the body of an
// unbraced if or loop. The first argument after f is the variable that changes; the other three
// are only read.
#define ZK_MD5_STEP(f, a, b, c, d, xk, s, t) \
  (a) += (xk) + (t);                         \
  (a) += f((b), (c), (d));                   \
  (a) = Rotate((a), (s)) + (b)
// The two halves can be added instead of combined with OR because no bit is set in both: d selects
// b where it is 1 and c where it is 0, so no carry can arise between them.
#define ZK_MD5_STEP_G(a, b, c, d, xk, s, t) \
  (a) += (xk) + (t);                        \
  (a) += ~(d) & (c);                        \
  (a) += (d) & (b);                         \
  (a) = Rotate((a), (s)) + (b)

// Updates state by one block. The callback gets only the gap number and runs while state still
// holds the old values, so it must neither change state nor expect the new ones there. An empty
// callback gives the plain transform.
template <typename Between>
inline void Md5Rounds(std::uint32_t state[4], const std::uint8_t* block, Between between) {
  std::uint32_t x[16];
  // The whole block is copied before the first step, so nothing later reads from block.
  LoadWords(x, block);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  // The variables change roles instead of moving their values: each step writes its first
  // variable, which the next step uses as its b. After four steps the names line up again, so
  // every group of four starts with a. This first round takes the message words in order, 0 to 15.
  ZK_MD5_STEP(ZK_MD5_F, a, b, c, d, x[0], 7, 0xD76AA478u);
  ZK_MD5_STEP(ZK_MD5_F, d, a, b, c, x[1], 12, 0xE8C7B756u);
  ZK_MD5_STEP(ZK_MD5_F, c, d, a, b, x[2], 17, 0x242070DBu);
  ZK_MD5_STEP(ZK_MD5_F, b, c, d, a, x[3], 22, 0xC1BDCEEEu);
  ZK_MD5_STEP(ZK_MD5_F, a, b, c, d, x[4], 7, 0xF57C0FAFu);
  ZK_MD5_STEP(ZK_MD5_F, d, a, b, c, x[5], 12, 0x4787C62Au);
  ZK_MD5_STEP(ZK_MD5_F, c, d, a, b, x[6], 17, 0xA8304613u);
  ZK_MD5_STEP(ZK_MD5_F, b, c, d, a, x[7], 22, 0xFD469501u);
  between(0);
  ZK_MD5_STEP(ZK_MD5_F, a, b, c, d, x[8], 7, 0x698098D8u);
  ZK_MD5_STEP(ZK_MD5_F, d, a, b, c, x[9], 12, 0x8B44F7AFu);
  ZK_MD5_STEP(ZK_MD5_F, c, d, a, b, x[10], 17, 0xFFFF5BB1u);
  ZK_MD5_STEP(ZK_MD5_F, b, c, d, a, x[11], 22, 0x895CD7BEu);
  ZK_MD5_STEP(ZK_MD5_F, a, b, c, d, x[12], 7, 0x6B901122u);
  ZK_MD5_STEP(ZK_MD5_F, d, a, b, c, x[13], 12, 0xFD987193u);
  ZK_MD5_STEP(ZK_MD5_F, c, d, a, b, x[14], 17, 0xA679438Eu);
  ZK_MD5_STEP(ZK_MD5_F, b, c, d, a, x[15], 22, 0x49B40821u);
  between(1);

  // Second round: the word index starts at 1 and grows by 5 modulo 16, giving 1, 6, 11, 0, 5 and
  // so on, so each word is used once.
  ZK_MD5_STEP_G(a, b, c, d, x[1], 5, 0xF61E2562u);
  ZK_MD5_STEP_G(d, a, b, c, x[6], 9, 0xC040B340u);
  ZK_MD5_STEP_G(c, d, a, b, x[11], 14, 0x265E5A51u);
  ZK_MD5_STEP_G(b, c, d, a, x[0], 20, 0xE9B6C7AAu);
  ZK_MD5_STEP_G(a, b, c, d, x[5], 5, 0xD62F105Du);
  ZK_MD5_STEP_G(d, a, b, c, x[10], 9, 0x02441453u);
  ZK_MD5_STEP_G(c, d, a, b, x[15], 14, 0xD8A1E681u);
  ZK_MD5_STEP_G(b, c, d, a, x[4], 20, 0xE7D3FBC8u);
  between(2);
  ZK_MD5_STEP_G(a, b, c, d, x[9], 5, 0x21E1CDE6u);
  ZK_MD5_STEP_G(d, a, b, c, x[14], 9, 0xC33707D6u);
  ZK_MD5_STEP_G(c, d, a, b, x[3], 14, 0xF4D50D87u);
  ZK_MD5_STEP_G(b, c, d, a, x[8], 20, 0x455A14EDu);
  ZK_MD5_STEP_G(a, b, c, d, x[13], 5, 0xA9E3E905u);
  ZK_MD5_STEP_G(d, a, b, c, x[2], 9, 0xFCEFA3F8u);
  ZK_MD5_STEP_G(c, d, a, b, x[7], 14, 0x676F02D9u);
  ZK_MD5_STEP_G(b, c, d, a, x[12], 20, 0x8D2A4C8Au);
  between(3);

  // Third round: the word index starts at 5 and grows by 3 modulo 16, giving 5, 8, 11, 14, 1 and
  // so on.
  ZK_MD5_STEP(ZK_MD5_H, a, b, c, d, x[5], 4, 0xFFFA3942u);
  ZK_MD5_STEP(ZK_MD5_H, d, a, b, c, x[8], 11, 0x8771F681u);
  ZK_MD5_STEP(ZK_MD5_H, c, d, a, b, x[11], 16, 0x6D9D6122u);
  ZK_MD5_STEP(ZK_MD5_H, b, c, d, a, x[14], 23, 0xFDE5380Cu);
  ZK_MD5_STEP(ZK_MD5_H, a, b, c, d, x[1], 4, 0xA4BEEA44u);
  ZK_MD5_STEP(ZK_MD5_H, d, a, b, c, x[4], 11, 0x4BDECFA9u);
  ZK_MD5_STEP(ZK_MD5_H, c, d, a, b, x[7], 16, 0xF6BB4B60u);
  ZK_MD5_STEP(ZK_MD5_H, b, c, d, a, x[10], 23, 0xBEBFBC70u);
  between(4);
  ZK_MD5_STEP(ZK_MD5_H, a, b, c, d, x[13], 4, 0x289B7EC6u);
  ZK_MD5_STEP(ZK_MD5_H, d, a, b, c, x[0], 11, 0xEAA127FAu);
  ZK_MD5_STEP(ZK_MD5_H, c, d, a, b, x[3], 16, 0xD4EF3085u);
  ZK_MD5_STEP(ZK_MD5_H, b, c, d, a, x[6], 23, 0x04881D05u);
  ZK_MD5_STEP(ZK_MD5_H, a, b, c, d, x[9], 4, 0xD9D4D039u);
  ZK_MD5_STEP(ZK_MD5_H, d, a, b, c, x[12], 11, 0xE6DB99E5u);
  ZK_MD5_STEP(ZK_MD5_H, c, d, a, b, x[15], 16, 0x1FA27CF8u);
  ZK_MD5_STEP(ZK_MD5_H, b, c, d, a, x[2], 23, 0xC4AC5665u);
  between(5);

  // Fourth round: the word index starts at 0 and grows by 7 modulo 16, giving 0, 7, 14, 5, 12 and
  // so on.
  ZK_MD5_STEP(ZK_MD5_I, a, b, c, d, x[0], 6, 0xF4292244u);
  ZK_MD5_STEP(ZK_MD5_I, d, a, b, c, x[7], 10, 0x432AFF97u);
  ZK_MD5_STEP(ZK_MD5_I, c, d, a, b, x[14], 15, 0xAB9423A7u);
  ZK_MD5_STEP(ZK_MD5_I, b, c, d, a, x[5], 21, 0xFC93A039u);
  ZK_MD5_STEP(ZK_MD5_I, a, b, c, d, x[12], 6, 0x655B59C3u);
  ZK_MD5_STEP(ZK_MD5_I, d, a, b, c, x[3], 10, 0x8F0CCC92u);
  ZK_MD5_STEP(ZK_MD5_I, c, d, a, b, x[10], 15, 0xFFEFF47Du);
  ZK_MD5_STEP(ZK_MD5_I, b, c, d, a, x[1], 21, 0x85845DD1u);
  between(6);
  // The check file's own constant for this step.
  ZK_MD5_STEP(ZK_MD5_I, a, b, c, d, x[8], 6, 0x6FA97E4Fu);
  ZK_MD5_STEP(ZK_MD5_I, d, a, b, c, x[15], 10, 0xFE2CE6E0u);
  ZK_MD5_STEP(ZK_MD5_I, c, d, a, b, x[6], 15, 0xA3014314u);
  ZK_MD5_STEP(ZK_MD5_I, b, c, d, a, x[13], 21, 0x4E0811A1u);
  ZK_MD5_STEP(ZK_MD5_I, a, b, c, d, x[4], 6, 0xF7537E82u);
  ZK_MD5_STEP(ZK_MD5_I, d, a, b, c, x[11], 10, 0xBD3AF235u);
  ZK_MD5_STEP(ZK_MD5_I, c, d, a, b, x[2], 15, 0x2AD7D2BBu);
  ZK_MD5_STEP(ZK_MD5_I, b, c, d, a, x[9], 21, 0xEB86D391u);
  between(7);

  // The block's result is added to the old chaining values modulo 2^32, not stored over them, so
  // each block's outcome depends on all blocks before it. The order a, b, c, d matches the loading
  // above, as 64 steps are a whole number of role cycles.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

#undef ZK_MD5_F
#undef ZK_MD5_STEP_G
#undef ZK_MD5_H
#undef ZK_MD5_I
#undef ZK_MD5_STEP

}  // namespace md5_detail
