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
  OPEN_REPLACE = 0x1000,  // whole-file replace through a temporary (below)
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
  char* replaceName;           // OPEN_REPLACE: the file the temporary replaces
  std::int16_t replaceStatus;  // OPEN_REPLACE: first failure while writing, 0 while none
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

// Whole-file replace: a disk stream opened with OPEN_REPLACE and write
// access (OPEN_CREATE | OPEN_WRITE | OPEN_REPLACE; OPEN_TRUNCATE and
// OPEN_READWRITE may be added) rewrites the named file whole without ever
// leaving it part-written:
// - StreamOpen creates, empty, the temporary <name>.$$$ beside the file (the
//   file's extension replaced by $$$) and writes there; the named file is
//   not touched. A read-only named file, or a directory of that name, is
//   refused as a create refuses it (-213); so is OPEN_APPEND, OPEN_SEARCH
//   or a name whose temporary would be itself (-222). While it exists the
//   temporary is marked to be removed should a terminating signal stop the
//   program.
// - Every failed write, flush or seek is remembered (replaceStatus), even
//   when later operations succeed.
// - Close ends the stream whatever happens (unlike a plain disk stream,
//   whose failed flush leaves it open). When nothing failed, it flushes the
//   buffer, commits the data to the disk, closes the temporary and puts it
//   in the named file's place in one step (the old file's mode and
//   attributes pass to the new one), and returns 0. Otherwise it deletes
//   the temporary, the named file stays byte for byte as it was, and it
//   returns the first failure's code (a write's, or -253 when the commit,
//   the close or the replacing failed).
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
