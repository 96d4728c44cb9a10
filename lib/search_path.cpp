// The library's search path: where StreamOpen looks for a file opened with
// OPEN_SEARCH. Null until set; then the PATH environment variable stands in.
#include <cstring>

#include "lib/memory.h"
#include "lib/path.h"
#include "lib/status.h"
#include "lib/stream.h"

namespace {

char* gSearchPath = nullptr;

const char* DosPath() { return host::dos::System().GetEnvironment("PATH"); }

}  // namespace

int SetSearchPath(const char* path) {
  if (gSearchPath != nullptr) NearFree(gSearchPath);
  gSearchPath = nullptr;
  if (path == nullptr) return 0;

  const char* dosPath = DosPath();
  std::size_t size = std::strlen(path) + 1;
  if (dosPath != nullptr) size += std::strlen(dosPath) + 1;
  if (size > 0xFFFF) return ERR_NO_MEMORY;
  auto* saved = static_cast<char*>(NearAlloc(static_cast<std::uint16_t>(size)));
  if (saved == nullptr) return ERR_NO_MEMORY;
  gSearchPath = saved;

  std::uint16_t count = PathDirectory(path, saved, static_cast<std::uint16_t>(size));
  if (dosPath == nullptr) return count;
  saved[count] = ';';
  std::memcpy(saved + count + 1, dosPath, std::strlen(dosPath) + 1);
  return 0;
}

const char* SearchList(void) { return gSearchPath != nullptr ? gSearchPath : DosPath(); }

const char* GetSearchPath(void) { return gSearchPath; }

void ReplaceSearchPath(char* path) { gSearchPath = path; }

const char* NextSearchCandidate(char* out, const char* position, const char* name) {
  if (out != nullptr) out[0] = '\0';
  if (out == nullptr || position == nullptr || name == nullptr) return nullptr;

  const char* end = std::strchr(position, ';');
  if (end == nullptr) end = position + std::strlen(position);
  auto element = static_cast<std::size_t>(end - position);
  const char* next = *end == ';' ? end + 1 : end;
  if (*next == '\0') next = nullptr;

  char base[SPLIT_NAME_SIZE];
  char extension[SPLIT_EXTENSION_SIZE];
  std::size_t baseLength = PathBaseName(name, base, sizeof base);
  std::size_t extensionLength = PathExtension(name, extension, sizeof extension);
  bool needsBackslash = element == 0 || (position[element - 1] != '\\' && position[element - 1] != ':');
  std::size_t total = element + (needsBackslash ? 1 : 0) + baseLength + 1 + extensionLength;
  // An element too long for the candidate buffer gives no candidate (out
  // stays empty) and the walk goes on with the next one.
  if (total >= SEARCH_CANDIDATE_SIZE) return next;

  char* p = out;
  std::memcpy(p, position, element);
  p += element;
  if (needsBackslash) *p++ = '\\';
  std::memcpy(p, base, baseLength);
  p += baseLength;
  *p++ = '.';
  std::memcpy(p, extension, extensionLength);
  p += extensionLength;
  *p = '\0';
  return next;
}
