// The DOS names of host directories, kept between calls so that a name
// that is not there (a file about to be created, a rename's target) costs
// one status call of its directory instead of a reading of all of it.
//
// A listing is keyed by the directory's identity and used only while the
// directory's modification and change times are those seen when it was
// taken. Times have a granularity, so a change made in the same tick as
// the reading may leave them as they were: a listing is trusted without
// limit only when its directory had been still for kSettle before it was
// read; otherwise only until kRecentTrust after it was read, then read
// again. This layer's own changes are applied to the listing in place.
// So a host change that falls in the very tick of another change is seen
// at the latest kRecentTrust later, and every other one on the next call.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host::dos {

// Who a directory is and when it last changed.
struct DirStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime = {};
  struct timespec ctime = {};
};
bool SameStamp(const DirStamp& a, const DirStamp& b);
DirStamp StampOf(const struct stat& st);

// One entry as read from the directory: d_type is kept (DT_UNKNOWN already
// resolved), so links are classified when used, never from the cache.
struct ListedEntry {
  std::string hostName;
  std::string dosName;
  unsigned char type = 0;
};

class DirectoryListing {
 public:
  DirectoryListing() = default;
  DirectoryListing(std::vector<std::string> hostNames, std::vector<unsigned char> types);

  // The entry with this DOS name, or null.
  const ListedEntry* Find(const std::string& dosName) const;
  // Every entry with a DOS name, unsorted.
  std::vector<ListedEntry> Entries() const;

  void Add(const std::string& hostName, unsigned char type);
  void Remove(const std::string& hostName);

 private:
  void Assign(std::vector<std::string> hostNames, std::vector<unsigned char> types);
  void Reassign();

  std::unordered_map<std::string, ListedEntry> byDos_;
  std::vector<ListedEntry> unnamed_;  // out of aliases: listed nowhere, kept for a reassignment
  std::size_t aliases_ = 0;           // entries that carry an alias, not their own name
};

class ListingCache {
 public:
  static constexpr std::size_t kMaxDirectories = 64;
  static constexpr std::chrono::seconds kSettle{2};
  static constexpr std::chrono::milliseconds kRecentTrust{100};

  // The listing of the directory with this stamp, if one is held and may
  // be trusted; null when it has to be read.
  const DirectoryListing* Find(const DirStamp& stamp);
  // Keeps a listing just read; `stamp` is the directory's, taken before
  // the reading.
  const DirectoryListing* Store(const DirStamp& stamp, DirectoryListing listing);
  // Applies this layer's own change of a directory. `before` is the stamp
  // its listing was last found valid under (none: not checked), `after`
  // the stamp once changed. A listing that was not valid just before is
  // dropped. True when the listing was kept and amended.
  bool Changed(const std::optional<DirStamp>& before, const DirStamp& after, const std::string& removed,
               const std::string& added, unsigned char addedType);

 private:
  using Key = std::pair<dev_t, ino_t>;
  struct Held {
    DirStamp stamp;
    DirectoryListing listing;
    bool settled = false;
    std::chrono::steady_clock::time_point trustUntil;
    std::uint64_t lastUse = 0;
  };

  std::map<Key, Held> held_;
  std::uint64_t uses_ = 0;
};

}  // namespace host::dos
