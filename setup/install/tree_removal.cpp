// Removing a directory tree.
#include "setup/install/tree_removal.h"

#include <cstring>

#include "host/dos/dos.h"
#include "lib/path.h"

namespace {

// Removes what D holds and then D; subdirectories as TreeEnters says.
void RemoveBelow(const char* directory, const host::dos::DirectoryIdentity* top) {
  if (directory == nullptr || *directory == '\0') return;
  std::size_t length = std::strlen(directory);

  // A directory the search cannot hold whole is not searched: a cut name
  // would walk another directory.
  if (length < DIRSEARCH_DIRECTORY_SIZE) {
    DirSearch* search = DirSearchOpen(directory, "*.*", TREE_SEARCH_ATTRIBUTES);
    if (search != nullptr) {
      char found[TREE_SEARCH_OUT_SIZE];
      char entry[TREE_PATH_SIZE];
      while (DirSearchNext(search, found) != nullptr) {
        std::size_t foundLength = std::strlen(found);
        // An entry whose full path does not fit is left where it is.
        if (foundLength == 0 || foundLength >= TREE_PATH_SIZE) continue;
        std::memcpy(entry, found, foundLength + 1);
        if (search->findData.attrib & host::dos::kAttrDirectory) {
          if (TreeEnters(entry, foundLength, search->findData.attrib, top, nullptr)) RemoveBelow(entry, top);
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

int TreeEnters(const char* found, std::size_t length, std::uint8_t attrib, const host::dos::DirectoryIdentity* top,
               host::dos::DirectoryIdentity* identity) {
  if (length == 0 || length >= TREE_PATH_SIZE || (attrib & host::dos::kAttrDirectory) == 0 || found[length - 1] == '.') {
    return 0;
  }
  if (top == nullptr) return 1;
  host::dos::DirectoryIdentity own;
  if (identity == nullptr) identity = &own;
  return host::dos::System().GetDirectoryIdentity(found, identity) == host::dos::kDosOk &&
                 identity->device == top->device
             ? 1
             : 0;
}

void RemoveTree(const char* directory) {
  if (directory == nullptr || *directory == '\0') return;
  host::dos::DirectoryIdentity top;
  // A host that cannot tell identities has its trees walked by name alone.
  bool known = host::dos::System().GetDirectoryIdentity(directory, &top) == host::dos::kDosOk;
  RemoveBelow(directory, known ? &top : nullptr);
}
