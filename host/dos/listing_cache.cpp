// Directory listings kept between calls.
#include "host/dos/listing_cache.h"

#include "host/dos/dos_names.h"

namespace host::dos {
namespace {

// Both fields count: two changes within one second differ only in tv_nsec.
bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the directory had been still for `still` by now: its last change
// lies that far behind the wall clock.
bool StillFor(const DirStamp& stamp, std::chrono::seconds still) {
  struct timespec now;
  // Without a readable clock the directory counts as not settled, so its listing gets only the
  // short trust.
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  // The later of the two times counts, nanoseconds deciding within the same second. With a last
  // change at 10.9 and `still` of 2, a clock at 12.1 gives 2 > 2, not still; at 13.0 it gives 3 >
  // 2, still after 2.1 seconds.
  const struct timespec& last =
      stamp.ctime.tv_sec > stamp.mtime.tv_sec ||
              (stamp.ctime.tv_sec == stamp.mtime.tv_sec && stamp.ctime.tv_nsec > stamp.mtime.tv_nsec)
          ? stamp.ctime
          : stamp.mtime;
  // Whole seconds, rounded against the listing: a second more than asked.
  return now.tv_sec - last.tv_sec > still.count();
}

}  // namespace

bool SameStamp(const DirStamp& a, const DirStamp& b) {
  return a.dev == b.dev && a.ino == b.ino && SameTime(a.mtime, b.mtime) && SameTime(a.ctime, b.ctime);
}

DirStamp StampOf(const struct stat& st) {
  DirStamp stamp;
  stamp.dev = st.st_dev;
  stamp.ino = st.st_ino;
  stamp.mtime = st.st_mtim;
  stamp.ctime = st.st_ctim;
  return stamp;
}

DirectoryListing::DirectoryListing(std::vector<std::string> hostNames, std::vector<unsigned char> types) {
  Assign(std::move(hostNames), std::move(types));
}

void DirectoryListing::Assign(std::vector<std::string> names, std::vector<unsigned char> types) {
  std::vector<std::string> dosNames = AssignDosNames(names);
  byDos_.clear();
  byDos_.reserve(names.size());
  unnamed_.clear();
  aliases_ = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (dosNames[i].empty()) {
      unnamed_.push_back(ListedEntry{std::move(names[i]), std::string(), types[i]});
      continue;
    }
    if (dosNames[i] != names[i]) ++aliases_;
    std::string key = dosNames[i];
    byDos_.emplace(std::move(key), ListedEntry{std::move(names[i]), std::move(dosNames[i]), types[i]});
  }
}

void DirectoryListing::Reassign() {
  std::vector<std::string> names;
  std::vector<unsigned char> types;
  names.reserve(byDos_.size() + unnamed_.size());
  types.reserve(byDos_.size() + unnamed_.size());
  for (auto& [dos, entry] : byDos_) {
    names.push_back(std::move(entry.hostName));
    types.push_back(entry.type);
  }
  for (ListedEntry& entry : unnamed_) {
    names.push_back(std::move(entry.hostName));
    types.push_back(entry.type);
  }
  Assign(std::move(names), std::move(types));
}

const ListedEntry* DirectoryListing::Find(const std::string& dosName) const {
  auto it = byDos_.find(dosName);
  return it == byDos_.end() ? nullptr : &it->second;
}

std::vector<ListedEntry> DirectoryListing::Entries() const {
  std::vector<ListedEntry> entries;
  entries.reserve(byDos_.size());
  for (const auto& [dos, entry] : byDos_) entries.push_back(entry);
  return entries;
}

void DirectoryListing::Add(const std::string& hostName, unsigned char type) {
  // A new name that is its own free DOS name takes nothing from anyone:
  // no other entry holds it, and no alias was ever drawn to a free name.
  if (IsValidDosName(hostName) && byDos_.find(hostName) == byDos_.end()) {
    byDos_.emplace(hostName, ListedEntry{hostName, hostName, type});
    return;
  }
  Remove(hostName);  // a name already there is replaced
  unnamed_.push_back(ListedEntry{hostName, std::string(), type});
  Reassign();
}

void DirectoryListing::Remove(const std::string& hostName) {
  // Without aliases, a plain name that goes frees nothing anyone waits for.
  auto own = byDos_.find(hostName);
  if (own != byDos_.end() && own->second.hostName == hostName) {
    byDos_.erase(own);
    if (aliases_ != 0 || !unnamed_.empty()) Reassign();
    return;
  }
  // Without aliases every entry is listed under its own name, so a name
  // not found there is not listed at all.
  if (aliases_ == 0 && unnamed_.empty()) return;
  for (auto it = byDos_.begin(); it != byDos_.end(); ++it) {
    if (it->second.hostName == hostName) {
      byDos_.erase(it);
      Reassign();
      return;
    }
  }
  for (auto it = unnamed_.begin(); it != unnamed_.end(); ++it) {
    if (it->hostName == hostName) {
      unnamed_.erase(it);
      Reassign();
      return;
    }
  }
}

const DirectoryListing* ListingCache::Find(const DirStamp& stamp) {
  auto it = held_.find(Key(stamp.dev, stamp.ino));
  if (it == held_.end()) return nullptr;
  Held& held = it->second;
  // The deadline matters only for unsettled listings: one stored at 0 ms serves at 99 ms and is
  // refused at 100 ms. A refused listing stays in held_ until Store overwrites or evicts it, or
  // Changed drops it.
  if (!SameStamp(held.stamp, stamp) || (!held.settled && std::chrono::steady_clock::now() >= held.trustUntil)) {
    return nullptr;
  }
  held.lastUse = ++uses_;
  return &held.listing;
}

const DirectoryListing* ListingCache::Store(const DirStamp& stamp, DirectoryListing listing) {
  const Key key(stamp.dev, stamp.ino);
  if (held_.size() >= kMaxDirectories && held_.find(key) == held_.end()) {
    auto oldest = held_.begin();
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    held_.erase(oldest);
  }
  Held& held = held_[key];
  held.stamp = stamp;
  held.listing = std::move(listing);
  held.settled = StillFor(stamp, kSettle);
  held.trustUntil = std::chrono::steady_clock::now() + kRecentTrust;
  held.lastUse = ++uses_;
  return &held.listing;
}

bool ListingCache::Changed(const std::optional<DirStamp>& before, const DirStamp& after, const std::string& removed,
                           const std::string& added, unsigned char addedType) {
  auto it = held_.find(Key(after.dev, after.ino));
  if (it == held_.end()) return false;
  Held& held = it->second;
  if (!before || !SameStamp(*before, held.stamp)) {
    held_.erase(it);
    return false;
  }
  if (!removed.empty()) held.listing.Remove(removed);
  if (!added.empty()) held.listing.Add(added, addedType);
  held.stamp = after;
  // A change of our own is recent by nature; the reading it amends keeps
  // its deadline, so the directory is read again once that has passed.
  held.settled = false;
  return true;
}

}  // namespace host::dos
