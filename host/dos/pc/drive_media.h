// Opening a drive's media from the virtual PC's variables: a lone host
// directory or image, or a set of them (mixed), each opened as its kind.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/dos/kinds/host_dir/listing_cache.h"
#include "host/dos/rules/drive_set.h"

namespace host::dos {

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
