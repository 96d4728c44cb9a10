// Filling and copying far memory a word at a time.
#include "lib/memory_internal.h"

void FarFill(void* destination, std::uint8_t value, std::uint16_t count) {
  if (destination == nullptr) return;
  auto* to = static_cast<std::uint8_t*>(destination);
  const std::uint16_t word = static_cast<std::uint16_t>(value | (value << 8));
  for (std::uint16_t i = 0; i < count / 2; ++i) MemWriteWord(to + 2 * i, word);
  if (count & 1) to[count - 1] = value;
}

void FarCopy(void* destination, const void* source, std::uint16_t count) {
  if (destination == nullptr || source == nullptr) return;
  auto* to = static_cast<std::uint8_t*>(destination);
  const auto* from = static_cast<const std::uint8_t*>(source);
  // Forwards, word by word: overlapping is fine only with the destination
  // below the source.
  for (std::uint16_t i = 0; i < count / 2; ++i) MemWriteWord(to + 2 * i, MemReadWord(from + 2 * i));
  if (count & 1) to[count - 1] = from[count - 1];
}
