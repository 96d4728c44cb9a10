/*
 * Turns a FAT image into report lines and one verdict: the recognized layout bounds the region the
 * FAT is loaded from, and the volume check then needs all three. A failure in either of the first
 * two steps ends the run as unusable, with the reason as its line.
 */
#include "tools/zkdisk/image_check.h"

#include "host/dos/dos.h"
#include "host/dos/kinds/fat_image/fat/fat_table.h"
#include "host/dos/kinds/fat_image/fat/image_io.h"
#include "host/dos/kinds/fat_image/fat/layout.h"
#include "host/dos/kinds/fat_image/fat/region_io.h"
#include "host/dos/kinds/fat_image/fat/volume_check.h"
#include "host/dos/drive/quoted_text.h"

namespace zkdisk {

CheckResult CheckImage(host::dos::fat::ImageIo& io, std::vector<std::string>* report) {
  namespace fat = host::dos::fat;
  fat::Layout layout;
  std::string reason;
  if (fat::RecognizeVolume(io, &layout, &reason) != host::dos::kDosOk) {
    report->push_back("not a usable FAT12/FAT16 image: " + reason);
    return CheckResult::kUnusable;
  }
  fat::RegionIo region(io, layout.base, layout.VolumeBytes());
  fat::FatTable table;
  if (table.Load(region, layout) != host::dos::kDosOk) {
    report->push_back("not a usable FAT12/FAT16 image: its FAT cannot be read");
    return CheckResult::kUnusable;
  }
  fat::VolumeReport found;
  fat::CheckVolume(region, layout, table, &found);
  for (const fat::CheckFinding& finding : found.findings)
    report->push_back(host::dos::EscapeName(finding.text) + (fat::IsDamage(finding.kind) ? " (damage)" : ""));
  // The count can exceed the findings held: 120 counted with 100 held adds "and 20 more".
  if (found.count > found.findings.size())
    report->push_back("and " + std::to_string(found.count - found.findings.size()) + " more");
  // Tested before the count, so damage outranks lesser findings reported beside it.
  if (found.damaged) return CheckResult::kDamaged;
  return found.count == 0 ? CheckResult::kClean : CheckResult::kProblems;
}

}  // namespace zkdisk
