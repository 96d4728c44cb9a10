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

#include "host/dos/drive/dos_names.h"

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

// The DOS names of one directory's entries. An entry keeps the name it was
// given until it goes: what comes later takes the first of its names that
// is free, and what goes frees its name for newcomers only.
class DirectoryListing {
 public:
  DirectoryListing() = default;
  // Names as AssignDosNames gives them, `given` aliases kept.
  DirectoryListing(std::vector<std::string> hostNames, std::vector<unsigned char> types,
                   const GivenAliases* given = nullptr);

  // The entry with this DOS name, or null.
  const ListedEntry* Find(const std::string& dosName) const;
  // Every entry with a DOS name, unsorted.
  std::vector<ListedEntry> Entries() const;
  // The aliases given, by host name.
  GivenAliases Aliases() const;

  // A new entry takes its own name folded when that is valid and free, else
  // its first free alias candidate; the DOS name it got (empty: none). An
  // entry already listed keeps its name.
  std::string Add(const std::string& hostName, unsigned char type);
  void Remove(const std::string& hostName);

 private:
  std::string FreeName(const std::string& hostName) const;
  void Insert(ListedEntry entry);

  std::unordered_map<std::string, ListedEntry> byDos_;
  std::unordered_map<std::string, std::string> dosOf_;  // host name to DOS name
  std::vector<ListedEntry> unnamed_;                    // out of aliases: listed nowhere until a name is free
};

class ListingCache {
 public:
  static constexpr std::size_t kMaxDirectories = 64;
  static constexpr std::chrono::seconds kSettle{2};
  static constexpr std::chrono::milliseconds kRecentTrust{100};

  // The listing of the directory with this stamp, if one is held and may
  // be trusted; null when it has to be read.
  const DirectoryListing* Find(const DirStamp& stamp);
  // Keeps the listing of names just read; `stamp` is the directory's, taken
  // before the reading. Entries that had an alias in this run keep it.
  const DirectoryListing* Store(const DirStamp& stamp, std::vector<std::string> hostNames,
                                std::vector<unsigned char> types);
  // Whether `dosName` is an alias given in this run, in the directory of
  // `stamp`, to an entry other than one spelled so: then only a listing says
  // which entry it names.
  bool GivenToAnother(const DirStamp& stamp, const std::string& dosName) const;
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

  // The aliases given in this run, kept beyond the listings so that an
  // alias names its entry until the entry goes: a directory read again
  // gives every one back. Both ways round, per directory.
  struct Given {
    GivenAliases byHost;
    std::unordered_map<std::string, std::string> byAlias;
  };
  void Forget(const Key& key, const std::string& hostName);
  void Remember(const Key& key, const std::string& hostName, const std::string& dosName);

  std::map<Key, Held> held_;
  std::map<Key, Given> given_;
  std::uint64_t uses_ = 0;
};

}  // namespace host::dos
