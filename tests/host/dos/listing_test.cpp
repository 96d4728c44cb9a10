// A directory's kept listing within one run: every entry keeps the DOS
// name it was listed under until it goes, whatever comes and goes beside it.
#include "host/dos/listing_cache.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/dos/dos_names.h"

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

}  // namespace
}  // namespace host::dos
