// Removing a directory tree.
#include "setup/install/tree_removal.h"

#include <cstring>

#include "host/dos/dos.h"
#include "lib/path.h"

namespace {

// What a directory search writes for an entry: a full path, which holds
// the current directory when the tree was named relative to it.
constexpr std::size_t kSearchOutSize = 2 + DIRSEARCH_DIRECTORY_SIZE + DIRSEARCH_DIRECTORY_SIZE + 16;

// Removes what D holds and then D. With the identity of the tree's top
// known, a subdirectory on another device (a file system mounted below
// the top) or one the host cannot place is left whole: its files are not
// the product's.
void RemoveBelow(const char* directory, const host::dos::DirectoryIdentity* top) {
  if (directory == nullptr || *directory == '\0') return;
  std::size_t length = std::strlen(directory);

  // A directory the search cannot hold whole is not searched: a cut name
  // would walk another directory.
  if (length < DIRSEARCH_DIRECTORY_SIZE) {
    DirSearch* search = DirSearchOpen(directory, "*.*", TREE_SEARCH_ATTRIBUTES);
    if (search != nullptr) {
      char found[kSearchOutSize];
      char entry[TREE_PATH_SIZE];
      while (DirSearchNext(search, found) != nullptr) {
        std::size_t foundLength = std::strlen(found);
        // An entry whose full path does not fit is left where it is.
        if (foundLength == 0 || foundLength >= TREE_PATH_SIZE) continue;
        std::memcpy(entry, found, foundLength + 1);
        if (search->findData.attrib & host::dos::kAttrDirectory) {
          if (entry[foundLength - 1] == '.') continue;
          if (top != nullptr) {
            host::dos::DirectoryIdentity identity;
            if (host::dos::System().GetDirectoryIdentity(entry, &identity) != host::dos::kDosOk ||
                identity.device != top->device) {
              continue;
            }
          }
          RemoveBelow(entry, top);
        } else {
          host::dos::System().SetAttributes(entry, 0);
          host::dos::System().Delete(entry);
        }
      }
      DirSearchClose(search);
    }
  }

  if (length >= TREE_PATH_SIZE) return;
  char self[TREE_PATH_SIZE];
  std::memcpy(self, directory, length + 1);
  if (self[length - 1] == '\\') self[length - 1] = '\0';
  if (self[0] != '\0') host::dos::System().RemoveDirectory(self);
}

}  // namespace

void RemoveTree(const char* directory) {
  if (directory == nullptr || *directory == '\0') return;
  host::dos::DirectoryIdentity top;
  // A host that cannot tell identities has its trees walked by name alone.
  bool known = host::dos::System().GetDirectoryIdentity(directory, &top) == host::dos::kDosOk;
  RemoveBelow(directory, known ? &top : nullptr);
}
