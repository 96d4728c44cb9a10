// The check file's message digest: MD5 with the additive constant of step
// 57 (message word 8, rotation 6) changed to 0x6FA97E4F. Every check file
// holds digests made this way, so the change is part of the format.
#pragma once

#include <cstddef>
#include <cstdint>

struct Md5Context {
  std::uint32_t count[2];  // message bits fed so far, low word first
  std::uint32_t state[4];  // chaining values
  std::uint8_t input[64];  // bytes of the block not yet transformed
  std::uint8_t digest[16]; // filled by Md5Final
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const std::uint8_t* bytes, std::size_t count);
// Completes the message and leaves the 16 digest bytes in `digest`.
void Md5Final(Md5Context* context);

// One 64-byte block into the chaining values.
void Md5Transform(std::uint32_t state[4], const std::uint8_t* block);

// Adds `count` bytes to the bit count and returns the position in the
// input block before they were added.
std::size_t Md5CountBytes(Md5Context* context, std::size_t count);
