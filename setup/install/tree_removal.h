// Removing a directory tree: every file (read-only, hidden and system ones
// too) and every subdirectory, depth first, then the directory itself.
#pragma once

#include <cstdint>

enum : std::uint16_t {
  TREE_PATH_SIZE = 80,          // the full path of the entry at hand
  TREE_SEARCH_ATTRIBUTES = 0x16,  // hidden, system and subdirectories too
};

// Nothing is reported: what cannot be deleted stays, and the removal goes
// on with the next entry. Links and other special entries are deleted
// themselves, never what they point to; a file system mounted below the
// directory is never entered.
void RemoveTree(const char* directory);
