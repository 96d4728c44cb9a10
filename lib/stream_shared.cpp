// The operations every stream has on top of its six: flush, buffer size,
// text lines, strings, and stepping back one byte.
#include <cstring>

#include "lib/memory.h"
#include "lib/stream_internal.h"

using namespace stream_detail;

namespace {

// Builds flushing, rebuffering, line input and text output on the disk window fields and the
// stream's own seek, byte and block calls. Flush writes the window between windowStart and
// windowEnd; StreamFlush wraps it so that a failure on a stream being replaced is noted.
// StreamReadLine takes bytes one at a time and relies on StreamUnreadByte to give back a byte read
// too far.
int Flush(Stream* stream);

}  // namespace

int StreamFlush(Stream* stream) {
  if (stream == nullptr) return ERR_WRITE;
  int result = Flush(stream);
  NoteReplaceFailure(stream);
  return result;
}

namespace {

int Flush(Stream* stream) {
  if ((stream->flags & kAccessMask) == 0 || stream->dirty == 0) return 0;
  if (stream->filePosition != stream->windowStart && !PlatformSeek(stream, stream->windowStart)) {
    stream->status = ERR_SEEK;
    return ERR_SEEK;
  }
  auto length = static_cast<std::uint16_t>(stream->windowEnd - stream->windowStart);
  std::uint16_t put = 0;
  if (!PlatformWrite(stream, stream->buffer, length, &put)) {
    stream->status = ERR_WRITE;
    return ERR_WRITE;
  }
  // With a window of 512 to 1024 and 300 bytes put, dirty stays set and filePosition is 812; the
  // next flush therefore seeks back to 512 and writes the whole window again.
  if (put < length) {
    stream->status = ERR_DISK_FULL;
    return ERR_DISK_FULL;
  }
  stream->dirty = 0;
  stream->status = ERR_OK;
  return 0;
}

}  // namespace

int StreamSetBuffer(Stream* stream, std::uint16_t size) {
  if (stream == nullptr) return kSetBufferFailure;
  // Memory and paged streams keep their data elsewhere; their window fields
  // mean other things and stay as they are.
  if (!IsDiskStream(stream)) return 0;
  // Bytes still in the buffer are given up here: a file being replaced
  // then lacks them.
  if (stream->dirty == 1 && stream->replaceName != nullptr && stream->replaceStatus == 0) {
    stream->replaceStatus = ERR_WRITE;
  }
  std::uint16_t previous = stream->bufferSize;
  if (stream->buffer != nullptr) FarFree(stream->buffer);
  stream->buffer = nullptr;
  stream->bufferSize = 0;
  int result = 0;
  if (size != 0) {
    stream->buffer = static_cast<std::uint8_t*>(FarAlloc(size));
    if (stream->buffer != nullptr) {
      stream->bufferSize = size;
    } else {
      result = kSetBufferFailure;
      // Falls back to the old size so the stream stays buffered, though the call still reports
      // failure. If this allocation fails too, the stream is left with no buffer and bufferSize 0.
      if (previous != 0) {
        stream->buffer = static_cast<std::uint8_t*>(FarAlloc(previous));
        if (stream->buffer != nullptr) stream->bufferSize = previous;
      }
    }
  }
  EmptyWindowAtPosition(stream);
  stream->dirty = 0;
  stream->origin = 0;
  stream->status = static_cast<std::int16_t>(result);
  return result;
}

int StreamReadLine(Stream* stream, char* buffer, std::uint16_t size) {
  if (buffer == nullptr || size == 0) return ERR_READ;
  buffer[0] = '\0';
  // A line needs room for one character and the terminator.
  if (stream == nullptr || size < 2) return ERR_READ;
  std::uint16_t stored = 0;
  for (;;) {
    int c = StreamGetByte(stream);
    // A negative code wins over text already stored: a last line without a break comes back in
    // buffer together with that code, so the caller must look at both.
    if (c < 0) {
      buffer[stored] = '\0';
      return c;
    }
    if (c == '\n') break;
    if (c == '\r') {
      int next = StreamGetByte(stream);
      if (next >= 0 && next != '\n') StreamUnreadByte(stream);
      break;
    }
    buffer[stored++] = static_cast<char>(c);
    if (stream->status != 0) {
      buffer[stored] = '\0';
      return stream->status;
    }
    // With size 5, "abcdef" stores "abcd" and returns 0; "ef" and the line break stay for the next
    // call.
    if (stored == size - 1) break;
  }
  buffer[stored] = '\0';
  return 0;
}

int StreamWriteString(Stream* stream, const char* text) {
  if (stream == nullptr || text == nullptr) return ERR_WRITE;
  std::size_t length = std::strlen(text);
  // The block count has 16 bits; uncapped, a length of 65537 would wrap to 1.
  if (length > 0xFFFF) length = 0xFFFF;
  CallWriteBlock(stream, text, static_cast<std::uint16_t>(length));
  return stream->status;
}

int StreamUnreadByte(Stream* stream) {
  if (stream == nullptr) return ERR_SEEK;
  return CallSeek(stream, -1, 1);
}

int StreamWriteText(Stream* stream, const char* text) {
  if (stream == nullptr || text == nullptr) return ERR_WRITE;
  for (const char* p = text; *p != '\0'; ++p) {
    int result;
    if (*p == '\n') {
      result = CallWriteByte(stream, '\r');
      if (result != 0) return result;
    }
    result = CallWriteByte(stream, static_cast<std::uint8_t>(*p));
    if (result != 0) return result;
  }
  return 0;
}
