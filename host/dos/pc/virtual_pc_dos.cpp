// Building the virtual PC's DOS service: a drive set for each mapped
// drive, from its variables, and the rules over them.
#include <array>
#include <memory>
#include <string>

#include "host/dos/kinds/host_dir/listing_cache.h"
#include "host/dos/pc/drive_media.h"
#include "host/dos/pc/virtual_pc.h"
#include "host/dos/rules/dos_rules.h"

namespace host::dos {

std::unique_ptr<Dos> CreateVirtualPcDos(const VirtualPcConfig& config, std::string* error) {
  // One listing cache for the lone host directories, kept by their drives.
  auto listings = std::make_shared<ListingCache>();
  std::array<DriveSet, 26> sets;
  ImagesInDrives seen;
  for (int d = 0; d < 26; ++d) {
    if (!config.driveRoots[d]) continue;
    if (!OpenDriveSet(d, *config.driveRoots[d], config.moreMembers[d], listings, seen, &sets[d], error)) {
      return nullptr;
    }
  }
  RulesSettings settings;
  settings.freeCaps = config.freeCaps;
  settings.defaultDrive = config.defaultDrive;
  settings.cwd = config.cwd;
  settings.environment = config.environment;
  settings.copyThreads = config.copyThreads;
  settings.diskPromptsAlways = config.diskPromptsAlways;
  return MakeDosRules(settings, std::move(sets));
}

}  // namespace host::dos
