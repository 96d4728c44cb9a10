// A directory's kept listing within one run: every entry keeps the DOS
// name it was listed under until it goes, whatever comes and goes beside it.
#include "host/dos/kinds/host_dir/listing_cache.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/dos/drive/dos_names.h"

namespace host::dos {
namespace {

// Names that compete: case twins, long names of one prefix, real names
// spelling aliases of the others.
std::vector<std::string> Pool() {
  std::vector<std::string> pool = {"README.TXT", "readme.txt", "ReadMe.txt", "A.TXT", "Makefile", ".bashrc"};
  for (int i = 0; i < 40; ++i) pool.push_back("longname_" + std::to_string(i) + ".txt");
  for (int i = 0; i < 10; ++i) pool.push_back(AliasCandidate("longname_" + std::to_string(i) + ".txt", i % 2));
  pool.push_back(AliasCandidate("readme.txt", 0));
  return pool;
}

// Checks `listing` against the names it gave so far, then records new ones.
void ExpectKept(const DirectoryListing& listing, std::map<std::string, std::string>* given) {
  std::set<std::string> seen;
  for (const ListedEntry& entry : listing.Entries()) {
    EXPECT_TRUE(IsValidDosName(entry.dosName)) << entry.dosName;
    EXPECT_TRUE(seen.insert(entry.dosName).second) << entry.dosName << " given twice";
    auto [it, fresh] = given->emplace(entry.hostName, entry.dosName);
    EXPECT_EQ(it->second, entry.dosName) << entry.hostName << " was listed as " << it->second;
    const ListedEntry* found = listing.Find(entry.dosName);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->hostName, entry.hostName);
  }
}

TEST(DirectoryListing, EveryEntryKeepsItsNameUntilItGoes) {
  const std::vector<std::string> pool = Pool();
  std::mt19937 random(99);
  std::vector<std::string> start(pool.begin(), pool.begin() + 30);
  DirectoryListing listing(start, std::vector<unsigned char>(start.size(), DT_REG));
  std::set<std::string> present(start.begin(), start.end());
  std::map<std::string, std::string> given;
  ExpectKept(listing, &given);
  for (int step = 0; step < 2000; ++step) {
    const std::string& name = pool[random() % pool.size()];
    if (present.erase(name) != 0) {
      listing.Remove(name);
      given.erase(name);  // once gone, it may come back under another name
    } else {
      present.insert(name);
      listing.Add(name, DT_REG);
    }
    ASSERT_EQ(listing.Entries().size(), present.size());
    ExpectKept(listing, &given);
  }
}

// The same through the cache, the directory read again now and then (as
// after a host change or when its trust ran out): a listing read anew
// gives every entry still there the alias it had.
TEST(ListingCache, ADirectoryReadAgainGivesEveryAliasBack) {
  const std::vector<std::string> pool = Pool();
  std::mt19937 random(7);
  ListingCache cache;
  DirStamp stamp;
  stamp.dev = 1;
  stamp.ino = 2;
  auto read = [&](const std::set<std::string>& names) {
    ++stamp.mtime.tv_nsec;
    std::vector<std::string> list(names.begin(), names.end());
    return cache.Store(stamp, list, std::vector<unsigned char>(list.size(), DT_REG));
  };
  std::set<std::string> present(pool.begin(), pool.begin() + 30);
  std::map<std::string, std::string> given;
  ExpectKept(*read(present), &given);
  for (int step = 0; step < 1000; ++step) {
    const std::string& name = pool[random() % pool.size()];
    const DirStamp before = stamp;
    ++stamp.mtime.tv_nsec;
    const bool removing = present.erase(name) != 0;
    if (removing) {
      given.erase(name);
    } else {
      present.insert(name);
    }
    // Now and then the change is not ours to apply: the listing is dropped.
    const bool kept = cache.Changed(step % 7 == 0 ? std::nullopt : std::optional<DirStamp>(before), stamp,
                                    removing ? name : std::string(), removing ? std::string() : name, DT_REG);
    const DirectoryListing* listing = kept && step % 5 != 0 ? cache.Find(stamp) : nullptr;
    if (listing == nullptr) listing = read(present);  // also when a slow run outlived the trust
    ASSERT_EQ(listing->Entries().size(), present.size());
    ExpectKept(*listing, &given);
  }
}

}  // namespace
}  // namespace host::dos
