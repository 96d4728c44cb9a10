// Putting an image into a drive: the host file or device opened the way a
// drive needs it (write access when the image has it, a block device
// exclusively), locked against other programs, and its FAT volume
// recognised. Nothing is written to the image on the way: a refused image
// is left exactly as it was.
#include "host/dos/kinds/image_drive.h"

#include <string>

#include "host/dos/kinds/fat_image/fat/image_io.h"
#include "host/dos/kinds/fat_image/fat/volume.h"
#include "host/dos/kinds/fat_image/fat_image_drive.h"
#include "host/dos/calls/host_calls.h"
#include "host/dos/kinds/image/image_open.h"
#include "host/dos/kinds/cd_image/iso/image_io.h"
#include "host/dos/kinds/cd_image/iso/volume.h"
#include "host/dos/kinds/cd_image/iso_image_drive.h"
#include "host/dos/drive/quoted_text.h"

namespace host::dos {
namespace {

// Whether the image carries an ISO 9660 volume descriptor at sector 16.
// The probe reads through the table like every other read of the image.
bool IsCdImage(int fd, std::uint64_t size) {
  struct Probe final : iso::ImageIo {
    Probe(int fd, std::uint64_t size) : fd(fd), size(size) {}
    int ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
      if (offset > size || count > size - offset) return kDosReadFault;
      ssize_t got = Calls().pread(fd, buffer, count, static_cast<off_t>(offset));
      return got == static_cast<ssize_t>(count) ? kDosOk : kDosReadFault;
    }
    std::uint64_t Size() const override { return size; }
    int fd;
    std::uint64_t size;
  };
  Probe probe(fd, size);
  return iso::Volume::LooksLikeCd(probe);
}

ImageOpening Refuse(std::string* reason, std::string why) {
  *reason = std::move(why);
  return ImageOpening::kRefused;
}

}  // namespace

ImageOpening OpenImageDrive(const std::string& hostPath, std::unique_ptr<DriveKind>* out, std::string* reason) {
  out->reset();
  reason->clear();
  // A CD image is read-only whatever the file allows, so its lock is
  // shared; it is looked for first, as a hybrid one carries an MBR (and
  // maybe a FAT boot sector) in its system area as well, and is the CD.
  OpenedImage image;
  switch (OpenImage(hostPath, ImageAccess::kWriteIfAllowed, &image, reason, IsCdImage)) {
    case ImageOpenStatus::kOpened:
      break;
    case ImageOpenStatus::kInUse:
      return ImageOpening::kInUse;
    default:
      return ImageOpening::kRefused;
  }
  ImagePlace place;
  place.device = image.device;
  place.node = image.node;

  if (image.readOnlyContent) {
    std::unique_ptr<iso::Volume> volume;
    std::string why;
    if (iso::Volume::Open(iso::MakeImageIo(std::move(image.fd), image.size), &volume, &why) != kDosOk) {
      return Refuse(reason, "a damaged CD image (ISO 9660): " + why);
    }
    *out = MakeIsoImageDrive(std::move(volume), place);
    return ImageOpening::kReady;
  }

  auto io = fat::MakeImageIo(std::move(image.fd), image.size, image.writable);
  std::unique_ptr<fat::Volume> volume;
  std::string why;
  if (fat::Volume::Open(std::move(io), &volume, &why) != kDosOk) return Refuse(reason, why);
  const fat::VolumeReport* damage = volume->DamageFound();
  if (damage) *reason = fat::DamageSummary(*damage, [](const std::string& name) { return EscapeName(name); });
  *out = MakeFatImageDrive(std::move(volume), place);
  return damage ? ImageOpening::kDamaged : ImageOpening::kReady;
}

}  // namespace host::dos
