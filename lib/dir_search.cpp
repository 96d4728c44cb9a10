// The directory search: the full path of every entry of a directory that
// matches a pattern, in the platform's directory order.
#include <cstring>

#include "lib/memory.h"
#include "lib/path.h"
#include "lib/status.h"

namespace {

int StepStatus(int dosError) {
  switch (dosError) {
    case host::dos::kDosFileNotFound:
      return ERR_NO_MATCH;
    case host::dos::kDosPathNotFound:
      return ERR_PATH_NOT_FOUND;
    default:
      return ERR_NO_MORE_ENTRIES;
  }
}

}  // namespace

DirSearch* DirSearchOpen(const char* directory, const char* pattern, std::uint16_t attributes) {
  if (directory == nullptr || pattern == nullptr) return nullptr;
  // A cut directory would name another one, so an over-long one is refused.
  std::size_t directoryLength = std::strlen(directory);
  std::size_t patternLength = std::strlen(pattern);
  if (directoryLength >= DIRSEARCH_DIRECTORY_SIZE || patternLength >= DIRSEARCH_PATTERN_SIZE) {
    return nullptr;
  }
  auto* search = static_cast<DirSearch*>(NearAlloc(sizeof(DirSearch)));
  if (search == nullptr) return nullptr;
  std::memcpy(search->directory, directory, directoryLength + 1);
  std::memcpy(search->pattern, pattern, patternLength + 1);
  search->attributes = attributes;
  search->stepStatus = 0;
  search->first = 1;
  return search;
}

char* DirSearchNext(DirSearch* search, char* out) {
  if (search == nullptr || out == nullptr) return nullptr;
  // After a failed step the search is over.
  if (search->first == 0 && search->stepStatus != 0) return nullptr;
  host::dos::Dos& dos = host::dos::System();
  for (;;) {
    int error;
    if (search->first == 1) {
      search->first = 0;
      if (FullPathInto(out, FULL_PATH_SIZE, search->directory, search->pattern) == nullptr) {
        out[0] = '\0';
        search->stepStatus = ERR_PATH_NOT_FOUND;
        return nullptr;
      }
      error = dos.FindFirst(out, search->attributes, &search->findData);
    } else {
      error = dos.FindNext(&search->findData);
    }
    if (error != 0) {
      out[0] = '\0';
      search->stepStatus = static_cast<std::int16_t>(StepStatus(error));
      return nullptr;
    }
    char name[sizeof search->findData.name + 1];
    std::memcpy(name, search->findData.name, sizeof search->findData.name);
    name[sizeof search->findData.name] = '\0';
    // A path cut at the buffer would name another entry, and ending here
    // would hide the entries behind it: this one is passed over.
    if (FullPathInto(out, FULL_PATH_SIZE, search->directory, name) != nullptr) {
      search->stepStatus = 0;
      return out;
    }
  }
}

int DirSearchClose(DirSearch* search) { return NearFree(search); }
