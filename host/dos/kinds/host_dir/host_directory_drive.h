// The kind of drive that is a Linux directory tree: DOS names over host
// names, attributes from the mode and an extended attribute, temporaries
// removed on a stop. Its batch copies take the host's fast path.
#pragma once

#include <memory>
#include <string>

#include "host/dos/drive/drive_kind.h"
#include "host/dos/kinds/host_dir/listing_cache.h"

namespace host::dos {

// The drive keeps `listings`, which other host drives may share (two
// letters over one tree see one listing of each directory). Without them
// (null) it keeps its own, made afresh each time its medium changes, as a
// disk of a set does.
std::unique_ptr<DriveKind> CreateHostDirectoryDrive(const std::string& root, std::shared_ptr<ListingCache> listings);

}  // namespace host::dos
