// The destination check before a removal.
#include "setup/install/removal_check.h"

#include <cstring>

#include "host/dos/dos.h"
#include "host/dos/drive/dos_names.h"
#include "lib/path.h"
#include "setup/install/path_helpers.h"
#include "setup/install/tree_removal.h"

namespace {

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
  if (host::dos::EqualFolded(c.path, other)) return true;
  host::dos::DirectoryIdentity identity;
  return c.known && host::dos::System().GetDirectoryIdentity(other, &identity) == host::dos::kDosOk &&
         identity == c.identity;
}

// Whether the tree below `directory`, walked as the tree removal walks it
// (the same device only, names that fit only), holds a directory of one of
// the identities. Another drive's host directory can lie below the
// destination, and what that drive holds then goes with the destination,
// though no path on the destination's drive names it.
bool TreeHolds(const char* directory, const host::dos::DirectoryIdentity& top, const host::dos::DirectoryIdentity* wanted,
               int count) {
  if (count == 0 || std::strlen(directory) >= DIRSEARCH_DIRECTORY_SIZE) return false;
  DirSearch* search = DirSearchOpen(directory, "*.*", TREE_SEARCH_ATTRIBUTES);
  if (search == nullptr) return false;
  bool holds = false;
  char found[TREE_SEARCH_OUT_SIZE];
  while (!holds && DirSearchNext(search, found) != nullptr) {
    std::size_t length = std::strlen(found);
    host::dos::DirectoryIdentity identity;
    if (!TreeEnters(found, length, search->findData.attrib, &top, &identity)) continue;
    for (int i = 0; i < count; ++i) {
      if (identity == wanted[i]) holds = true;
    }
    if (!holds) {
      char entry[TREE_PATH_SIZE];
      std::memcpy(entry, found, length + 1);
      holds = TreeHolds(entry, top, wanted, count);
    }
  }
  DirSearchClose(search);
  return holds;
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
  // The identities of the Windows directory and the source, as far as the
  // host tells them, for the walk below.
  host::dos::DirectoryIdentity kept[2];
  int nKept = 0;
  // The Windows directory and every directory up to its root.
  if (windowsDir != nullptr && *windowsDir != '\0' && ResolveDirectory(windowsDir, above, sizeof above) == 1) {
    if (host::dos::System().GetDirectoryIdentity(above, &kept[nKept]) == host::dos::kDosOk) ++nKept;
    do {
      if (IsCandidate(self, above)) return 0;
    } while (ToParent(above));
  }
  // Every directory above the source, but not the source itself.
  if (sourceDir != nullptr && *sourceDir != '\0' && ResolveDirectory(sourceDir, above, sizeof above) == 1) {
    if (host::dos::System().GetDirectoryIdentity(above, &kept[nKept]) == host::dos::kDosOk) ++nKept;
    while (ToParent(above)) {
      if (IsCandidate(self, above)) return 0;
    }
  }
  // Either of them below the destination by another drive's letter.
  if (self.known && TreeHolds(out, self.identity, kept, nKept)) return 0;
  return 1;
}
