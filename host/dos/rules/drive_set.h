// The media of one drive: a single one, or a set of members (images or
// host directories, mixed) of which one is in the drive at a time. Who
// opens them is not the rules' to know.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/dos/drive/drive_kind.h"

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
  // and puts member `index` in, telling both kinds (DriveKind::
  // MediumChanged), so that nothing is kept of what either held before.
  // kDosWriteFault when the flush failed; the change is made either way.
  int Change(std::size_t index);
  void Flush();

  // A member: the name of its host file or directory, and its kind.
  struct Medium {
    std::string baseName;
    std::unique_ptr<DriveKind> kind;
  };
  void Add(Medium medium) { members_.push_back(std::move(medium)); }

 private:
  std::vector<Medium> members_;
  std::size_t in_ = 0;
};

}  // namespace host::dos
