// The lock is flock, shared or exclusive on the open image. mtools (4.0.32)
// takes no lock on an image file at all, so no kind of lock makes it see
// ours; flock is the one that belongs to this open image alone (a POSIX
// record lock would go when any descriptor of the file closes in this
// process). Block devices are opened with O_EXCL as well, which mtools'
// "exclusive" drives use too: there the two do see each other.
#include "host/dos/kinds/image/image_open.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/dos/calls/host_calls.h"

namespace host::dos {
namespace {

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

bool NoWriteAccess(int error) { return error == EACCES || error == EPERM || error == EROFS; }

ImageOpenStatus Say(std::string* reason, ImageOpenStatus status, std::string why) {
  *reason = std::move(why);
  return status;
}

}  // namespace

ImageOpenStatus OpenImage(const std::string& path, ImageAccess access, OpenedImage* out, std::string* reason,
                          ReadOnlyContent readOnlyContent) {
  *out = OpenedImage();
  reason->clear();
  const bool create = access == ImageAccess::kCreate;
  const bool needWrite = access == ImageAccess::kWrite || create;
  struct stat named {};
  bool exists = Calls().fstatat(AT_FDCWD, path.c_str(), &named, 0) == 0;
  if (!exists && !(create && errno == ENOENT)) {
    if (errno == ENOENT) return Say(reason, ImageOpenStatus::kMissing, "there is no such file");
    return Say(reason, ImageOpenStatus::kFailed, std::string("it cannot be opened: ") + std::strerror(errno));
  }
  if (exists && S_ISDIR(named.st_mode)) return Say(reason, ImageOpenStatus::kFailed, "a directory, not an image");
  const bool block = exists && S_ISBLK(named.st_mode);
  if (exists && !block && !S_ISREG(named.st_mode)) {
    return Say(reason, ImageOpenStatus::kFailed, "neither a regular file nor a block device");
  }

  // A block device is opened exclusively: the kernel refuses it (EBUSY)
  // while it is mounted or another program holds it so.
  const int common = O_CLOEXEC | O_NOCTTY | (block ? O_EXCL : 0);
  UniqueFd fd;
  bool openedToWrite = false;
  if (access != ImageAccess::kRead) {
    fd.Reset(Calls().openat(AT_FDCWD, path.c_str(), O_RDWR | common | (create ? O_CREAT : 0), 0666));
    openedToWrite = fd.valid();
    if (!fd.valid() && NoWriteAccess(errno)) {
      if (needWrite) return Say(reason, ImageOpenStatus::kReadOnly, "cannot be written");
      fd.Reset(Calls().openat(AT_FDCWD, path.c_str(), O_RDONLY | common, 0));
    }
  } else {
    fd.Reset(Calls().openat(AT_FDCWD, path.c_str(), O_RDONLY | common, 0));
  }
  if (!fd.valid()) {
    if (errno == EBUSY && block) {
      if (IsMounted(named.st_rdev)) return Say(reason, ImageOpenStatus::kFailed, "the device is mounted");
      return Say(reason, ImageOpenStatus::kInUse, "in use by another program");
    }
    if (errno == ENOENT && !create) return Say(reason, ImageOpenStatus::kMissing, "there is no such file");
    if (errno == ENOMEDIUM) return Say(reason, ImageOpenStatus::kFailed, "there is no diskette in the drive");
    return Say(reason, ImageOpenStatus::kFailed,
               std::string(create && !exists ? "it cannot be created: " : "it cannot be read: ") +
                   std::strerror(errno));
  }
  // What this call made it takes away again when it refuses it.
  struct Made {
    const std::string& path;
    bool keep;
    ~Made() {
      if (!keep) Calls().unlinkat(AT_FDCWD, path.c_str(), 0);
    }
  } made{path, exists};

  struct stat info {};
  if (Calls().fstat(fd.get(), &info) != 0) {
    return Say(reason, ImageOpenStatus::kFailed, std::string("it cannot be read: ") + std::strerror(errno));
  }
  if (S_ISBLK(info.st_mode) != block || (!block && !S_ISREG(info.st_mode))) {
    return Say(reason, ImageOpenStatus::kFailed, "neither a regular file nor a block device");
  }
  // Without any write bit the image is a write-protected diskette, also to
  // root, whom the open let write all the same.
  bool writable = openedToWrite && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  if (needWrite && !writable) return Say(reason, ImageOpenStatus::kReadOnly, "cannot be written");

  std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
  if (block && Calls().ioctl(fd.get(), BLKGETSIZE64, &size) != 0) {
    return Say(reason, ImageOpenStatus::kFailed, std::string("the device's size cannot be read: ") + std::strerror(errno));
  }
  bool fixedContent = readOnlyContent != nullptr && readOnlyContent(fd.get(), size);
  if (fixedContent) writable = false;
  if (needWrite && !writable) return Say(reason, ImageOpenStatus::kReadOnly, "cannot be written");

  // One writer at a time, and no reader while it writes.
  if (Calls().flock(fd.get(), (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    return Say(reason, ImageOpenStatus::kInUse, "in use by another program");
  }
  made.keep = true;
  out->fd = std::move(fd);
  out->size = size;
  out->writable = writable;
  out->block = block;
  out->readOnlyContent = fixedContent;
  out->device = static_cast<std::uint64_t>(info.st_dev);
  out->node = static_cast<std::uint64_t>(info.st_ino);
  return ImageOpenStatus::kOpened;
}

}  // namespace host::dos
