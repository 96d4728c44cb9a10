/*
 * Refuses every image with one fixed reason, leaving the out pointer untouched.
 */
#include "host/dos/image_drive.h"
namespace host::dos {
ImageOpening OpenImageDrive(const std::string&, std::unique_ptr<DriveKind>*, std::string* reason) {
  *reason = "images are not supported yet";
  return ImageOpening::kRefused;
}
}  // namespace host::dos
