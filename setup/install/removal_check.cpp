// The destination check before a removal.
#include "setup/install/removal_check.h"

#include <cstring>

#include "host/dos/dos.h"
#include "setup/install/path_helpers.h"
#include "setup/install/tree_removal.h"

namespace {

char FoldLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameText(const char* a, const char* b) {
  for (; *a != '\0' && FoldLetter(*a) == FoldLetter(*b); ++a, ++b) {
  }
  return *a == '\0' && *b == '\0';
}

// A resolved full path's parent, in place; false at a root.
bool ToParent(char* path) {
  char* last = std::strrchr(path, '\\');
  if (last == nullptr || last[1] == '\0') return false;
  if (last == path + 2) last[1] = '\0';  // up to the root: "C:\"
  else *last = '\0';
  return true;
}

// The directory at hand: its full path and, when the host tells, its identity.
struct Candidate {
  const char* path;
  bool known;
  host::dos::DirectoryIdentity identity;
};

bool IsCandidate(const Candidate& c, const char* other) {
  if (SameText(c.path, other)) return true;
  host::dos::DirectoryIdentity identity;
  return c.known && host::dos::System().GetDirectoryIdentity(other, &identity) == host::dos::kDosOk &&
         identity == c.identity;
}

void CopyCut(char* out, std::uint16_t size, const char* text) {
  std::size_t n = std::strlen(text);
  if (n >= size) n = size - 1u;
  std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

int DirectoryRemovable(const char* directory, const char* windowsDir, const char* sourceDir, char* out,
                       std::uint16_t size) {
  if (out == nullptr || size == 0) return 0;
  if (directory == nullptr) directory = "";
  if (ResolveDirectory(directory, out, size) == 0) {
    CopyCut(out, size, directory);
    return 0;
  }
  if (out[3] == '\0') return 0;  // a drive's root

  Candidate self{out, false, {}};
  self.known = host::dos::System().GetDirectoryIdentity(out, &self.identity) == host::dos::kDosOk;
  // The root of any drive, reached through another letter.
  if (self.known) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const char root[] = {letter, ':', '\\', '\0'};
      if (IsCandidate(self, root)) return 0;
    }
  }
  char above[TREE_PATH_SIZE];
  // The Windows directory and every directory up to its root.
  if (windowsDir != nullptr && *windowsDir != '\0' && ResolveDirectory(windowsDir, above, sizeof above) == 1) {
    do {
      if (IsCandidate(self, above)) return 0;
    } while (ToParent(above));
  }
  // Every directory above the source, but not the source itself.
  if (sourceDir != nullptr && *sourceDir != '\0' && ResolveDirectory(sourceDir, above, sizeof above) == 1) {
    while (ToParent(above)) {
      if (IsCandidate(self, above)) return 0;
    }
  }
  return 1;
}
