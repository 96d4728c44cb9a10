// Directory search snapshots.
#include "host/dos/drive/find_snapshots.h"

#include <algorithm>
#include <cstring>

namespace host::dos {
namespace {

constexpr char kMagic[4] = {'Z', 'K', 'F', 'S'};

void WriteKey(std::uint64_t key, FindData* data) {
  std::memset(data->reserved, 0, sizeof data->reserved);
  std::memcpy(data->reserved, kMagic, sizeof kMagic);
  // Low byte first, in the 8 bytes after the mark, so ReadKey can rebuild the key whatever the
  // host's byte order.
  for (int i = 0; i < 8; ++i) data->reserved[4 + i] = static_cast<std::uint8_t>(key >> (8 * i));
}

std::uint64_t ReadKey(const FindData* data) {
  if (std::memcmp(data->reserved, kMagic, sizeof kMagic) != 0) return 0;
  std::uint64_t key = 0;
  for (int i = 0; i < 8; ++i) key |= static_cast<std::uint64_t>(data->reserved[4 + i]) << (8 * i);
  return key;
}

}  // namespace

// Leaves the reserved bytes alone, so the key written by Start survives each Next. A name too long
// for the field is cut, keeping a final zero.
void FindSnapshots::Fill(const FoundEntry& entry, FindData* data) {
  data->attrib = entry.attrib;
  data->time = entry.time;
  data->date = entry.date;
  data->size = entry.size;
  std::memset(data->name, 0, sizeof data->name);
  std::memcpy(data->name, entry.name.data(), std::min(entry.name.size(), sizeof data->name - 1));
}

// The list must hold at least one entry, as the first is read unchecked.
void FindSnapshots::Start(std::vector<FoundEntry> entries, FindData* data, int owner) {
  Fill(entries.front(), data);
  if (entries.size() == 1) {
    WriteKey(0, data);
    return;
  }
  // Keys only grow and the map is sorted by them, so the first element is the oldest search.
  // Counting starts at 1, which leaves 0 to mean nothing further.
  if (snapshots_.size() >= kMaxOpen) snapshots_.erase(snapshots_.begin());
  std::uint64_t key = ++lastKey_;
  snapshots_[key] = Snapshot{std::move(entries), 1, owner};
  WriteKey(key, data);
}

void FindSnapshots::Drop(int owner) {
  std::erase_if(snapshots_, [owner](const auto& held) { return held.second.owner == owner; });
}

bool FindSnapshots::Next(FindData* data) {
  std::uint64_t key = ReadKey(data);
  auto it = key == 0 ? snapshots_.end() : snapshots_.find(key);
  if (it == snapshots_.end()) return false;
  Snapshot& snapshot = it->second;
  // Copied before the erase below, which destroys the entry. With 3 entries, Start gives index 0,
  // and the second Next gives index 2 and drops the snapshot.
  Fill(snapshot.entries[snapshot.next++], data);
  if (snapshot.next == snapshot.entries.size()) snapshots_.erase(it);
  return true;
}

}  // namespace host::dos
