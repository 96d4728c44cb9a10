// Directory listings kept between calls.
#include "host/dos/kinds/host_dir/listing_cache.h"

namespace host::dos {
namespace {

// Keeps a two-way table of host names and DOS names for each directory, and a bounded set of these
// tables keyed by device and inode. A caller asks Find with a fresh stamp; on null it reads the
// directory and passes the names to Store. Changes made through this layer go to Changed, which
// edits a listing that is still valid and drops one that is not. Aliases also live in given_,
// which outlasts the listings, so that Store can hand them back at the next reading. Returned
// pointers lead into held_ and must not be kept across Store or Changed.
bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether the directory had been still for `still` by now: its last change
// lies that far behind the wall clock.
bool StillFor(const DirStamp& stamp, std::chrono::seconds still) {
  // With 2 seconds asked, a change in second 100 counts as still from second 103 on: 102 - 100 is
  // not more than 2. If the clock cannot be read the answer is no, which leaves the listing only
  // its short trust.
  struct timespec now;
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  // The later of the two times counts: a program can set mtime back, but doing so moves ctime.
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

// `names` and `types` run in parallel, so both must have the same length.
DirectoryListing::DirectoryListing(std::vector<std::string> names, std::vector<unsigned char> types,
                                   const GivenAliases* given) {
  // Has to come before the loop, which moves the host names away.
  std::vector<std::string> dosNames = AssignDosNames(names, given);
  byDos_.reserve(names.size());
  dosOf_.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    Insert(ListedEntry{std::move(names[i]), std::move(dosNames[i]), types[i]});
  }
}

// Keeps the rule the other methods rely on: an entry is either in unnamed_ or in both maps, never
// in one map alone. The caller brings a DOS name that is free, since emplace would leave an
// existing key as it is.
void DirectoryListing::Insert(ListedEntry entry) {
  if (entry.dosName.empty()) {
    unnamed_.push_back(std::move(entry));
    return;
  }
  dosOf_.emplace(entry.hostName, entry.dosName);
  std::string key = entry.dosName;
  byDos_.emplace(std::move(key), std::move(entry));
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

GivenAliases DirectoryListing::Aliases() const {
  GivenAliases aliases;
  for (const auto& [host, dos] : dosOf_) {
    if (IsAliasOf(host, dos)) aliases.emplace(host, dos);
  }
  return aliases;
}

// Tries the folded name, then candidates 0 to kAliasAttempts - 1 in order; empty when all are
// taken.
std::string DirectoryListing::FreeName(const std::string& hostName) const {
  std::string own = FoldName(hostName);
  if (IsValidDosName(own) && byDos_.find(own) == byDos_.end()) return own;
  for (int attempt = 0; attempt < kAliasAttempts; ++attempt) {
    std::string alias = AliasCandidate(hostName, attempt);
    if (byDos_.find(alias) == byDos_.end()) return alias;
  }
  return std::string();
}

std::string DirectoryListing::Add(const std::string& hostName, unsigned char type) {
  auto known = dosOf_.find(hostName);
  if (known != dosOf_.end()) {
    // operator[] would create a blank entry for a missing key; it cannot here, as both maps are
    // filled and emptied together.
    byDos_[known->second].type = type;  // replaced in place: the name stays
    return known->second;
  }
  // Without this search, adding a waiting name again would list it twice.
  for (ListedEntry& entry : unnamed_) {
    if (entry.hostName == hostName) {
      entry.type = type;
      return std::string();
    }
  }
  std::string dosName = FreeName(hostName);
  Insert(ListedEntry{hostName, dosName, type});
  return dosName;
}

void DirectoryListing::Remove(const std::string& hostName) {
  auto known = dosOf_.find(hostName);
  if (known == dosOf_.end()) {
    for (auto it = unnamed_.begin(); it != unnamed_.end(); ++it) {
      if (it->hostName == hostName) {
        unnamed_.erase(it);
        return;
      }
    }
    return;
  }
  // The key is read through `known`, so byDos_ has to be erased first.
  byDos_.erase(known->second);
  dosOf_.erase(known);
  // A freed name is a chance for an entry that had none; nobody else moves.
  if (!unnamed_.empty()) {
    // Insert may push back into unnamed_, so the loop walks a separate vector. Each entry is
    // inserted before the next one looks for a name, so two cannot take the same one.
    std::vector<ListedEntry> waiting = std::move(unnamed_);
    unnamed_.clear();
    for (ListedEntry& entry : waiting) {
      entry.dosName = FreeName(entry.hostName);
      Insert(std::move(entry));
    }
  }
}

const DirectoryListing* ListingCache::Find(const DirStamp& stamp) {
  auto it = held_.find(Key(stamp.dev, stamp.ino));
  if (it == held_.end()) return nullptr;
  Held& held = it->second;
  // The deadline runs on the steady clock, so setting the wall clock does not stretch it. A stale
  // listing stays held until Store overwrites it or Changed drops it.
  if (!SameStamp(held.stamp, stamp) || (!held.settled && std::chrono::steady_clock::now() >= held.trustUntil)) {
    return nullptr;
  }
  held.lastUse = ++uses_;
  return &held.listing;
}

const DirectoryListing* ListingCache::Store(const DirStamp& stamp, std::vector<std::string> hostNames,
                                           std::vector<unsigned char> types) {
  const Key key(stamp.dev, stamp.ino);
  // Room is made only for a new directory; one already held is overwritten. Eviction leaves given_
  // alone, so the aliases survive it.
  if (held_.size() >= kMaxDirectories && held_.find(key) == held_.end()) {
    auto oldest = held_.begin();
    for (auto it = held_.begin(); it != held_.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    held_.erase(oldest);
  }
  auto given = given_.find(key);
  // Points into given_, so that record may change only after the listing is built.
  const GivenAliases* aliasesGiven = given == given_.end() ? nullptr : &given->second.byHost;
  DirectoryListing listing(std::move(hostNames), std::move(types), aliasesGiven);
  // What is given now replaces what was: entries that went are forgotten.
  GivenAliases aliases = listing.Aliases();
  if (aliases.empty()) {
    if (given != given_.end()) given_.erase(given);
  } else {
    Given& kept = given_[key];
    kept.byAlias.clear();
    for (const auto& [host, alias] : aliases) kept.byAlias.emplace(alias, host);
    kept.byHost = std::move(aliases);
  }
  Held& held = held_[key];
  held.stamp = stamp;
  held.listing = std::move(listing);
  held.settled = StillFor(stamp, kSettle);
  // Set for a settled listing too, because Changed can clear `settled`. Amended 40 ms after this,
  // the listing serves until 100 ms; amended after 5 s, the next Find returns null.
  held.trustUntil = std::chrono::steady_clock::now() + kRecentTrust;
  held.lastUse = ++uses_;
  return &held.listing;
}

// Works from given_ alone, so it answers even when the listing has been evicted.
bool ListingCache::GivenToAnother(const DirStamp& stamp, const std::string& dosName) const {
  auto given = given_.find(Key(stamp.dev, stamp.ino));
  if (given == given_.end()) return false;
  auto it = given->second.byAlias.find(dosName);
  return it != given->second.byAlias.end() && it->second != dosName;
}

void ListingCache::Forget(const Key& key, const std::string& hostName) {
  auto given = given_.find(key);
  if (given == given_.end()) return;
  auto it = given->second.byHost.find(hostName);
  if (it == given->second.byHost.end()) return;
  // Both directions go together, and the alias is read from `it` before `it` is erased.
  given->second.byAlias.erase(it->second);
  given->second.byHost.erase(it);
  if (given->second.byHost.empty()) given_.erase(given);
}

void ListingCache::Remember(const Key& key, const std::string& hostName, const std::string& dosName) {
  if (dosName.empty() || !IsAliasOf(hostName, dosName)) return;
  Given& given = given_[key];
  given.byHost[hostName] = dosName;
  given.byAlias[dosName] = hostName;
}

bool ListingCache::Changed(const std::optional<DirStamp>& before, const DirStamp& after, const std::string& removed,
                           const std::string& added, unsigned char addedType) {
  const Key key(after.dev, after.ino);
  // An entry that went loses its alias even when no listing is kept; one
  // that came is named when the directory is read again.
  if (!removed.empty()) Forget(key, removed);
  auto it = held_.find(key);
  if (it == held_.end()) return false;
  Held& held = it->second;
  if (!before || !SameStamp(*before, held.stamp)) {
    held_.erase(it);
    return false;
  }
  // Removal comes first so that a rename can reuse the DOS name it frees, unless a waiting entry
  // takes it.
  if (!removed.empty()) held.listing.Remove(removed);
  if (!added.empty()) Remember(key, added, held.listing.Add(added, addedType));
  held.stamp = after;
  // A change of our own is recent by nature; the reading it amends keeps
  // its deadline, so the directory is read again once that has passed.
  held.settled = false;
  return true;
}

}  // namespace host::dos
