// The path and existence helpers the setup program shares.
#include "setup/install/path_helpers.h"

#include <cstring>

#include "host/dos/dos.h"
#include "host/stf/setup_toolkit.h"
#include "lib/path.h"

namespace {
char joinBuffer[JOIN_BUFFER_SIZE];

// A typed directory and the current directory in front of it fit twice
// a full path's size; anything longer names no directory DOS can reach.
enum : std::uint16_t { RESOLVE_TEXT_SIZE = 2 * FULL_PATH_SIZE };
}

char* JoinPath(const char* directory, const char* name) {
  if (directory == nullptr) directory = "";
  if (name == nullptr) name = "";
  std::size_t directoryLength = std::strlen(directory);
  std::size_t nameLength = std::strlen(name);
  // An empty or null directory also gets the backslash, so "" and "A.INF" give "\A.INF".
  bool addSeparator = directoryLength == 0 || directory[directoryLength - 1] != '\\';
  std::size_t total = directoryLength + (addSeparator ? 1 : 0) + nameLength;
  // The NUL needs a byte too: a total of 79 still fits, 80 does not.
  if (total >= JOIN_BUFFER_SIZE) {
    joinBuffer[0] = '\0';
    return joinBuffer;
  }
  std::memcpy(joinBuffer, directory, directoryLength);
  std::size_t at = directoryLength;
  if (addSeparator) joinBuffer[at++] = '\\';
  std::memcpy(joinBuffer + at, name, nameLength);
  joinBuffer[at + nameLength] = '\0';
  return joinBuffer;
}

int FileReadable(const char* path) {
  if (path == nullptr || *path == '\0') return 0;
  int handle = 0;
  if (host::dos::System().Open(path, host::dos::kOpenRead, &handle) != host::dos::kDosOk) return 0;
  host::dos::System().Close(handle);
  return 1;
}

int DirectoryExists(const char* path) {
  if (path == nullptr || *path == '\0') return 0;
  return DirectoryPresent(path) != 0 ? 1 : 0;
}

int ResolveDirectory(const char* directory, char* out, std::uint16_t size) {
  if (out == nullptr || size == 0) return 0;
  // This clears out before directory is read, so the two must not share a buffer.
  out[0] = '\0';
  if (directory == nullptr) directory = "";
  // The DOS services take '/' for '\'; the full path knows only '\'.
  char typed[RESOLVE_TEXT_SIZE];
  std::size_t typedLength = std::strlen(directory);
  if (typedLength >= sizeof typed) return 0;
  for (std::size_t i = 0; i <= typedLength; ++i) typed[i] = directory[i] == '/' ? '\\' : directory[i];
  char full[RESOLVE_TEXT_SIZE];
  if (FullPathInto(full, sizeof full, typed, "") == nullptr) return 0;
  // Without its drive's current directory the path stays relative ("D:SUB").
  if (full[0] == '\0' || full[1] != ':' || full[2] != '\\' || size < 4) return 0;

  // Position at never drops below 3, which keeps "C:\" whole. Behind it, out carries no trailing
  // backslash; a later name brings its own. "C:\A\.\B\..\C" grows to "C:\A", then "C:\A\B", falls
  // back to "C:\A" and ends as "C:\A\C".
  const std::size_t rootEnd = 3;
  std::size_t at = rootEnd;
  std::memcpy(out, full, rootEnd);
  for (const char* part = full + rootEnd; *part != '\0';) {
    const char* end = part;
    while (*end != '\0' && *end != '\\') ++end;
    std::size_t length = static_cast<std::size_t>(end - part);
    if (length == 2 && part[0] == '.' && part[1] == '.') {
      while (at > rootEnd && out[at - 1] != '\\') --at;
      // The loop stopped just behind a backslash, which goes as well unless it is the root's:
      // "C:\A\B" shrinks to "C:\A", but "C:\A" to "C:\".
      if (at > rootEnd) --at;
    } else if (length != 0 && !(length == 1 && part[0] == '.')) {
      std::size_t separator = at > rootEnd ? 1 : 0;
      // The last 1 keeps room for the NUL. With size 6, "C:\AB" just fits (3 + 0 + 2 + 1); one
      // more letter empties out, so no partial path is left behind.
      if (at + separator + length + 1 > size) {
        out[0] = '\0';
        return 0;
      }
      if (separator) out[at++] = '\\';
      std::memcpy(out + at, part, length);
      at += length;
    }
    // Steps over the backslash but stays on the NUL, which ends the loop. Doubled backslashes give
    // a part of length 0, which adds nothing.
    part = *end == '\0' ? end : end + 1;
  }
  out[at] = '\0';
  return 1;
}
