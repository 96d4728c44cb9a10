// What the open handles of one file share: where its entry lies, its chain
// and its size, so that two handles of one file see each other's writes.
#pragma once

#include <cstdint>
#include <vector>

namespace host::dos::fat {

struct OpenNode {
  std::uint64_t entryOffset = 0;  // from the volume's start
  std::uint32_t directory = 0;    // the first cluster of the entry's directory
  std::size_t slot = 0;           // and the entry's slot in it
  std::uint32_t size = 0;
  std::vector<std::uint32_t> clusters;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};

}  // namespace host::dos::fat
