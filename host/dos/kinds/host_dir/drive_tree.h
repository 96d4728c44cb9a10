// One drive's host directory tree, walked the way DOS sees it: entries by
// their DOS names, directories reached without following any link, so no
// DOS path leaves the drive's root.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/dos/calls/host_calls.h"
#include "host/dos/kinds/host_dir/listing_cache.h"
#include "host/dos/calls/unique_fd.h"

namespace host::dos {

enum class EntryKind {
  kFile,       // a regular file
  kDirectory,  // a real directory (never a link to one)
  kFileLink,   // a link to a regular file inside the drive: behaves as it
  kOther,      // FIFOs, sockets, devices and every other link
};

struct HostEntry {
  std::string hostName;
  std::string dosName;
  EntryKind kind = EntryKind::kOther;
};

// An open directory of a drive with the names that lead to it.
struct HostDir {
  std::shared_ptr<const UniqueFd> root;  // the drive's root, shared with its tree
  UniqueFd fd;                           // none at the root: the root's serves
  std::vector<std::string> hostPath;
  std::vector<std::string> dosPath;
  // The stamp under which the directory's kept listing was last found
  // valid, so that a change of our own can be applied to it in place.
  mutable std::optional<DirStamp> checked;
  int Fd() const { return fd.valid() ? fd.get() : root->get(); }
  int Root() const { return root->get(); }
  bool IsRoot() const { return dosPath.empty(); }
};

// Listings are kept in `listings`, which may serve several trees and must
// outlive them.
class DriveTree {
 public:
  DriveTree(std::string root, ListingCache& listings) : root_(std::move(root)), listings_(&listings) {}
  const std::string& root() const { return root_; }

  // kDosNotReady when the drive's host directory is missing. The root stays
  // open between calls while the path names the same directory.
  int OpenRoot(HostDir* out) const;
  // Walks DOS names from the root; kDosPathNotFound when one is missing or
  // is not a real directory. Names the host spells exactly so are opened
  // in one step.
  int OpenDirectory(const std::vector<std::string>& dosPath, HostDir* out) const;
  // The entry of `dir` with the DOS name `dosName` (already normalized).
  bool Lookup(const HostDir& dir, const std::string& dosName, HostEntry* out) const;
  // The same from the directory's listing, read now when none is kept: for
  // many lookups in one directory in a row.
  bool LookupListed(const HostDir& dir, const std::string& dosName, HostEntry* out) const;
  // Every entry but "." and "..", unsorted, those without a DOS name left
  // out; always read anew.
  std::vector<HostEntry> List(const HostDir& dir) const;
  // Tells the kept listing of `dir` of a name this layer removed from it
  // and/or added to it (empty: none), right after the change. The directory
  // stays checked when its kept listing took the change.
  void Changed(const HostDir& dir, const std::string& removed, const std::string& added, EntryKind addedKind) const;
  // Opens an entry's file (a regular file or a link to one) without
  // blocking; the descriptor is checked to be a regular file. errno on
  // failure (EACCES for anything that is not a regular file). The open is
  // a DOS file's own (the table's openFile entries), and its close is the
  // caller's to make through closeFile.
  int OpenFile(const HostDir& dir, const HostEntry& entry, int flags, UniqueFd* out) const;
  // The same for reading, with the file's status; the descriptor stays
  // non-blocking, which a regular file ignores.
  int OpenFileToRead(const HostDir& dir, const HostEntry& entry, UniqueFd* out, struct stat* status) const;
  // Status of what the entry stands for: the target for a file link.
  bool Stat(const HostDir& dir, const HostEntry& entry, struct stat* out) const;
  // The host path of an entry, for calls that only take a path.
  std::string HostPath(const HostDir& dir, const std::string& hostName) const;
  // The DOS path of a host directory given relative to the root ("a/b"),
  // when every component is a real directory with a DOS name.
  bool DosPathOf(const std::vector<std::string>& hostPath, std::vector<std::string>* dosPath) const;

 private:
  EntryKind Classify(const HostDir& dir, const std::string& name, unsigned char type) const;
  // `dosFile`: the descriptor is a DOS file's own (host_calls.h).
  int OpenBeneath(const HostDir& dir, const std::string& name, int flags, bool dosFile = false) const;
  int OpenChecked(const HostDir& dir, const HostEntry& entry, int flags, UniqueFd* out, struct stat* status) const;
  // The directory's listing: the kept one when it may be trusted, else
  // read anew (fresh: always). Null when the directory cannot be read.
  const DirectoryListing* Listing(const HostDir& dir, bool fresh) const;
  const DirectoryListing* Read(const HostDir& dir, const DirStamp& stamp) const;
  void Fill(const HostDir& dir, const ListedEntry& listed, HostEntry* out) const;

  std::string root_;
  ListingCache* listings_;
  mutable std::shared_ptr<const UniqueFd> rootFd_;
  mutable dev_t rootDev_ = 0;
  mutable ino_t rootIno_ = 0;
};

}  // namespace host::dos
