#include "diskette/key_search.h"

#include <cstdint>
#include <cstring>

#include "lib/status.h"

int FindKey(Stream* stream, const char* key, int fFromStart) {
  std::size_t length = std::strlen(key);
  if (length > KEY_MAX_LENGTH) return KEY_NOT_FOUND;
  if (fFromStart && DiskSeek(stream, 0, 0) != 0) return KEY_UNREADABLE;
  if (length == 0) return KEY_FOUND;

  const std::uint8_t* k = reinterpret_cast<const std::uint8_t*>(key);
  // border[m]: length of the longest proper prefix of key[0..m) that is
  // also its suffix, where a partial match goes on after a mismatch.
  std::uint8_t border[KEY_MAX_LENGTH + 1];
  border[0] = border[1] = 0;
  for (std::size_t m = 1, b = 0; m < length; m++) {
    while (b > 0 && k[m] != k[b]) b = border[b];
    if (k[m] == k[b]) b++;
    border[m + 1] = static_cast<std::uint8_t>(b);
  }

  std::size_t matched = 0;
  for (;;) {
    int c;
    if (stream->position < stream->windowEnd) {
      StreamOffset available = stream->windowEnd - stream->position;
      if (matched == 0) {
        // Nothing matched yet: skip straight to the next candidate start.
        const void* hit = std::memchr(stream->cursor, k[0], static_cast<std::size_t>(available));
        StreamOffset skip = hit ? static_cast<const std::uint8_t*>(hit) - stream->cursor : available;
        stream->cursor += skip;
        stream->position += skip;
        if (!hit) continue;
      }
      c = *stream->cursor++;
      stream->position++;
    } else {
      c = DiskReadByte(stream);
      if (c < 0) return c == ERR_EOF ? KEY_NOT_FOUND : KEY_UNREADABLE;
    }
    while (matched > 0 && c != k[matched]) matched = border[matched];
    if (c == k[matched]) matched++;
    if (matched == length) return KEY_FOUND;
  }
}
