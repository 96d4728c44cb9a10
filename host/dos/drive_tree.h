// One drive's host directory tree, walked the way DOS sees it: entries by
// their DOS names, directories reached without following any link, so no
// DOS path leaves the drive's root.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/dos/unique_fd.h"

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
  UniqueFd root;
  UniqueFd fd;
  std::vector<std::string> hostPath;
  std::vector<std::string> dosPath;
  bool IsRoot() const { return dosPath.empty(); }
};

class DriveTree {
 public:
  explicit DriveTree(std::string root) : root_(std::move(root)) {}
  const std::string& root() const { return root_; }

  // kDosNotReady when the drive's host directory is missing.
  int OpenRoot(HostDir* out) const;
  // Walks DOS names from the root; kDosPathNotFound when one is missing or
  // is not a real directory.
  int OpenDirectory(const std::vector<std::string>& dosPath, HostDir* out) const;
  // The entry of `dir` with the DOS name `dosName` (already normalized).
  bool Lookup(const HostDir& dir, const std::string& dosName, HostEntry* out) const;
  // Every entry but "." and "..", unsorted, those without a DOS name left out.
  std::vector<HostEntry> List(const HostDir& dir) const;
  // Opens an entry's file (a regular file or a link to one) without
  // blocking; the descriptor is checked to be a regular file. errno on
  // failure (EACCES for anything that is not a regular file).
  int OpenFile(const HostDir& dir, const HostEntry& entry, int flags, UniqueFd* out) const;
  // Status of what the entry stands for: the target for a file link.
  bool Stat(const HostDir& dir, const HostEntry& entry, struct stat* out) const;
  // The host path of an entry, for calls that only take a path.
  std::string HostPath(const HostDir& dir, const std::string& hostName) const;
  // The DOS path of a host directory given relative to the root ("a/b"),
  // when every component is a real directory with a DOS name.
  bool DosPathOf(const std::vector<std::string>& hostPath, std::vector<std::string>* dosPath) const;

 private:
  EntryKind Classify(const HostDir& dir, const std::string& name, unsigned char type) const;
  int OpenBeneath(const HostDir& dir, const std::string& name, int flags) const;

  std::string root_;
};

}  // namespace host::dos
