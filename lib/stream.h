// Buffered byte streams: a disk file seen through a 512-byte buffer and, in
// the setup program's build, a global-memory block and a paged store. Each
// stream carries its six operations in its record.
//
// In the diskette checker's build (ZKLIB_DISK) only the disk back end
// exists, the record ends after `origin` and callers call the Disk*
// operations directly.
#pragma once

#include <cstdint>

enum : std::uint16_t {
  OPEN_READ = 0,
  OPEN_WRITE = 1,
  OPEN_READWRITE = 2,
  OPEN_APPEND = 8,
  OPEN_CREATE = 0x100,
  OPEN_TRUNCATE = 0x200,
  OPEN_SEARCH = 0x800,
  OPEN_PAGED = 0x4000,
  OPEN_MEMORY = 0x8000,
};

enum : std::uint16_t {
  STREAM_BUFFER_SIZE = 512,
  STREAM_PAGE_SIZE = 32768,
  SEARCH_CANDIDATE_SIZE = 80,
};

struct Stream;

typedef std::uint16_t (*StreamReadBlockFn)(Stream* stream, void* destination, std::uint16_t count);
typedef int (*StreamReadByteFn)(Stream* stream);
typedef std::uint16_t (*StreamWriteBlockFn)(Stream* stream, const void* source, std::uint16_t count);
typedef int (*StreamWriteByteFn)(Stream* stream, std::uint8_t value);
typedef int (*StreamSeekFn)(Stream* stream, std::int32_t offset, int whence);
typedef int (*StreamCloseFn)(Stream* stream);

// Offsets within a file. A file may be read from start to end up to
// 4 GiB - 1, past what a signed 32-bit position holds, so the offsets are
// wider; seeks still take and reach 32-bit signed offsets only.
typedef std::int64_t StreamOffset;

struct Stream {
  std::uint16_t handle;
  std::uint16_t flags;
  std::int16_t status;
  StreamOffset position;
  StreamOffset filePosition;
  std::uint8_t* buffer;
  std::uint8_t* cursor;
  StreamOffset windowStart;
  StreamOffset windowEnd;
  std::uint16_t bufferSize;
  std::uint16_t dirty;
  char* deleteName;
  std::int32_t origin;
#if !ZKLIB_DISK
  std::uint16_t* pageTable;
  StreamReadBlockFn ReadBlock;
  StreamReadByteFn ReadByte;
  StreamWriteBlockFn WriteBlock;
  StreamWriteByteFn WriteByte;
  StreamSeekFn Seek;
  StreamCloseFn Close;
#endif
};

int StreamOpen(Stream** stream, const char* name, std::uint16_t flags);
int StreamFlush(Stream* stream);
int StreamSetBuffer(Stream* stream, std::uint16_t size);
int StreamReadLine(Stream* stream, char* buffer, std::uint16_t size);
int StreamWriteString(Stream* stream, const char* text);
int StreamUnreadByte(Stream* stream);
int StreamWriteText(Stream* stream, const char* text);

// The disk back end's operations (installed in the record in the full
// build, called directly in the diskette checker's build).
std::uint16_t DiskReadBlock(Stream* stream, void* destination, std::uint16_t count);
int DiskReadByte(Stream* stream);
std::uint16_t DiskWriteBlock(Stream* stream, const void* source, std::uint16_t count);
int DiskWriteByte(Stream* stream, std::uint8_t value);
int DiskSeek(Stream* stream, std::int32_t offset, int whence);
int DiskClose(Stream* stream);

// The call-free byte read: while `position` lies in a disk stream's buffer
// window the byte stands at `cursor`; otherwise ReadByte fetches it. Memory
// and paged streams have no buffer, so they always take the call.
inline int StreamGetByte(Stream* stream) {
  if (stream->buffer != nullptr && stream->windowStart <= stream->position &&
      stream->position < stream->windowEnd) {
    stream->position++;
    return *stream->cursor++;
  }
#if ZKLIB_DISK
  return DiskReadByte(stream);
#else
  return stream->ReadByte(stream);
#endif
}

#if !ZKLIB_DISK
// The page service of the paged back end: 32768-byte pages by 16-bit
// handle. Tests install their own; by default it is the host's.
struct PageService {
  std::uint16_t (*Allocate)(std::uint16_t flags, std::uint32_t size);  // 0 = none
  void* (*Lock)(std::uint16_t page);
  void (*Unlock)(std::uint16_t page);
  void (*Release)(std::uint16_t page);
};
const PageService* SetPageService(const PageService* service);
#endif
