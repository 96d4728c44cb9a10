// Pieces the stream back ends share: calling a stream's operations in
// either build, the empty window, and the platform file calls.
#pragma once

#include <cstdint>

#include "lib/status.h"
#include "lib/stream.h"

namespace stream_detail {

// filePosition when nobody knows where the platform's file pointer stands
// (after a failed read, write or seek): the next transfer seeks first.
constexpr StreamOffset kUnknownFilePosition = INT32_MIN;

constexpr std::uint16_t kAccessMask = 0x0003;

inline bool IsDiskStream(const Stream* stream) {
#if ZKLIB_DISK
  (void)stream;
  return true;
#else
  return (stream->flags & (OPEN_MEMORY | OPEN_PAGED)) == 0;
#endif
}

// The failure code of a buffer allocation in StreamSetBuffer.
constexpr int kSetBufferFailure =
#if ZKLIB_DISK
    ERR_NO_MEMORY;
#else
    ERR_NO_FAR_MEMORY;
#endif

// The window is empty at the position: the state after opening and after
// every seek outside the window.
inline void EmptyWindowAtPosition(Stream* stream) {
  stream->windowStart = stream->position;
  stream->windowEnd = stream->bufferSize != 0 ? stream->position : -1;
  stream->cursor = stream->buffer;
}

// The six operations, through the record in the full build and directly in
// the diskette checker's build.
inline std::uint16_t CallReadBlock(Stream* stream, void* destination, std::uint16_t count) {
#if ZKLIB_DISK
  return DiskReadBlock(stream, destination, count);
#else
  return stream->ReadBlock(stream, destination, count);
#endif
}

inline int CallReadByte(Stream* stream) {
#if ZKLIB_DISK
  return DiskReadByte(stream);
#else
  return stream->ReadByte(stream);
#endif
}

inline std::uint16_t CallWriteBlock(Stream* stream, const void* source, std::uint16_t count) {
#if ZKLIB_DISK
  return DiskWriteBlock(stream, source, count);
#else
  return stream->WriteBlock(stream, source, count);
#endif
}

inline int CallWriteByte(Stream* stream, std::uint8_t value) {
#if ZKLIB_DISK
  return DiskWriteByte(stream, value);
#else
  return stream->WriteByte(stream, value);
#endif
}

inline int CallSeek(Stream* stream, std::int32_t offset, int whence) {
#if ZKLIB_DISK
  return DiskSeek(stream, offset, whence);
#else
  return stream->Seek(stream, offset, whence);
#endif
}

// Platform file calls of the disk back end. Each keeps filePosition
// truthful: it advances on success and becomes unknown on failure.
bool PlatformSeek(Stream* stream, StreamOffset target);  // false past 32-bit signed offsets
bool PlatformSeekToPosition(Stream* stream);  // only when not already there
bool PlatformRead(Stream* stream, void* destination, std::uint16_t count, std::uint16_t* done);
bool PlatformWrite(Stream* stream, const void* source, std::uint16_t count, std::uint16_t* done);

// Whole-file replace (OPEN_REPLACE, see stream.h). OpenReplaceTemporary
// creates the temporary for `name` and keeps both names in the record, or
// returns StreamOpen's failure with nothing left behind; CloseReplacing is
// the close of such a stream and always releases the record.
int OpenReplaceTemporary(Stream* stream, const char* name, int* handle);
int CloseReplacing(Stream* stream);

// Remembers the stream's failure, if it has one, for a replace stream's
// close: a later success must not make a file with a gap pass for whole.
inline void NoteReplaceFailure(Stream* stream) {
  if (stream->replaceName != nullptr && stream->replaceStatus == 0 && stream->status != 0) {
    stream->replaceStatus = stream->status;
  }
}

#if !ZKLIB_DISK
void InstallDiskOperations(Stream* stream);
// Back ends of the setup program's build; each returns StreamOpen's result
// and releases what it took when it fails (the record stays the caller's).
int OpenMemoryStream(Stream* stream);
int OpenPagedStream(Stream* stream);
#endif

// The target of a seek on a stream without a window: from the start (0),
// from the position (1) or from `end` (2). False, with status -257, for
// another origin or a target outside 32 bits.
inline bool SeekTarget(Stream* stream, std::int32_t offset, int whence, std::int32_t end, std::int32_t* target) {
  std::int64_t t = offset;
  if (whence == 1) {
    t += stream->position;
  } else if (whence == 2) {
    t += end;
  } else if (whence != 0) {
    stream->status = ERR_SEEK;
    return false;
  }
  if (t < INT32_MIN || t > INT32_MAX) {
    stream->status = ERR_SEEK;
    return false;
  }
  *target = static_cast<std::int32_t>(t);
  return true;
}

#if !ZKLIB_DISK
// Byte transfers of the memory and paged back ends: a block of one byte
// through the stream's own block operation.
inline int BlockReadByte(Stream* stream) {
  if (stream == nullptr) return ERR_READ;
  std::uint8_t value = 0;
  stream->ReadBlock(stream, &value, 1);
  return stream->status != 0 ? stream->status : value;
}

inline int BlockWriteByte(Stream* stream, std::uint8_t value) {
  if (stream == nullptr) return ERR_WRITE;
  stream->WriteBlock(stream, &value, 1);
  return stream->status;
}

// A write of `count` bytes at the position of a windowless stream: false,
// with status -259, before the start, past what a position can name, or
// from no source.
inline bool WritableRange(Stream* stream, const void* source, std::uint16_t count) {
  std::int64_t end = static_cast<std::int64_t>(stream->position) + count;
  if (source == nullptr || stream->position < 0 || end > INT32_MAX) {
    stream->status = ERR_MEMORY_STREAM;
    return false;
  }
  return true;
}
#endif

}  // namespace stream_detail
