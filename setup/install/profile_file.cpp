// Profile documents on disk: loading KEY=VALUE lines and saving them.
#include <cstring>

#include "lib/memory.h"
#include "lib/status.h"
#include "lib/stream.h"
#include "setup/install/profile.h"
#include "setup/install/stream_close.h"

namespace {

int IsTrimmed(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x1A;
}

}  // namespace

int ProfileParseLine(ProfileDocument* document, char* line) {
  while (IsTrimmed(*line)) ++line;
  char* equals = std::strchr(line, '=');
  if (equals == nullptr) return 0;

  char* keyEnd = equals;
  while (keyEnd > line && IsTrimmed(keyEnd[-1])) --keyEnd;
  *keyEnd = '\0';

  char* value = equals + 1;
  while (IsTrimmed(*value)) ++value;
  char* valueEnd = value + std::strlen(value);
  while (valueEnd > value && IsTrimmed(valueEnd[-1])) --valueEnd;
  *valueEnd = '\0';

  return ProfileSet(document, line, value);
}

int ProfileLoad(ProfileDocument* document, const char* path) {
  // An empty path names no file: it is never searched for.
  if (document == nullptr || path == nullptr || *path == '\0') return ERR_PROFILE_OPEN;

  Stream* stream = nullptr;
  if (StreamOpen(&stream, path, OPEN_SEARCH | OPEN_READ) != 0) return ERR_PROFILE_OPEN;

  std::uint16_t size = PROFILE_LINE_SIZE;
  char* line = static_cast<char*>(NearAlloc(size));
  if (line == nullptr) {
    stream->Close(stream);
    return ERR_NO_MEMORY;
  }

  int status = 0;
  std::uint16_t length = 0;
  for (;;) {
    int value = StreamGetByte(stream);
    if (value >= 0 && value != '\r' && value != '\n') {
      if (length + 1 >= size) {
        // Grow by doubling; the local heap ends long before 16 bits do.
        if (size > 0x7FFF) {
          NearFree(line);
          line = nullptr;
        } else {
          size = static_cast<std::uint16_t>(size * 2);
          line = static_cast<char*>(NearResize(line, size));
        }
        if (line == nullptr) {
          stream->Close(stream);
          return ERR_NO_MEMORY;
        }
      }
      line[length++] = static_cast<char>(value);
      continue;
    }
    if (length > 0) {
      line[length] = '\0';
      status = ProfileParseLine(document, line);
      length = 0;
    }
    if (value < 0) {
      // A failed read is not the end of the file: the document would lack
      // what the file holds behind it, and saving it would lose that.
      if (value != ERR_EOF) status = value;
      break;
    }
  }

  NearFree(line);
  stream->Close(stream);
  return status;
}

int ProfileSave(ProfileDocument* document, const char* path) {
  if (document == nullptr || path == nullptr || *path == '\0') return ERR_PROFILE_CREATE;

  // The file is written whole beside itself and takes the old one's place
  // only when complete, so a failed save leaves the old file as it was.
  Stream* stream = nullptr;
  if (StreamOpen(&stream, path, OPEN_CREATE | OPEN_TRUNCATE | OPEN_WRITE | OPEN_REPLACE) != 0) {
    return ERR_PROFILE_CREATE;
  }

  // Every line is still tried, but a write that failed is reported: a
  // settings file cut short must not pass for a saved one.
  int failure = 0;
  for (ListLink* record = document->pEntries->first; record != nullptr; record = record->next) {
    const char* key = static_cast<const char*>(ListPayload(record));
    const char* value = key + std::strlen(key) + 1;
    if (ProfileIsDeleted(value)) continue;
    for (const char* c = key; *c; ++c) {
      int result = stream->WriteByte(stream, static_cast<std::uint8_t>(*c));
      if (result != 0 && failure == 0) failure = result;
    }
    int result = StreamWriteString(stream, "=");
    if (result != 0 && failure == 0) failure = result;
    for (const char* c = value; *c; ++c) {
      result = stream->WriteByte(stream, static_cast<std::uint8_t>(*c));
      if (result != 0 && failure == 0) failure = result;
    }
    result = StreamWriteString(stream, "\r\n");
    if (result != 0 && failure == 0) failure = result;
  }

  int closed = CloseStream(stream);
  if (failure == 0) failure = closed;
  return failure;
}
