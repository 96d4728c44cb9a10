// The sorted directory snapshots behind find first / find next. The
// caller's find data carries only a key to its snapshot in the 21 bytes
// of search state; the snapshot itself stays with the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/dos/dos.h"

namespace host::dos {

struct FoundEntry {
  std::string name;
  std::uint8_t attrib = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t size = 0;
};

class FindSnapshots {
 public:
  // Unfinished searches kept at once; the oldest goes first.
  static constexpr std::size_t kMaxOpen = 32;

  // Fills `data` with the first entry and keeps the rest, if any, for
  // `owner` (a drive: Drop forgets them).
  void Start(std::vector<FoundEntry> entries, FindData* data, int owner = -1);
  // Forgets the unfinished searches of `owner`: their next finds nothing.
  void Drop(int owner);
  // Fills `data` with the next entry; false when the search has no more
  // (or its snapshot is gone). A snapshot goes when its last entry is out.
  bool Next(FindData* data);
  std::size_t open() const { return snapshots_.size(); }

 private:
  struct Snapshot {
    std::vector<FoundEntry> entries;
    std::size_t next = 0;
    int owner = -1;
  };
  static void Fill(const FoundEntry& entry, FindData* data);

  std::uint64_t lastKey_ = 0;
  std::map<std::uint64_t, Snapshot> snapshots_;
};

}  // namespace host::dos
