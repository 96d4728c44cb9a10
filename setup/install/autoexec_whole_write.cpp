// Writing a file of AUTOEXEC.BAT's family whole, through a temporary.
#include "setup/install/autoexec_whole_write.h"

#include <cstring>

#include "host/dos/dos.h"
#include "lib/stream.h"
#include "setup/install/autoexec_path.h"
#include "setup/install/stream_close.h"

namespace {

// The temporary's name: the target's with the extension "$$$". False when
// it does not fit.
bool TemporaryName(const char* target, char* temporary) {
  std::size_t length = std::strlen(target);
  if (length >= AUTOEXEC_PATH_SIZE) return false;
  std::memcpy(temporary, target, length + 1);
  char* slash = std::strrchr(temporary, '\\');
  char* dot = std::strrchr(temporary, '.');
  if (dot == nullptr || (slash != nullptr && dot < slash)) dot = temporary + length;
  if (static_cast<std::size_t>(dot - temporary) + 4 >= AUTOEXEC_PATH_SIZE) return false;
  std::memcpy(dot, ".$$$", 5);
  return true;
}

// Writes the records and puts them on the disk; the stream is closed
// either way. 0, or -1.
int WriteAndCommit(Stream* stream, ListHead* lines) {
  int result = 0;
  for (ListLink* link = lines->first; link != nullptr && result == 0; link = link->next) {
    const AutoexecLine* record = static_cast<const AutoexecLine*>(ListPayload(link));
    if (stream->WriteBlock(stream, record->szText, record->nLength) != record->nLength) result = -1;
  }
  if (result == 0 && StreamFlush(stream) != 0) result = -1;
  if (result == 0 && host::dos::System().Commit(stream->handle) != host::dos::kDosOk) result = -1;
  if (CloseStream(stream) != 0) result = -1;
  return result;
}

}  // namespace

int WriteLinesWhole(const char* target, ListHead* lines) {
  char temporary[AUTOEXEC_PATH_SIZE];
  if (!TemporaryName(target, temporary)) return -1;
  host::dos::Dos& dos = host::dos::System();

  Stream* stream = nullptr;
  if (StreamOpen(&stream, temporary, OPEN_CREATE | OPEN_TRUNCATE | OPEN_READWRITE) != 0) return -1;
  dos.RemoveOnStop(temporary, true);
  if (WriteAndCommit(stream, lines) != 0 || dos.Replace(temporary, target) != host::dos::kDosOk) {
    dos.Delete(temporary);  // drops the mark too
    return -1;
  }
  return 0;
}
