// Test support: the files of a virtual PC, read whole, for comparing every
// file after a step with what should be there.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/files.h"
#include "tests/support/virtual_pc.h"

namespace zktest {

using PcFiles = std::map<std::string, std::string>;

// Every file below a host directory, by its path relative to it.
inline PcFiles FilesBelow(const std::filesystem::path& root) {
  PcFiles files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files[std::filesystem::relative(entry.path(), root).generic_string()] = ReadWhole(entry.path());
  }
  return files;
}

// Every file of every mapped drive, as "C:/REL/PATH" -> bytes.
inline PcFiles FilesOf(VirtualPc& pc) {
  PcFiles files;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!pc.config().driveRoots[letter - 'A']) continue;
    for (auto& [name, bytes] : FilesBelow(pc.Root(letter))) files[std::string(1, letter) + ":/" + name] = std::move(bytes);
  }
  return files;
}

}  // namespace zktest
