// How long a full DOS path ("C:\DIR\NAME.EXT": drive, colon, a backslash
// before each name, none at the end) may be for a name the DOS layer makes.
// Two characters stricter than DOS itself, so that the programs' own
// directory search, which adds a separator and a pattern, reaches every
// name that could be made.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host::dos {

inline constexpr std::size_t kMaxDirectoryPath = 64;
inline constexpr std::size_t kMaxFilePath = 79;

// The length of the full path of `name` in the directory whose names from
// the root are `directory`.
inline std::size_t FullPathLength(const std::vector<std::string>& directory, const std::string& name) {
  std::size_t length = 2 + 1 + name.size();
  for (const std::string& part : directory) length += part.size() + 1;
  return length;
}

}  // namespace host::dos
