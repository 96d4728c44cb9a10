// The media of one drive: a single one, or a set of members (images or
// host directories, mixed) of which one is in the drive at a time.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/dos/drive/drive_kind.h"
#include "host/dos/kinds/host_dir/listing_cache.h"

namespace host::dos {

class DriveSet {
 public:
  DriveSet() = default;
  DriveSet(DriveSet&&) = default;
  DriveSet& operator=(DriveSet&&) = default;
  ~DriveSet();

  bool empty() const { return members_.empty(); }
  std::size_t size() const { return members_.size(); }
  std::size_t inDrive() const { return in_; }
  // The kind of the member in the drive; the set must not be empty.
  DriveKind& InDrive() const { return *members_[in_].kind; }
  // Member `index` (from 0), in the drive or not.
  DriveKind& Member(std::size_t index) const { return *members_[index].kind; }
  const std::string& BaseName(std::size_t index) const { return members_[index].baseName; }

  // Takes the member in the drive out, flushing what was written to it,
  // and puts member `index` in, with nothing kept of what either held
  // before (a directory member starts with fresh listings and aliases).
  // kDosWriteFault when the flush failed; the change is made either way.
  int Change(std::size_t index);
  void Flush();

  // A set's directory members have listings of their own, made afresh
  // each time the member is put in; a lone directory shares the drives'.
  struct Medium {
    std::string hostPath;
    std::string baseName;
    bool directory = false;
    bool ownListings = false;
    std::unique_ptr<DriveKind> kind;
  };
  void Add(Medium medium) { members_.push_back(std::move(medium)); }

 private:
  std::vector<Medium> members_;
  std::size_t in_ = 0;
};

// The images already put into a drive in this run, by file identity, with
// the variable that named each.
using ImagesInDrives = std::map<std::pair<dev_t, ino_t>, std::string>;

// The media of drive `drive` (0 = A:) from its variables: `first` is
// ZKMEDIA_DRIVE_<L>, `more` the _2, _3, ... that follow. A lone directory
// that is missing is a drive without its diskette; in a set every member
// must be there. An image refused, a member of a set missing, or an image
// already in another drive or member (`seen`; one image is in one place at
// a time) gives false with the message naming its variable.
bool OpenDriveSet(int drive, const std::string& first, const std::vector<std::string>& more,
                  const std::shared_ptr<ListingCache>& shared,
                  ImagesInDrives& seen, DriveSet* out, std::string* error);

}  // namespace host::dos
