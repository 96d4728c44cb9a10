// The disk back end's platform file calls. They keep filePosition in step
// with the platform's file pointer, or mark it unknown when a call fails.
#include "host/dos/dos.h"
#include "lib/stream_internal.h"

namespace stream_detail {

// Carries out seeks, reads and writes on a stream's handle and reports through the bool result. A
// caller first brings the platform pointer to the right place with one of the two seek calls, then
// transfers. Success advances filePosition by the bytes moved, so a later PlatformSeekToPosition
// can skip a needless seek.
bool PlatformSeek(Stream* stream, StreamOffset target) {
  std::int32_t reached = 0;
  if (target < 0 || target > INT32_MAX ||
      host::dos::System().Seek(stream->handle, static_cast<std::int32_t>(target), host::dos::kSeekSet, &reached) != 0) {
    stream->filePosition = kUnknownFilePosition;
    return false;
  }
  stream->filePosition = reached;
  return true;
}

bool PlatformSeekToPosition(Stream* stream) {
  if (stream->filePosition == stream->position) return true;
  return PlatformSeek(stream, stream->position);
}

bool PlatformRead(Stream* stream, void* destination, std::uint16_t count, std::uint16_t* done) {
  std::uint32_t got = 0;
  *done = 0;
  if (host::dos::System().Read(stream->handle, destination, count, &got) != 0 || got > count) {
    stream->filePosition = kUnknownFilePosition;
    return false;
  }
  *done = static_cast<std::uint16_t>(got);
  stream->filePosition += *done;
  return true;
}

bool PlatformWrite(Stream* stream, const void* source, std::uint16_t count, std::uint16_t* done) {
  std::uint32_t put = 0;
  *done = 0;
  if (host::dos::System().Write(stream->handle, source, count, &put) != 0 || put > count) {
    stream->filePosition = kUnknownFilePosition;
    return false;
  }
  *done = static_cast<std::uint16_t>(put);
  // A short write still returns true: 200 of 512 bytes advances filePosition by 200, and the
  // caller must compare done with count, as Flush does.
  stream->filePosition += *done;
  return true;
}

}  // namespace stream_detail
