// The kind of drive that is a Linux directory tree: DOS names over host
// names, attributes from the mode and an extended attribute, temporaries
// removed on a stop. Its batch copies take the host's fast path.
#pragma once

#include <memory>
#include <string>

#include "host/dos/drive/drive_kind.h"
#include "host/dos/kinds/host_dir/listing_cache.h"

namespace host::dos {

// `listings` may serve several drives and must outlive them.
std::unique_ptr<DriveKind> CreateHostDirectoryDrive(const std::string& root, ListingCache& listings);

}  // namespace host::dos
