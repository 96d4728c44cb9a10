/*
 * Computes the check file's digest over a message fed in pieces of any size. Md5Init must come
 * first, then any number of Md5Update calls, then Md5Final, which pads through Md5Update itself.
 * Between calls the input block holds fewer than 64 pending bytes, and their number is not stored
 * but derived from the bit count.
 */
#include "diskette/md5.h"

#include <cstring>

#include "diskette/md5_rounds.h"

void Md5Transform(std::uint32_t state[4], const std::uint8_t* block) {
  md5_detail::Md5Rounds(state, block, [](int) {});
}

void Md5Init(Md5Context* context) {
  context->count[0] = context->count[1] = 0;
  context->state[0] = 0x67452301u;
  context->state[1] = 0xEFCDAB89u;
  context->state[2] = 0x98BADCFEu;
  context->state[3] = 0x10325476u;
  std::memset(context->input, 0, sizeof context->input);
  std::memset(context->digest, 0, sizeof context->digest);
}

// The two count words act as one 64-bit number, so a carry out of the low word reaches the high
// one.
std::size_t Md5CountBytes(Md5Context* context, std::size_t count) {
  std::size_t index = (context->count[0] >> 3) & 0x3F;
  std::uint64_t bits = (static_cast<std::uint64_t>(context->count[1]) << 32 | context->count[0]) +
                       (static_cast<std::uint64_t>(count) << 3);
  context->count[0] = static_cast<std::uint32_t>(bits);
  context->count[1] = static_cast<std::uint32_t>(bits >> 32);
  return index;
}

void Md5Update(Md5Context* context, const std::uint8_t* bytes, std::size_t count) {
  std::size_t index = Md5CountBytes(context, count);
  std::size_t room = 64 - index;
  std::size_t i = 0;
  // With 60 bytes pending and 200 new ones, room is 4: those complete the block, two or more whole
  // blocks follow at 4, 68 and 132, and the last 4 bytes wait in input.
  if (count >= room) {
    std::memcpy(context->input + index, bytes, room);
    Md5Transform(context->state, context->input);
    // Whole blocks in place, the chaining values kept in registers.
    std::uint32_t chain[4] = {context->state[0], context->state[1], context->state[2], context->state[3]};
    for (i = room; i + 63 < count; i += 64) md5_detail::Md5Rounds(chain, bytes + i, [](int) {});
    for (int k = 0; k < 4; k++) context->state[k] = chain[k];
    index = 0;
  }
  std::memcpy(context->input + index, bytes + i, count - i);
}

static void StoreLittle32(std::uint8_t* out, std::uint32_t value) {
  out[0] = static_cast<std::uint8_t>(value);
  out[1] = static_cast<std::uint8_t>(value >> 8);
  out[2] = static_cast<std::uint8_t>(value >> 16);
  out[3] = static_cast<std::uint8_t>(value >> 24);
}

void Md5Final(Md5Context* context) {
  static const std::uint8_t kPadding[64] = {0x80};
  // The length is saved before padding, because Md5Update counts the padding bytes too.
  std::uint8_t bits[8];
  StoreLittle32(bits, context->count[0]);
  StoreLittle32(bits + 4, context->count[1]);
  std::size_t index = (context->count[0] >> 3) & 0x3F;
  // Padding ends at position 56 of a block, leaving 8 bytes for the length. With 3 bytes pending
  // it is 53; with 56 pending it is 64, running into a second block.
  std::size_t padding = index < 56 ? 56 - index : 120 - index;
  Md5Update(context, kPadding, padding);
  Md5Update(context, bits, 8);
  for (int i = 0; i < 4; i++) StoreLittle32(context->digest + 4 * i, context->state[i]);
}
