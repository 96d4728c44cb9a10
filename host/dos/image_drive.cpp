// Putting an image into a drive: the host file or device opened the way a
// drive needs it (write access when the image has it, a block device
// exclusively), locked against other programs, and its FAT volume
// recognised. Nothing is written to the image on the way: a refused image
// is left exactly as it was.
#include "host/dos/image_drive.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/dos/fat/image_io.h"
#include "host/dos/fat/volume.h"
#include "host/dos/fat_image_drive.h"
#include "host/dos/host_calls.h"
#include "host/dos/iso/image_io.h"
#include "host/dos/iso/volume.h"
#include "host/dos/iso_image_drive.h"
#include "host/dos/quoted_text.h"
#include "host/dos/unique_fd.h"

namespace host::dos {
namespace {

// The image's transfers go through the table of host calls, looked up at
// each call, so a fault plan set after the drive opened still strikes them.
ssize_t TablePread(int fd, void* buffer, std::size_t count, off_t offset) {
  return Calls().pread(fd, buffer, count, offset);
}

ssize_t TablePwrite(int fd, const void* buffer, std::size_t count, off_t offset) {
  return Calls().pwrite(fd, buffer, count, offset);
}

ssize_t TableCopy(int in, off_t* inOffset, int out, off_t* outOffset, std::size_t count, unsigned flags) {
  return Calls().copy_file_range(in, inOffset, out, outOffset, count, flags);
}

// Whether a block device is mounted somewhere (as opposed to held by
// another program that opened it exclusively).
bool IsMounted(dev_t device) {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string id, parent, numbers;
    if (fields >> id >> parent >> numbers && numbers == wanted) return true;
  }
  return false;
}

// Whether the image carries an ISO 9660 volume descriptor at sector 16.
// The probe reads through the table like every other read of the image.
bool IsCdImage(int fd, std::uint64_t size) {
  struct Probe final : iso::ImageIo {
    Probe(int fd, std::uint64_t size) : fd(fd), size(size) {}
    int ReadAt(std::uint64_t offset, void* buffer, std::size_t count) override {
      if (offset > size || count > size - offset) return kDosReadFault;
      ssize_t got = TablePread(fd, buffer, count, static_cast<off_t>(offset));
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

ImageOpening InUse(std::string* reason) {
  *reason = "in use by another program";
  return ImageOpening::kInUse;
}

}  // namespace

// The lock: flock, shared or exclusive on the open image. mtools (4.0.32)
// takes no lock on an image file at all, so no kind of lock makes it see
// ours; flock is the one that belongs to this open image alone (a POSIX
// record lock would go when any descriptor of the file closes in this
// process). Block devices are opened with O_EXCL as well, which mtools'
// "exclusive" drives use too: there the two do see each other.
ImageOpening OpenImageDrive(const std::string& hostPath, std::unique_ptr<DriveKind>* out, std::string* reason) {
  out->reset();
  reason->clear();
  struct stat named {};
  if (::stat(hostPath.c_str(), &named) != 0) {
    if (errno == ENOENT) return Refuse(reason, "there is no such file");
    return Refuse(reason, std::string("it cannot be opened: ") + std::strerror(errno));
  }
  if (S_ISDIR(named.st_mode)) return Refuse(reason, "a directory, not an image");
  bool block = S_ISBLK(named.st_mode);
  if (!block && !S_ISREG(named.st_mode)) return Refuse(reason, "neither a regular file nor a block device");

  // A block device is opened exclusively: the kernel refuses it (EBUSY)
  // while it is mounted or another program holds it so.
  const int common = O_CLOEXEC | O_NOCTTY | (block ? O_EXCL : 0);
  UniqueFd fd(::open(hostPath.c_str(), O_RDWR | common));
  bool canWrite = fd.valid();
  // No write access (a protected diskette gives EROFS): read-only.
  if (!fd.valid() && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    fd.Reset(::open(hostPath.c_str(), O_RDONLY | common));
  }
  if (!fd.valid()) {
    if (errno == EBUSY && block) {
      if (IsMounted(named.st_rdev)) return Refuse(reason, "the device is mounted");
      return InUse(reason);
    }
    if (errno == ENOMEDIUM) return Refuse(reason, "there is no diskette in the drive");
    return Refuse(reason, std::string("it cannot be read: ") + std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Refuse(reason, std::string("it cannot be read: ") + std::strerror(errno));
  if (S_ISBLK(info.st_mode) != block || (!block && !S_ISREG(info.st_mode))) {
    return Refuse(reason, "neither a regular file nor a block device");
  }
  // Without any write bit the image is a write-protected diskette, also to
  // root, whom the open let write all the same.
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) canWrite = false;

  std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  if (block && ::ioctl(fd.get(), BLKGETSIZE64, &size) != 0) {
    return Refuse(reason, std::string("the device's size cannot be read: ") + std::strerror(errno));
  }

  ImagePlace place;
  place.device = static_cast<std::uint64_t>(info.st_dev);
  place.node = static_cast<std::uint64_t>(info.st_ino);

  // A CD image first: a hybrid one carries an MBR (and maybe a FAT boot
  // sector) in its system area as well, and is the CD. It is read-only
  // whatever the file allows, so its lock is shared.
  if (IsCdImage(fd.get(), size)) {
    if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK) return InUse(reason);
    std::unique_ptr<iso::Volume> volume;
    std::string why;
    if (iso::Volume::Open(iso::MakeImageIo(std::move(fd), size, TablePread), &volume, &why) != kDosOk) {
      return Refuse(reason, "a damaged CD image (ISO 9660): " + why);
    }
    *out = MakeIsoImageDrive(std::move(volume), place);
    return ImageOpening::kReady;
  }

  // One writer at a time: a writable image exclusively, a read-only one
  // shared. A file system without locks (ENOLCK) goes unlocked.
  if (::flock(fd.get(), (canWrite ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return InUse(reason);
  }

  auto io = fat::MakeImageIo(std::move(fd), size, canWrite, {TablePread, TablePwrite, TableCopy});
  std::unique_ptr<fat::Volume> volume;
  std::string why;
  if (fat::Volume::Open(std::move(io), &volume, &why) != kDosOk) return Refuse(reason, why);
  const fat::VolumeReport* damage = volume->DamageFound();
  if (damage) *reason = fat::DamageSummary(*damage, [](const std::string& name) { return EscapeName(name); });
  *out = MakeFatImageDrive(std::move(volume), place);
  return damage ? ImageOpening::kDamaged : ImageOpening::kReady;
}

}  // namespace host::dos
