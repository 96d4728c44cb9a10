// Opening a stream: the record, then the back end the flags ask for. A disk
// file opened for reading may be looked for along the search path.
#include "host/dos/dos.h"
#include "lib/memory.h"
#include "lib/path.h"
#include "lib/stream_internal.h"

using namespace stream_detail;

namespace {

// A failed open or create: ERR_OPEN less the run-time library's errno.
int OpenFailureErrno(int error) { return static_cast<int>(ERR_OPEN) - error; }
int OpenFailure(int dosError) { return OpenFailureErrno(host::dos::DosErrorToErrno(dosError)); }

// Creation empties an existing file; it never uses the search path.
int CreateFile(const char* name, int* handle) {
  int error = host::dos::System().Create(name, 0, handle);
  return error == 0 ? 0 : OpenFailure(error);
}

#if ZKLIB_DISK
// The run-time library's open: the access bits as given, and O_TRUNC
// (OPEN_TRUNCATE) empties the file it opened.
int OpenFile(const char* name, std::uint16_t flags, int* handle) {
  int access = flags & kAccessMask;
  if (access == 3) return OpenFailureErrno(host::dos::kErrnoInvalid);
  int error = host::dos::System().Open(name, access, handle);
  if (error != 0) return OpenFailure(error);
  if (flags & OPEN_TRUNCATE) {
    host::dos::System().Close(*handle);
    return CreateFile(name, handle);
  }
  return 0;
}
#else
// The Windows open: read-write whenever the access bits are not 0.
int OpenFile(const char* name, std::uint16_t flags, int* handle) {
  int access = (flags & kAccessMask) != 0 ? host::dos::kOpenReadWrite : host::dos::kOpenRead;
  int error = host::dos::System().Open(name, access, handle);
  return error == 0 ? 0 : OpenFailure(error);
}
#endif

int OpenDiskFile(const char* name, std::uint16_t flags, int* handle) {
  if (flags & OPEN_CREATE) return CreateFile(name, handle);
  const char* list = (flags & OPEN_SEARCH) ? SearchList() : nullptr;
  int result = OpenFile(name, flags, handle);
  char candidate[SEARCH_CANDIDATE_SIZE];
  while (result != 0 && list != nullptr && *list != '\0') {
    list = NextSearchCandidate(candidate, list, name);
    if (candidate[0] == '\0') continue;  // element too long for a candidate
    result = OpenFile(candidate, flags, handle);
  }
  return result;
}

int OpenDisk(Stream* stream, const char* name) {
  if (name == nullptr) return OpenFailureErrno(host::dos::kErrnoNoEntry);
  int handle = -1;
  int result = (stream->flags & OPEN_REPLACE) ? OpenReplaceTemporary(stream, name, &handle)
                                              : OpenDiskFile(name, stream->flags, &handle);
  if (result != 0) return result;
  stream->handle = static_cast<std::uint16_t>(handle);

  stream->filePosition = 0;
  if (stream->flags & OPEN_APPEND) {
    std::int32_t end = 0;
    if (host::dos::System().Seek(handle, 0, host::dos::kSeekEnd, &end) != 0) {
      host::dos::System().Close(handle);
      return ERR_SEEK;
    }
    stream->filePosition = end;
  }
  stream->position = stream->filePosition;

  stream->buffer = static_cast<std::uint8_t*>(FarAlloc(STREAM_BUFFER_SIZE));
  stream->bufferSize = stream->buffer != nullptr ? STREAM_BUFFER_SIZE : 0;
  EmptyWindowAtPosition(stream);
  stream->dirty = 0;
  stream->origin = 0;
#if !ZKLIB_DISK
  InstallDiskOperations(stream);
#endif
  stream->status = ERR_OK;
  return 0;
}

}  // namespace

int StreamOpen(Stream** result, const char* name, std::uint16_t flags) {
  if (result == nullptr) return OpenFailureErrno(host::dos::kErrnoInvalid);
  *result = nullptr;
  auto* stream = static_cast<Stream*>(NearAlloc(sizeof(Stream)));
  if (stream == nullptr) return ERR_NO_MEMORY;
  stream->flags = flags;

  int opened;
#if ZKLIB_DISK
  opened = OpenDisk(stream, name);
#else
  if (flags & OPEN_MEMORY) {
    opened = OpenMemoryStream(stream);
  } else if (flags & OPEN_PAGED) {
    opened = OpenPagedStream(stream);
  } else {
    opened = OpenDisk(stream, name);
  }
#endif
  if (opened != 0) {
    NearFree(stream);
    return opened;
  }
  *result = stream;
  return 0;
}
