// The global-memory back end: the data in one block of moveable global
// memory, locked only while a transfer runs. filePosition is the length of
// the data.
#include <algorithm>
#include <cstring>

#include "host/dos/memory.h"
#include "lib/memory.h"
#include "lib/stream_internal.h"

namespace {

// Serves a stream from one resizable memory block, with position as an offset into it. A write
// past the data's end first resizes the block, then locks it, copies and unlocks, and only then
// moves position and length, so a failed write changes neither. Reads stop at the length, and
// seeks only move the position. Byte operations reuse the block operations through the shared
// helpers.
constexpr std::uint16_t kGrowFlags = host::dos::kGmemMoveable;
constexpr std::uint32_t kFirstBlockSize = 512;

// Makes the block hold `size` bytes: the platform's reallocation, else a new
// block with the old contents. False leaves the stream as it was.
bool ResizeBlock(Stream* stream, std::uint32_t size) {
  host::dos::Memory& memory = host::dos::SystemMemory();
  // A result of 0 leaves the old block valid, which the fallback below depends on. On success the
  // handle may differ from the old one and has to be stored.
  std::uint16_t grown = memory.GlobalReAlloc(stream->handle, size, kGrowFlags);
  if (grown != 0) {
    stream->handle = grown;
    return true;
  }
  std::uint16_t fresh = memory.GlobalAlloc(kGrowFlags, size);
  if (fresh == 0) return false;
  void* to = memory.GlobalLock(fresh);
  void* from = memory.GlobalLock(stream->handle);
  // Only blocks that were really locked are unlocked, and the new one is freed. The stream still
  // owns its old block and handle.
  if (to == nullptr || from == nullptr) {
    if (to != nullptr) memory.GlobalUnlock(fresh);
    if (from != nullptr) memory.GlobalUnlock(stream->handle);
    memory.GlobalFree(fresh);
    return false;
  }
  // Only the data's length is copied. The new block must be at least that large, which holds
  // because the caller resizes only for an end beyond the length.
  std::memcpy(to, from, static_cast<std::size_t>(stream->filePosition));
  memory.GlobalUnlock(stream->handle);
  memory.GlobalUnlock(fresh);
  memory.GlobalFree(stream->handle);
  stream->handle = fresh;
  return true;
}

std::uint16_t MemoryReadBlock(Stream* stream, void* destination, std::uint16_t count) {
  if (stream == nullptr) return 0;
  std::int64_t available = static_cast<std::int64_t>(stream->filePosition) - stream->position;
  // A position before the start (a seek may put it there) holds no data.
  if (stream->position < 0 || available < 0) available = 0;
  // With a length of 100 and position 90, a read of 20 takes 10 and ends with ERR_SHORT_READ. At
  // the end it takes 0, with the same status.
  auto take = static_cast<std::uint16_t>(std::min<std::int64_t>(count, available));
  if (take != 0) {
    if (destination == nullptr) {
      stream->status = ERR_MEMORY_STREAM;
      return 0;
    }
    host::dos::Memory& memory = host::dos::SystemMemory();
    auto* data = static_cast<std::uint8_t*>(memory.GlobalLock(stream->handle));
    if (data == nullptr) {
      stream->status = ERR_MEMORY_STREAM;
      return 0;
    }
    std::memcpy(destination, data + stream->position, take);
    memory.GlobalUnlock(stream->handle);
    stream->position += take;
  }
  stream->status = take < count ? ERR_SHORT_READ : ERR_OK;
  return take;
}

std::uint16_t MemoryWriteBlock(Stream* stream, const void* source, std::uint16_t count) {
  if (stream == nullptr) return 0;
  if (count == 0) {
    stream->status = ERR_OK;
    return 0;
  }
  if (!stream_detail::WritableRange(stream, source, count)) return 0;
  std::int64_t end = static_cast<std::int64_t>(stream->position) + count;
  // With 100 bytes held, 20 bytes written at position 90 end at 110, so the block is resized to
  // 110; 5 bytes written there end at 95 and need no resize.
  if (end > stream->filePosition) {
    if (!ResizeBlock(stream, static_cast<std::uint32_t>(end))) {
      stream->status = ERR_MEMORY_STREAM;
      return 0;
    }
  }
  host::dos::Memory& memory = host::dos::SystemMemory();
  auto* data = static_cast<std::uint8_t*>(memory.GlobalLock(stream->handle));
  if (data == nullptr) {
    stream->status = ERR_MEMORY_STREAM;
    return 0;
  }
  std::memcpy(data + stream->position, source, count);
  memory.GlobalUnlock(stream->handle);
  stream->position = static_cast<std::int32_t>(end);
  stream->filePosition = std::max(stream->filePosition, stream->position);
  stream->status = ERR_OK;
  return count;
}

// A target beyond the end is accepted and leaves the length alone until a write there succeeds.
int MemorySeek(Stream* stream, std::int32_t offset, int whence) {
  if (stream == nullptr) return ERR_SEEK;
  std::int32_t target;
  if (!stream_detail::SeekTarget(stream, offset, whence, stream->filePosition, &target)) return ERR_SEEK;
  stream->position = target;
  stream->status = ERR_OK;
  return 0;
}

int MemoryClose(Stream* stream) {
  if (stream == nullptr) return ERR_CLOSE;
  host::dos::SystemMemory().GlobalFree(stream->handle);
  return NearFree(stream);
}

}  // namespace

// Position and length are not set here, so the record has to arrive with both at zero. On failure
// no block is held, and the caller only has to free the record.
int stream_detail::OpenMemoryStream(Stream* stream) {
  stream->ReadBlock = MemoryReadBlock;
  stream->ReadByte = stream_detail::BlockReadByte;
  stream->WriteBlock = MemoryWriteBlock;
  stream->WriteByte = stream_detail::BlockWriteByte;
  stream->Seek = MemorySeek;
  stream->Close = MemoryClose;
  stream->handle = host::dos::SystemMemory().GlobalAlloc(
      host::dos::kGmemMoveable | host::dos::kGmemZeroInit, kFirstBlockSize);
  if (stream->handle == 0) return ERR_MEMORY_STREAM;
  stream->status = ERR_OK;
  return 0;
}
