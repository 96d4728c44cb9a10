// Removing a directory tree: every file (read-only, hidden and system ones
// too) and every subdirectory, depth first, then the directory itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/dos/dos.h"
#include "lib/path.h"

enum : std::uint16_t {
  TREE_PATH_SIZE = 80,          // the full path of the entry at hand
  TREE_SEARCH_ATTRIBUTES = 0x16,  // hidden, system and subdirectories too
  // What a directory search writes for an entry: a full path, which holds
  // the current directory when the tree was named relative to it.
  TREE_SEARCH_OUT_SIZE = 2 + DIRSEARCH_DIRECTORY_SIZE + DIRSEARCH_DIRECTORY_SIZE + 16,
};

// Whether the removal walks into the entry a directory search just gave
// (`found`, `length` characters, `attrib` its attributes): a subdirectory
// other than "." and "..", whose full path fits, and, with the identity of
// the tree's top known, on the top's device (a file system mounted below
// the top, or a directory the host cannot place, is left whole). With the
// top known, `identity` (if not null) gets the entry's.
int TreeEnters(const char* found, std::size_t length, std::uint8_t attrib, const host::dos::DirectoryIdentity* top,
               host::dos::DirectoryIdentity* identity);

// Nothing is reported: what cannot be deleted stays, and the removal goes
// on with the next entry. Links and other special entries are deleted
// themselves, never what they point to; a file system mounted below the
// directory is never entered.
void RemoveTree(const char* directory);
