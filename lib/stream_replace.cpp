// Whole-file replace for disk streams (OPEN_REPLACE): the bytes go to a
// temporary beside the file, which takes the file's place only once every
// byte is written and on the disk. A failure anywhere leaves the old file.
#include <cstring>
#include <string>

#include "host/dos/dos.h"
#include "host/dos/drive/dos_names.h"
#include "host/dos/rules/replace_file.h"
#include "lib/memory.h"
#include "lib/stream_internal.h"

using namespace stream_detail;

namespace {

int OpenFailureErrno(int error) { return static_cast<int>(ERR_OPEN) - error; }
int OpenFailure(int dosError) { return OpenFailureErrno(host::dos::DosErrorToErrno(dosError)); }

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// A near copy of `length` bytes of `text`, terminated; null without memory.
char* NearText(const char* text, std::size_t length) {
  auto* copy = static_cast<char*>(NearAlloc(static_cast<std::uint16_t>(length + 1)));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

// The temporary beside the file, as every whole-file rewrite names it;
// null for a name without a base (nothing to put beside).
char* TemporaryNameFor(const char* name) {
  const char* base = name + std::strlen(name);
  while (base > name && !IsSeparator(base[-1])) base--;
  if (*base == '\0' || *base == '.') return nullptr;
  std::string temporary = host::dos::TemporaryBeside(name);
  return NearText(temporary.c_str(), temporary.size());
}

void ForgetNames(Stream* stream) {
  if (stream->deleteName != nullptr) NearFree(stream->deleteName);
  if (stream->replaceName != nullptr) NearFree(stream->replaceName);
  stream->deleteName = nullptr;
  stream->replaceName = nullptr;
}

}  // namespace

int stream_detail::OpenReplaceTemporary(Stream* stream, const char* name, int* handle) {
  host::dos::Dos& dos = host::dos::System();
  if ((stream->flags & kAccessMask) == 0 || (stream->flags & (OPEN_APPEND | OPEN_SEARCH)) != 0) {
    return OpenFailureErrno(host::dos::kErrnoInvalid);
  }
  stream->replaceName = NearText(name, std::strlen(name));
  stream->deleteName = stream->replaceName != nullptr ? TemporaryNameFor(name) : nullptr;
  if (stream->deleteName == nullptr) {
    bool noMemory = stream->replaceName == nullptr;
    ForgetNames(stream);
    return noMemory ? ERR_NO_MEMORY : OpenFailureErrno(host::dos::kErrnoInvalid);
  }
  if (host::dos::EqualFolded(stream->deleteName, stream->replaceName)) {
    ForgetNames(stream);
    return OpenFailureErrno(host::dos::kErrnoInvalid);
  }
  // What a create would refuse is refused before anything is written.
  std::uint8_t attrib = 0;
  if (dos.GetAttributes(name, &attrib) == host::dos::kDosOk &&
      (attrib & (host::dos::kAttrReadOnly | host::dos::kAttrDirectory)) != 0) {
    ForgetNames(stream);
    return OpenFailure(host::dos::kDosAccessDenied);
  }
  // Marked before it is made, so no signal finds it made but unmarked.
  dos.RemoveOnStop(stream->deleteName, true);
  int error = dos.Create(stream->deleteName, 0, handle);
  if (error != host::dos::kDosOk) {
    dos.RemoveOnStop(stream->deleteName, false);
    ForgetNames(stream);
    return OpenFailure(error);
  }
  stream->replaceStatus = 0;
  return 0;
}

int stream_detail::CloseReplacing(Stream* stream) {
  host::dos::Dos& dos = host::dos::System();
  int result = stream->replaceStatus;
  if (result == 0 && stream->dirty == 1 && StreamFlush(stream) != 0) result = stream->status;
  if (result == 0 && dos.Commit(stream->handle) != host::dos::kDosOk) result = ERR_CLOSE;
  if (stream->buffer != nullptr) FarFree(stream->buffer);
  stream->buffer = nullptr;
  if (dos.Close(stream->handle) != host::dos::kDosOk && result == 0) result = ERR_CLOSE;
  if (result == 0 && dos.Replace(stream->deleteName, stream->replaceName) != host::dos::kDosOk) {
    result = ERR_CLOSE;
  }
  // Deleting the temporary drops its mark; should the delete fail, the
  // mark stays, so a stop still takes it away.
  if (result != 0) dos.Delete(stream->deleteName);
  ForgetNames(stream);
  int released = NearFree(stream);
  return result != 0 ? result : released;
}
