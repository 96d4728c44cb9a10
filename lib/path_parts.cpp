// Taking a DOS path name apart: directory, base name, extension.
#include <cstring>

#include "lib/path.h"

namespace {

// Copies one part of a path into the caller's buffer, cut to fit and terminated, and returns the
// length copied. The directory and base name are split at the last backslash or colon, the
// extension at the last dot. A null path gives an empty part, and a null or zero-sized buffer is
// left alone with a result of 0.
std::uint16_t CopyCut(char* out, std::uint16_t size, const char* from, std::size_t length) {
  if (out == nullptr || size == 0) return 0;
  if (length > static_cast<std::size_t>(size - 1)) length = size - 1;
  std::memcpy(out, from, length);
  out[length] = '\0';
  return static_cast<std::uint16_t>(length);
}

bool IsSeparator(char c) { return c == '\\' || c == ':'; }

// Index of the last backslash or colon, looked for from the last character
// down to the second one; -1 when there is none.
long LastSeparator(const char* path, std::size_t length) {
  // Index 0 is not examined, so a path like \FILE gives -1 and the callers handle the leading
  // backslash themselves.
  for (std::size_t i = length; i-- > 1;) {
    if (IsSeparator(path[i])) return static_cast<long>(i);
  }
  return -1;
}

}  // namespace

std::uint16_t PathDirectory(const char* path, char* out, std::uint16_t size) {
  if (path == nullptr) return CopyCut(out, size, "", 0);
  std::size_t length = std::strlen(path);
  long at = LastSeparator(path, length);
  // The separator stays with the directory: C:\DOS\EDIT.COM has it at index 6 and gives the 7
  // characters C:\DOS\.
  if (at >= 0) return CopyCut(out, size, path, static_cast<std::size_t>(at) + 1);
  if (std::strcmp(path, "..") == 0) return CopyCut(out, size, path, 2);
  if (std::strcmp(path, ".") == 0 || path[0] == '\\') return CopyCut(out, size, path, 1);
  return CopyCut(out, size, "", 0);
}

std::uint16_t PathBaseName(const char* path, char* out, std::uint16_t size) {
  if (path == nullptr) return CopyCut(out, size, "", 0);
  std::size_t length = std::strlen(path);
  long at = LastSeparator(path, length);
  const char* start = path + (at >= 0 ? at + 1 : 0);
  if (*start == '\\') ++start;
  // The base name ends at the first dot but the extension starts after the last, so A.B.C gives A
  // and C.
  const char* dot = std::strchr(start, '.');
  std::size_t count = dot != nullptr ? static_cast<std::size_t>(dot - start) : std::strlen(start);
  return CopyCut(out, size, start, count);
}

std::uint16_t PathExtension(const char* path, char* out, std::uint16_t size) {
  // Emptied first, so that the early returns below leave a valid empty string.
  CopyCut(out, size, "", 0);
  if (path == nullptr) return 0;
  std::size_t length = std::strlen(path);
  for (std::size_t i = length; i-- > 1;) {
    if (path[i] == '\\') return 0;
    if (path[i] == '.') return CopyCut(out, size, path + i + 1, length - i - 1);
  }
  return 0;
}

// The buffers must hold 65, 9 and 4 bytes. Longer parts are cut: LONGFILENAME.HTML gives LONGFILE
// and HTM.
int SplitPath(const char* path, char* directory, char* name, char* extension) {
  PathDirectory(path, directory, SPLIT_DIRECTORY_SIZE);
  PathBaseName(path, name, SPLIT_NAME_SIZE);
  PathExtension(path, extension, SPLIT_EXTENSION_SIZE);
  return 0;
}
