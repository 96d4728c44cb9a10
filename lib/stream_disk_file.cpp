// The disk back end: a file seen through a buffer window. Byte-sized
// transfers go through the buffer, so that reading or writing a byte at a
// time costs one platform call per buffer; transfers of at least the
// buffer's size go straight to the file.
#include <algorithm>

#include "host/dos/dos.h"
#include "lib/memory.h"
#include "lib/stream_internal.h"

using namespace stream_detail;

namespace {

// Keeps one buffer per stream as a window on the file bytes from windowStart up to windowEnd, with
// cursor following position inside it. Reads and writes first use what the window can serve, then
// flush it, then load a new window for a small rest or transfer a large rest directly. A seek
// inside the window moves only position and cursor; one that needs the platform flushes and
// empties it. Writes and seeks run behind wrappers that record a failure for a replace stream's
// close. A stream without a buffer transfers straight at its position.
bool Buffered(const Stream* stream) { return stream->bufferSize != 0; }

// The end is exclusive. Without a buffer windowEnd is -1, and after a failed seek start, end and
// position are all -1, so the test fails in both cases.
bool InWindow(const Stream* stream) {
  return stream->windowStart <= stream->position && stream->position < stream->windowEnd;
}

std::uint16_t ReadUnbuffered(Stream* stream, std::uint8_t* destination, std::uint16_t count) {
  if (!PlatformSeekToPosition(stream)) {
    stream->status = ERR_SEEK;
    return 0;
  }
  std::uint16_t got = 0;
  if (!PlatformRead(stream, destination, count, &got)) {
    stream->status = ERR_READ;
    return 0;
  }
  stream->position += got;
  if (got == count) {
    stream->status = ERR_OK;
    return count;
  }
  // A short count is not a platform failure: of 100 bytes asked for, 0 gives ERR_EOF, while 40
  // gives ERR_SHORT_READ and returns 40.
  stream->status = got == 0 ? ERR_EOF : ERR_SHORT_READ;
  return got;
}

std::uint16_t WriteUnbuffered(Stream* stream, const std::uint8_t* source, std::uint16_t count) {
  if (!PlatformSeekToPosition(stream)) {
    stream->status = ERR_SEEK;
    return 0;
  }
  std::uint16_t put = 0;
  if (!PlatformWrite(stream, source, count, &put)) {
    stream->status = ERR_WRITE;
    return 0;
  }
  stream->position += put;
  // The platform call succeeded but took fewer bytes, which is how a full disk shows itself. The
  // position already counts the bytes that were taken.
  if (put < count) {
    stream->status = ERR_DISK_FULL;
    return put;
  }
  stream->status = ERR_OK;
  return count;
}

}  // namespace

std::uint16_t DiskReadBlock(Stream* stream, void* destination, std::uint16_t count) {
  if (stream == nullptr) return 0;
  if (count == 0) {
    stream->status = ERR_OK;
    return 0;
  }
  if (destination == nullptr) {
    stream->status = ERR_READ;
    return 0;
  }
  auto* out = static_cast<std::uint8_t*>(destination);
  if (!Buffered(stream)) return ReadUnbuffered(stream, out, count);

  std::uint16_t delivered = 0;
  std::uint16_t rest = count;
  // With a window of 0 to 1000 and position 990, a read of 50 takes 10 bytes here and leaves a
  // rest of 40 for the file.
  if (InWindow(stream)) {
    auto m = static_cast<std::uint16_t>(
        std::min<StreamOffset>(rest, stream->windowEnd - stream->position));
    FarCopy(out, stream->cursor, m);
    stream->cursor += m;
    stream->position += m;
    out += m;
    delivered += m;
    rest -= m;
    if (rest == 0) {
      stream->status = ERR_OK;
      return count;
    }
  }

  // The refill below overwrites the buffer, so dirty bytes must reach the file first. On failure
  // the bytes already copied from the window still count.
  if (StreamFlush(stream) != 0) return delivered;

  if (rest < stream->bufferSize) {
    std::uint16_t got = 0;
    if (!PlatformSeekToPosition(stream)) {
      stream->status = ERR_SEEK;
      return delivered;
    }
    if (!PlatformRead(stream, stream->buffer, stream->bufferSize, &got)) {
      EmptyWindowAtPosition(stream);  // the buffer no longer holds the window
      stream->status = ERR_READ;
      return delivered;
    }
    // The window is set to the bytes really read, not to the buffer's size, so a short read near
    // the end of the file never exposes stale buffer contents.
    stream->windowStart = stream->position;
    stream->windowEnd = stream->position + got;
    stream->dirty = 0;
    stream->cursor = stream->buffer;
    std::uint16_t take = std::min(got, rest);
    FarCopy(out, stream->cursor, take);
    stream->cursor += take;
    stream->position += take;
    delivered += take;
    // The status describes this last platform read, not the whole call: 10 bytes from the window
    // followed by an empty read return 10 with ERR_EOF.
    if (got < rest) {
      stream->status = got == 0 ? ERR_EOF : ERR_SHORT_READ;
      return delivered;
    }
    stream->status = ERR_OK;
    return count;
  }

  // Large rest: straight into the caller's memory, from the window's end
  // on, so the window stays as it is.
  if (!PlatformSeekToPosition(stream)) {
    stream->status = ERR_SEEK;
    return delivered;
  }
  std::uint16_t got = 0;
  bool ok = PlatformRead(stream, out, rest, &got);
  stream->position += got;
  if (!ok) {
    stream->status = ERR_READ;
    return delivered;
  }
  delivered += got;
  if (got == rest) {
    stream->status = ERR_OK;
    return count;
  }
  stream->status = got == 0 ? ERR_EOF : ERR_SHORT_READ;
  return delivered;
}

int DiskReadByte(Stream* stream) {
  if (stream == nullptr) return ERR_READ;
  // The quick path needs no buffer check, because an unbuffered stream's window end of -1 keeps it
  // out.
  if (stream->windowStart <= stream->position && stream->position < stream->windowEnd) {
    stream->position++;
    return *stream->cursor++;
  }
  std::uint8_t value = 0;
  // Values 0 to 255 are data; otherwise the status left by the block read is the result.
  if (DiskReadBlock(stream, &value, 1) == 1) return value;
  return stream->status;
}

namespace {

std::uint16_t WriteBlock(Stream* stream, const void* source, std::uint16_t count);
int Seek(Stream* stream, std::int32_t offset, int whence);

}  // namespace

// WriteBlock has many exits, so the wrapper notes the failure once for them all.
// NoteReplaceFailure keeps the first one, whatever later calls do to status.
std::uint16_t DiskWriteBlock(Stream* stream, const void* source, std::uint16_t count) {
  if (stream == nullptr) return 0;
  std::uint16_t accepted = WriteBlock(stream, source, count);
  NoteReplaceFailure(stream);
  return accepted;
}

int DiskSeek(Stream* stream, std::int32_t offset, int whence) {
  if (stream == nullptr) return ERR_SEEK;
  int result = Seek(stream, offset, whence);
  NoteReplaceFailure(stream);
  return result;
}

namespace {

std::uint16_t WriteBlock(Stream* stream, const void* source, std::uint16_t count) {
  // A full disk is left standing in status: while it is there, this function and Seek both refuse
  // to go on.
  if (stream->status == ERR_DISK_FULL) return 0;
  // Only a stream opened with write access takes bytes: its buffer would
  // otherwise never reach the file.
  if ((stream->flags & kAccessMask) == 0) {
    stream->status = ERR_WRITE;
    return 0;
  }
  // After a failed seek there is no position until a seek succeeds: bytes
  // taken now would make a window that no flush, and so no close, can write.
  if (stream->position < 0) {
    stream->status = ERR_SEEK;
    return 0;
  }
  if (count == 0) {
    stream->status = ERR_OK;
    return 0;
  }
  if (source == nullptr) {
    stream->status = ERR_WRITE;
    return 0;
  }
  auto* in = static_cast<const std::uint8_t*>(source);
  if (!Buffered(stream)) return WriteUnbuffered(stream, in, count);

  std::uint16_t accepted = 0;
  std::uint16_t rest = count;
  const StreamOffset bufferLimit = stream->windowStart + stream->bufferSize;
  // The position may equal windowEnd, so a write can append to the window as long as the buffer
  // has room. After a seek the empty window is filled this way, without reading the file first.
  if (stream->windowStart <= stream->position && stream->position <= stream->windowEnd &&
      stream->position < bufferLimit) {
    auto m = static_cast<std::uint16_t>(std::min<StreamOffset>(rest, bufferLimit - stream->position));
    std::uint8_t* at = stream->buffer + (stream->position - stream->windowStart);
    FarCopy(at, in, m);
    stream->cursor = at + m;
    stream->position += m;
    // Overwriting must not shorten the window. In a 1000-byte buffer with window 0 to 100, 20
    // bytes written at 95 move the end to 115, but 3 bytes written there leave it at 100.
    stream->windowEnd = std::max(stream->windowEnd, stream->position);
    stream->dirty = 1;
    in += m;
    accepted += m;
    rest -= m;
    if (rest == 0) {
      stream->status = ERR_OK;
      return count;
    }
  }

  if (StreamFlush(stream) != 0) return accepted;

  if (rest < stream->bufferSize) {
    std::uint16_t valid = rest;
    // The file's bytes are loaded first so that the window also covers what follows the new ones,
    // and later reads nearby can come from the buffer.
    if (stream->flags & OPEN_READWRITE) {
      if (!PlatformSeekToPosition(stream)) {
        stream->status = ERR_SEEK;
        return accepted;
      }
      std::uint16_t got = 0;
      if (!PlatformRead(stream, stream->buffer, stream->bufferSize, &got)) {
        EmptyWindowAtPosition(stream);  // the buffer no longer holds the window
        stream->status = ERR_READ;
        return accepted;
      }
      // With a rest of 40, a read of 1000 bytes makes all 1000 valid; a read of 25 near the file's
      // end makes 40 valid, since the copy below fills the first 40 itself.
      valid = std::max(got, rest);
    }
    stream->windowStart = stream->position;
    stream->windowEnd = stream->position + valid;
    stream->cursor = stream->buffer;
    stream->dirty = 1;
    FarCopy(stream->buffer, in, rest);
    stream->cursor += rest;
    stream->position += rest;
    stream->status = ERR_OK;
    return count;
  }

  // Large rest: straight from the caller's memory, behind the window (it
  // was just flushed, so it still holds what the file holds).
  if (!PlatformSeekToPosition(stream)) {
    stream->status = ERR_SEEK;
    return accepted;
  }
  std::uint16_t put = 0;
  bool ok = PlatformWrite(stream, in, rest, &put);
  stream->position += put;
  if (!ok) {
    stream->status = ERR_WRITE;
    return accepted;
  }
  if (put < rest) {
    stream->status = ERR_DISK_FULL;
    return put;
  }
  stream->status = ERR_OK;
  return count;
}

}  // namespace

int DiskWriteByte(Stream* stream, std::uint8_t value) {
  if (stream == nullptr) return ERR_WRITE;
  // The last test demands free room behind windowEnd, which also keeps the cursor inside the
  // buffer. Overwriting a byte in a completely full window therefore takes the block path, which
  // handles it.
  if (stream->bufferSize != 0 && (stream->flags & kAccessMask) != 0 && stream->position >= 0 &&
      stream->windowStart <= stream->position && stream->position <= stream->windowEnd &&
      stream->windowStart + stream->bufferSize > stream->windowEnd) {
    *stream->cursor++ = value;
    stream->dirty = 1;
    // Only a byte placed at the window's end lengthens it; one placed earlier replaces a byte
    // already counted.
    if (stream->position == stream->windowEnd) stream->windowEnd++;
    stream->position++;
    stream->status = ERR_OK;
    return 0;
  }
  DiskWriteBlock(stream, &value, 1);
  return stream->status;
}

namespace {

int Seek(Stream* stream, std::int32_t offset, int whence) {
  if (stream->status == ERR_DISK_FULL) return ERR_DISK_FULL;
  // The sum is made in 64 bits so that it cannot wrap before the range checks.
  std::int64_t target = static_cast<std::int64_t>(offset) + stream->origin;
  int platformOrigin = host::dos::kSeekSet;
  // An end-relative target stays an offset from the end, since the file's length is not known
  // here. It cannot be compared with the window and goes to the platform.
  if (whence == 2) {
    platformOrigin = host::dos::kSeekEnd;
  } else if (whence == 0 || whence == 1) {
    if (whence == 1) target += stream->position;
    if (target < INT32_MIN || target > INT32_MAX) {
      stream->status = ERR_SEEK;
      return ERR_SEEK;
    }
    auto t = static_cast<std::int32_t>(target);
    // No flush is needed here: dirty bytes stay in the buffer and the window stays where it is.
    // The cursor is recomputed because a direct transfer may have moved the position without it.
    if (stream->windowStart <= t && t < stream->windowEnd) {
      stream->position = t;
      stream->cursor = stream->buffer + (t - stream->windowStart);
      stream->status = ERR_OK;
      return 0;
    }
    // The window test has failed, so a target equal to windowStart means an empty window. The
    // platform's pointer is there too, so nothing has to move.
    if (t == stream->filePosition && t == stream->windowStart) {
      stream->position = t;
      stream->cursor = stream->buffer;
      stream->status = ERR_OK;
      return 0;
    }
  } else {
    stream->status = ERR_SEEK;
    return ERR_SEEK;
  }
  if (target < INT32_MIN || target > INT32_MAX) {
    stream->status = ERR_SEEK;
    return ERR_SEEK;
  }

  // Dirty bytes belong to the old window, which is about to be dropped. For a seek from the end
  // they must also be in the file first, so that its length includes them.
  int flushed = StreamFlush(stream);
  if (flushed != 0) return flushed;
  std::int32_t reached = 0;
  if (host::dos::System().Seek(stream->handle, static_cast<std::int32_t>(target), platformOrigin,
                               &reached) != 0) {
    // The position stays unusable until a later seek succeeds.
    stream->position = -1;
    stream->filePosition = kUnknownFilePosition;
    stream->windowStart = -1;
    stream->windowEnd = -1;
    stream->cursor = stream->buffer;
    stream->status = ERR_SEEK;
    return ERR_SEEK;
  }
  // The platform's answer is used rather than the target, because for an end-relative seek only
  // the platform knows the absolute position.
  stream->position = reached;
  stream->filePosition = reached;
  EmptyWindowAtPosition(stream);
  stream->status = ERR_OK;
  return 0;
}

}  // namespace

int DiskClose(Stream* stream) {
  if (stream == nullptr) return ERR_CLOSE;
  if (stream->replaceName != nullptr) return CloseReplacing(stream);
  // Buffered bytes of a file that is to be deleted are not worth writing. Otherwise a failed flush
  // returns before anything is released, so the caller still holds an open stream.
  if (stream->dirty == 1 && stream->deleteName == nullptr) {
    if (StreamFlush(stream) != 0) return stream->status;
  }
  if (stream->buffer != nullptr) FarFree(stream->buffer);
  stream->buffer = nullptr;
  // The result is kept until the end, so that the name and the record are released even when
  // closing fails.
  bool closeFailed = host::dos::System().Close(stream->handle) != 0;
  // The file is deleted only after its handle is closed, and the name is freed before the record
  // that points to it.
  if (stream->deleteName != nullptr) {
    host::dos::System().Delete(stream->deleteName);
    NearFree(stream->deleteName);
  }
  int released = NearFree(stream);
  if (closeFailed) return ERR_CLOSE;
  return released;
}

#if !ZKLIB_DISK
// Fills the record's operation pointers, through which the Call functions reach this back end in
// the full build.
void stream_detail::InstallDiskOperations(Stream* stream) {
  stream->ReadBlock = DiskReadBlock;
  stream->ReadByte = DiskReadByte;
  stream->WriteBlock = DiskWriteBlock;
  stream->WriteByte = DiskWriteByte;
  stream->Seek = DiskSeek;
  stream->Close = DiskClose;
}
#endif
