// The paged back end: the data in 32768-byte pages from a page service.
// pageTable holds one page handle per page, windowEnd the length of the
// data, and handle the number of pages in the table.
#include <algorithm>
#include <cstring>

#include "host/dos/memory/pages.h"
#include "lib/memory.h"
#include "lib/stream_internal.h"

namespace {

// Maps a stream's position to a page and an offset within it, locking one page at a time for each
// copy. Writes add pages until the table reaches the one they need, while a seek can lengthen the
// data without adding any. The table therefore may hold less than the length promises, and reads
// check both. Pages come from a replaceable service shared by all paged streams.
constexpr std::uint16_t kPageFlags = 0x4102;
// With this many handles the table takes 32767 * 2 = 65534 bytes, which still fits the 16-bit size
// passed to FarAlloc.
constexpr std::uint16_t kMostPages = 0x7FFF;  // the table is one far block

std::uint16_t HostAllocate(std::uint16_t flags, std::uint32_t size) {
  return host::dos::SystemPages().Allocate(flags, size);
}
void* HostLock(std::uint16_t page) { return host::dos::SystemPages().Lock(page); }
void HostUnlock(std::uint16_t page) { host::dos::SystemPages().Unlock(page); }
void HostRelease(std::uint16_t page) { host::dos::SystemPages().Release(page); }

const PageService kHostPages = {HostAllocate, HostLock, HostUnlock, HostRelease};
// This is never null. Streams do not remember which service gave them their pages, so it should
// not be exchanged while a paged stream is open.
const PageService* gPages = &kHostPages;

// Adds one page to the table: a new table one handle longer, then the page.
bool AddPage(Stream* stream) {
  std::uint16_t pages = stream->handle;
  if (pages >= kMostPages) {
    stream->status = ERR_DISK_FULL;
    return false;
  }
  // Table and page are both obtained before the stream is touched, so a failure leaves the old
  // table and count in force. From 3 pages to 4, the new table has 8 bytes, 6 are copied, and the
  // new handle goes to index 3.
  auto* table = static_cast<std::uint16_t*>(FarAlloc(static_cast<std::uint16_t>((pages + 1) * 2)));
  if (table == nullptr) {
    stream->status = ERR_DISK_FULL;
    return false;
  }
  std::uint16_t page = gPages->Allocate(kPageFlags, STREAM_PAGE_SIZE);
  if (page == 0) {
    FarFree(table);
    stream->status = ERR_MEMORY_STREAM;
    return false;
  }
  FarCopy(table, stream->pageTable, static_cast<std::uint16_t>(pages * 2));
  FarFree(stream->pageTable);
  table[pages] = page;
  stream->pageTable = table;
  stream->handle = static_cast<std::uint16_t>(pages + 1);
  return true;
}

std::uint16_t PagedReadBlock(Stream* stream, void* destination, std::uint16_t count) {
  if (stream == nullptr) return 0;
  // Data ends at the length, and at the first page the table does not hold.
  std::int64_t available = static_cast<std::int64_t>(stream->windowEnd) - stream->position;
  if (stream->position < 0 || available < 0) available = 0;
  auto want = static_cast<std::uint16_t>(std::min<std::int64_t>(count, available));
  if (want != 0 && destination == nullptr) {
    stream->status = ERR_READ;
    return 0;
  }
  auto* out = static_cast<std::uint8_t*>(destination);
  std::uint16_t delivered = 0;
  while (delivered < want) {
    auto index = static_cast<std::uint32_t>(stream->position) / STREAM_PAGE_SIZE;
    auto offset = static_cast<std::uint32_t>(stream->position) % STREAM_PAGE_SIZE;
    // A seek may have moved the length past the last page. With one page and a length of 70000, a
    // read of 100 at 32700 delivers 68 bytes and stops here, which gives ERR_SHORT_READ.
    if (index >= stream->handle) break;
    // A chunk never crosses a page: 20 bytes at position 32760 are copied as 8 from page 0 and 12
    // from the start of page 1.
    auto chunk = static_cast<std::uint16_t>(
        std::min<std::uint32_t>(want - delivered, STREAM_PAGE_SIZE - offset));
    auto* data = static_cast<std::uint8_t*>(gPages->Lock(stream->pageTable[index]));
    if (data == nullptr) {
      stream->status = ERR_NO_PAGE;
      return delivered;
    }
    std::memcpy(out + delivered, data + offset, chunk);
    gPages->Unlock(stream->pageTable[index]);
    delivered += chunk;
    stream->position += chunk;
  }
  stream->status = delivered < count ? ERR_SHORT_READ : ERR_OK;
  return delivered;
}

std::uint16_t PagedWriteBlock(Stream* stream, const void* source, std::uint16_t count) {
  if (stream == nullptr) return 0;
  if (count == 0) {
    stream->status = ERR_OK;
    return 0;
  }
  if (!stream_detail::WritableRange(stream, source, count)) return 0;
  auto* in = static_cast<const std::uint8_t*>(source);
  std::uint16_t written = 0;
  while (written < count) {
    auto index = static_cast<std::uint32_t>(stream->position) / STREAM_PAGE_SIZE;
    auto offset = static_cast<std::uint32_t>(stream->position) % STREAM_PAGE_SIZE;
    // Pages skipped by a seek are added too, since the table has no gaps. Position 70000 lies in
    // page 2 at offset 4464, so a stream with one page gets pages 1 and 2.
    while (index >= stream->handle) {
      // AddPage has set the status. Bytes written to earlier pages stay written and are reported.
      if (!AddPage(stream)) return written;
    }
    auto chunk = static_cast<std::uint16_t>(
        std::min<std::uint32_t>(count - written, STREAM_PAGE_SIZE - offset));
    auto* data = static_cast<std::uint8_t*>(gPages->Lock(stream->pageTable[index]));
    if (data == nullptr) {
      stream->status = ERR_NO_PAGE;
      return written;
    }
    std::memcpy(data + offset, in + written, chunk);
    gPages->Unlock(stream->pageTable[index]);
    written += chunk;
    stream->position += chunk;
    // The length grows with each chunk, so a write that fails on a later page still leaves its
    // finished part readable.
    stream->windowEnd = std::max(stream->windowEnd, stream->position);
  }
  stream->status = ERR_OK;
  return count;
}

int PagedSeek(Stream* stream, std::int32_t offset, int whence) {
  if (stream == nullptr) return ERR_SEEK;
  std::int32_t target;
  if (!stream_detail::SeekTarget(stream, offset, whence, stream->windowEnd, &target)) return ERR_SEEK;
  stream->position = target;
  // Seeking past the end lengthens the data at once: from a length of 100, a seek to 500 makes 500
  // the base of later end-relative seeks. Pages follow only when something is written.
  stream->windowEnd = std::max(stream->windowEnd, stream->position);
  stream->status = ERR_OK;
  return 0;
}

int PagedClose(Stream* stream) {
  if (stream == nullptr) return ERR_CLOSE;
  // The handle field is the page count here, so this releases exactly the pages in the table,
  // before the table itself is freed.
  for (std::uint16_t i = 0; i < stream->handle; ++i) gPages->Release(stream->pageTable[i]);
  FarFree(stream->pageTable);
  return NearFree(stream);
}

}  // namespace

// Returns the service in use before, so that a caller can put it back later; null selects the
// host's pages.
const PageService* SetPageService(const PageService* service) {
  const PageService* previous = gPages;
  gPages = service != nullptr ? service : &kHostPages;
  return previous;
}

int stream_detail::OpenPagedStream(Stream* stream) {
  stream->ReadBlock = PagedReadBlock;
  stream->ReadByte = stream_detail::BlockReadByte;
  stream->WriteBlock = PagedWriteBlock;
  stream->WriteByte = stream_detail::BlockWriteByte;
  stream->Seek = PagedSeek;
  stream->Close = PagedClose;
  stream->pageTable = static_cast<std::uint16_t*>(FarAlloc(2));
  if (stream->pageTable == nullptr) return ERR_NO_FAR_MEMORY;
  std::uint16_t page = gPages->Allocate(kPageFlags, STREAM_PAGE_SIZE);
  // The caller frees only the record after a failure, so the table has to be released here.
  if (page == 0) {
    FarFree(stream->pageTable);
    stream->pageTable = nullptr;
    return ERR_NO_PAGE;
  }
  stream->pageTable[0] = page;
  // The count must match the filled table entries, because reads, writes and the close all rely on
  // it.
  stream->handle = 1;
  stream->windowEnd = 0;
  stream->status = ERR_OK;
  return 0;
}
