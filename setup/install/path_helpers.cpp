// The path and existence helpers the setup program shares.
#include "setup/install/path_helpers.h"

#include <cstring>

#include "host/dos/dos.h"
#include "host/stf/setup_toolkit.h"

namespace {
char joinBuffer[JOIN_BUFFER_SIZE];
}

char* JoinPath(const char* directory, const char* name) {
  if (directory == nullptr) directory = "";
  if (name == nullptr) name = "";
  std::size_t directoryLength = std::strlen(directory);
  std::size_t nameLength = std::strlen(name);
  bool addSeparator = directoryLength == 0 || directory[directoryLength - 1] != '\\';
  std::size_t total = directoryLength + (addSeparator ? 1 : 0) + nameLength;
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
