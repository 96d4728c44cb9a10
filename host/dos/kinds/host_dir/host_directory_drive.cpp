// A drive that is a Linux directory tree.
#include "host/dos/kinds/host_dir/host_directory_drive.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "host/dos/drive/dos_paths.h"
#include "host/dos/drive/dos_time.h"
#include "host/dos/kinds/host_dir/copy_workers.h"
#include "host/dos/kinds/host_dir/drive_tree.h"
#include "host/dos/calls/host_calls.h"
#include "host/dos/kinds/host_dir/host_copy.h"
#include "host/dos/kinds/host_dir/host_errors.h"
#include "host/dos/stop/stop_signals.h"

namespace host::dos {
namespace {

constexpr const char* kAttributeXattr = "user.DOSATTRIB";
constexpr std::uint8_t kStoredAttributes = kAttrHidden | kAttrSystem | kAttrArchive;

std::uint8_t StoredAttributes(const std::string& hostPath) {
  char value[32];
  ssize_t n = Calls().lgetxattr(hostPath.c_str(), kAttributeXattr, value, sizeof value - 1);
  if (n <= 2) return 0;
  value[n] = '\0';
  if (value[0] != '0' || (value[1] != 'x' && value[1] != 'X')) return 0;
  return static_cast<std::uint8_t>(std::strtoul(value + 2, nullptr, 16) & kStoredAttributes);
}

void StoreAttributes(int fd, std::uint8_t stored) {
  if (stored == 0) {
    Calls().fremovexattr(fd, kAttributeXattr);
    return;
  }
  char value[8];
  std::snprintf(value, sizeof value, "0x%X", stored);
  Calls().fsetxattr(fd, kAttributeXattr, value, std::strlen(value), 0);
}

// A path's place: its directory, open, and its final entry if present.
struct Located {
  HostDir dir;
  std::string name;  // empty: the path names the directory itself
  bool exists = false;
  HostEntry entry;
  bool IsRoot() const { return name.empty(); }
};

class HostFile final : public DriveFile {
 public:
  explicit HostFile(UniqueFd fd) : fd_(std::move(fd)) {}

  int ReadAt(std::uint64_t offset, void* buffer, std::uint32_t count, std::uint32_t* done) override {
    std::uint32_t total = 0;
    while (total < count) {
      const std::uint32_t asked = count - total;
      ssize_t n = Calls().pread(fd_.get(), static_cast<char*>(buffer) + total, asked, static_cast<off_t>(offset + total));
      if (n < 0) {
        if (errno == EINTR) continue;
        if (total > 0) break;  // deliver what came; the next read reports the fault
        return errno == EBADF ? kDosAccessDenied : kDosReadFault;
      }
      total += static_cast<std::uint32_t>(n);
      // Only regular files are opened: fewer bytes than asked is the end.
      if (static_cast<std::uint32_t>(n) < asked) break;
    }
    *done = total;
    return kDosOk;
  }

  // A full disk is not an error but a short write, as DOS reports it.
  int WriteAt(std::uint64_t offset, const void* buffer, std::uint32_t count, std::uint32_t* done) override {
    std::uint32_t total = 0;
    while (total < count) {
      ssize_t n = Calls().pwrite(fd_.get(), static_cast<const char*>(buffer) + total, count - total,
                                 static_cast<off_t>(offset + total));
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || total > 0) break;
        return errno == EBADF ? kDosAccessDenied : kDosWriteFault;
      }
      if (n == 0) break;
      total += static_cast<std::uint32_t>(n);
    }
    *done = total;
    return kDosOk;
  }

  int Size(std::uint64_t* out) override {
    struct stat st;
    if (Calls().fstat(fd_.get(), &st) != 0) return kDosGeneralFailure;
    *out = static_cast<std::uint64_t>(st.st_size);
    return kDosOk;
  }

  int Truncate(std::uint64_t size) override {
    if (Calls().ftruncate(fd_.get(), static_cast<off_t>(size)) == 0) return kDosOk;
    return errno == ENOSPC || errno == EFBIG ? kDosDiskFull : kDosAccessDenied;
  }

  int GetTime(std::uint16_t* time, std::uint16_t* date) override {
    struct stat st;
    if (Calls().fstat(fd_.get(), &st) != 0) return kDosGeneralFailure;
    PackTime(st.st_mtime, time, date);
    return kDosOk;
  }

  int SetTime(std::uint16_t time, std::uint16_t date) override {
    time_t when = 0;
    if (!UnpackTime(time, date, &when)) return kDosInvalidFunction;
    struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
    return Calls().futimens(fd_.get(), times) == 0 ? kDosOk : kDosAccessDenied;
  }

  int Commit() override {
    if (Calls().fsync(fd_.get()) != 0 && errno != EINVAL && errno != EROFS) {
      return errno == ENOSPC ? kDosDiskFull : kDosWriteFault;
    }
    return kDosOk;
  }

  int Close() override {
    if (!fd_.valid()) return kDosOk;
    if (Calls().closeFile(fd_.Release()) != 0 && errno != EINTR) return kDosWriteFault;
    return kDosOk;
  }

  // One host call: a short count is no end, only 0 is, so the caller's next
  // call finds the end without a second call here.
  int CopyTo(DriveFile& to, std::uint64_t fromOffset, std::uint64_t toOffset, std::uint32_t count,
             std::uint32_t* done) override {
    *done = 0;
    auto* target = dynamic_cast<HostFile*>(&to);
    if (target == nullptr) return kDosInvalidFunction;
    off_t in = static_cast<off_t>(fromOffset);
    off_t out = static_cast<off_t>(toOffset);
    ssize_t n;
    do {
      n = Calls().copy_file_range(fd_.get(), &in, target->fd_.get(), &out, count, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
      if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) return kDosInvalidFunction;
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return kDosDiskFull;
      return errno == EBADF ? kDosAccessDenied : kDosWriteFault;
    }
    *done = static_cast<std::uint32_t>(n);
    return kDosOk;
  }

  int HostDescriptor() const override { return fd_.get(); }

 private:
  UniqueFd fd_;
};

class HostDirectoryDrive final : public DriveKind {
 public:
  // Without `listings` the drive keeps listings of its own, made afresh
  // each time its medium changes.
  HostDirectoryDrive(const std::string& root, std::shared_ptr<ListingCache> listings)
      : ownListings_(listings == nullptr),
        listings_(ownListings_ ? std::make_shared<ListingCache>() : std::move(listings)),
        tree_(root, *listings_) {}
  ~HostDirectoryDrive() override { DropMarks(); }

  int Info(DriveInfo* out) override {
    struct stat st;
    struct statvfs vfs;
    const std::string& root = tree_.root();
    if (Calls().fstatat(AT_FDCWD, root.c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode) || Calls().statvfs(root.c_str(), &vfs) != 0) {
      return kDosNotReady;
    }
    std::uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    out->bytesPerCluster = static_cast<std::uint32_t>(std::min<std::uint64_t>(unit, UINT32_MAX));
    out->totalBytes = static_cast<std::uint64_t>(vfs.f_blocks) * unit;
    out->freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * unit;
    return kDosOk;
  }

  // A host directory has no volume label.
  int Label(std::string* out) override {
    HostDir dir;
    int rc = tree_.OpenRoot(&dir);
    if (rc != kDosOk) return rc;
    out->clear();
    return kDosOk;
  }

  int FindDirectory(const std::vector<std::string>& path, std::vector<std::string>* spelled) override {
    HostDir dir;
    int rc = tree_.OpenDirectory(path, &dir);
    if (rc != kDosOk) return rc == kDosNotReady ? rc : kDosPathNotFound;
    *spelled = dir.dosPath;
    return kDosOk;
  }

  int GetDirectoryIdentity(const std::vector<std::string>& path, DirectoryIdentity* out) override {
    HostDir dir;
    int rc = tree_.OpenDirectory(path, &dir);
    if (rc != kDosOk) return rc == kDosNotReady ? rc : kDosPathNotFound;
    struct stat st;
    if (Calls().fstat(dir.Fd(), &st) != 0) return kDosPathNotFound;
    out->device = static_cast<std::uint64_t>(st.st_dev);
    out->node = static_cast<std::uint64_t>(st.st_ino);
    return kDosOk;
  }

  bool HostCurrentPlace(std::vector<std::string>* path) override;

  int Open(const DrivePath& path, int access, std::unique_ptr<DriveFile>* out) override;
  int Create(const DrivePath& path, std::uint8_t attrib, std::unique_ptr<DriveFile>* out) override;
  int Delete(const DrivePath& path) override;
  int Rename(const DrivePath& from, const DrivePath& to) override;
  int Replace(const DrivePath& from, const DrivePath& to) override;
  int MakeDirectory(const DrivePath& path) override;
  int RemoveDirectory(const DrivePath& path) override;
  int GetAttributes(const DrivePath& path, std::uint8_t* out) override;
  int SetAttributes(const DrivePath& path, std::uint8_t attrib) override;
  int List(const std::vector<std::string>& directory, const std::function<bool(const std::string&)>& wanted,
           std::vector<FoundEntry>* out) override;
  int MarkOnStop(const DrivePath& path, bool remove) override;
  bool CopyBatch(const CopyJob* jobs, std::size_t count, CopyWatch& watch, const std::vector<DriveKind*>& drives,
                 const BatchPlaceOf& placeOf, std::optional<unsigned> threads, CopyOutcome* out) override;
  void MediumChanged() override;
  // Each open file reads its own descriptor at its offsets.
  bool ReadsInParallel() const override { return true; }

 private:
  int Locate(const DrivePath& path, Located* out) const {
    int rc = tree_.OpenDirectory(path.directory, &out->dir);
    if (rc != kDosOk) return rc;
    out->name = path.name;
    out->exists = !out->IsRoot() && tree_.Lookup(out->dir, out->name, &out->entry);
    return kDosOk;
  }
  std::uint8_t AttributesOf(const HostDir& dir, const HostEntry& entry, const struct stat& st) const;
  // The files marked for removal on a stop, by DOS path.
  static std::string MarkKey(const Located& at) { return JoinDosNames(at.dir.dosPath) + '\\' + at.name; }
  void DropMark(const Located& at) {
    auto it = stopMarks_.find(MarkKey(at));
    if (it == stopMarks_.end()) return;
    stop::Unmark(it->second);
    stopMarks_.erase(it);
  }

  void DropMarks() {
    for (const auto& [key, mark] : stopMarks_) stop::Unmark(mark);
    stopMarks_.clear();
  }

  bool ownListings_;
  std::shared_ptr<ListingCache> listings_;  // before the tree: it outlives it
  DriveTree tree_;
  std::map<std::string, int> stopMarks_;
};

// Between host directories the batch takes the host's fast path: each
// directory found once, worker threads moving the data. A batch touching a
// drive of any other kind is not this kind's to copy.
bool HostDirectoryDrive::CopyBatch(const CopyJob* jobs, std::size_t count, CopyWatch& watch,
                                   const std::vector<DriveKind*>& drives, const BatchPlaceOf& placeOf,
                                   std::optional<unsigned> threads, CopyOutcome* out) {
  for (DriveKind* drive : drives) {
    if (dynamic_cast<HostDirectoryDrive*>(drive) == nullptr) return false;
  }
  const TreePathOf pathOf = [&placeOf](const char* path, TreePath* place) {
    BatchPlace found;
    const int rc = placeOf(path, &found);
    if (rc != kDosOk) return rc;
    const auto* host = dynamic_cast<const HostDirectoryDrive*>(found.kind);
    // Only a drive the batch was not said to touch could be another kind.
    if (host == nullptr) return static_cast<int>(kDosInvalidDrive);
    place->tree = &host->tree_;
    place->directory = std::move(found.path.directory);
    place->name = std::move(found.path.name);
    return static_cast<int>(kDosOk);
  };
  *out = CopyOnHost(jobs, count, watch, pathOf, threads.value_or(CopyWorkerCount()));
  return true;
}

// A directory is read afresh, as a diskette put in the drive is: no
// listing, alias or stop mark of it survives the change. Listings shared
// with other drives are theirs too, and stay.
void HostDirectoryDrive::MediumChanged() {
  if (!ownListings_) return;
  DropMarks();
  auto fresh = std::make_shared<ListingCache>();
  tree_ = DriveTree(tree_.root(), *fresh);
  listings_ = std::move(fresh);
}

bool HostDirectoryDrive::HostCurrentPlace(std::vector<std::string>* path) {
  char* here = Calls().realpath(".", nullptr);
  char* root = Calls().realpath(tree_.root().c_str(), nullptr);
  bool found = false;
  if (here && root) {
    std::string h = here;
    std::string r = root;
    if (r == "/") r.clear();
    if (h.size() > r.size() && h.compare(0, r.size(), r) == 0 && h[r.size()] == '/') {
      std::vector<std::string> hostPath;
      std::string rest = h.substr(r.size() + 1);
      for (std::size_t start = 0; start <= rest.size();) {
        std::size_t slash = rest.find('/', start);
        if (slash == std::string::npos) slash = rest.size();
        hostPath.push_back(rest.substr(start, slash - start));
        start = slash + 1;
      }
      found = tree_.DosPathOf(hostPath, path);
    }
  }
  std::free(here);
  std::free(root);
  return found;
}

std::uint8_t HostDirectoryDrive::AttributesOf(const HostDir& dir, const HostEntry& entry, const struct stat& st) const {
  std::uint8_t attrib = 0;
  if (entry.kind == EntryKind::kOther) {
    attrib |= kAttrSystem;
  } else {
    if (entry.kind == EntryKind::kDirectory) attrib |= kAttrDirectory;
    if ((st.st_mode & S_IWUSR) == 0) attrib |= kAttrReadOnly;
    if (entry.kind != EntryKind::kFileLink) attrib |= StoredAttributes(tree_.HostPath(dir, entry.hostName));
  }
  if (!entry.hostName.empty() && entry.hostName[0] == '.') attrib |= kAttrHidden;
  return attrib;
}

int HostDirectoryDrive::Open(const DrivePath& path, int access, std::unique_ptr<DriveFile>* out) {
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc;
  if (at.IsRoot()) return kDosAccessDenied;
  if (!at.exists) return kDosFileNotFound;
  int flags = access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR;
  UniqueFd fd;
  int error = tree_.OpenFile(at.dir, at.entry, flags, &fd);
  if (error != 0) return error == ENOENT ? kDosFileNotFound : NameError(error);
  struct stat st;
  bool known = Calls().fstat(fd.get(), &st) == 0;
  // A read-only file is refused for writing even where the host would allow it.
  if (access != kOpenRead && (!known || (st.st_mode & S_IWUSR) == 0)) return kDosAccessDenied;
  // Past 4 GiB - 1 no 32-bit length or position names the file's bytes.
  if (known && static_cast<std::uint64_t>(st.st_size) > UINT32_MAX) return kDosFileTooLarge;
  *out = std::make_unique<HostFile>(std::move(fd));
  return kDosOk;
}

int HostDirectoryDrive::Create(const DrivePath& path, std::uint8_t attrib, std::unique_ptr<DriveFile>* out) {
  UniqueFd fd;
  // Twice at most: a name that turns up between the look and the creation
  // (made by the host just now) is looked up again, from a fresh listing.
  for (int attempt = 0;; ++attempt) {
    Located at;
    int rc = Locate(path, &at);
    if (rc != kDosOk) return rc == kDosFileNotFound ? kDosPathNotFound : rc;
    if (at.IsRoot()) return kDosAccessDenied;
    if (at.exists) {
      int error = tree_.OpenFile(at.dir, at.entry, O_RDWR, &fd);
      if (error != 0) return NameError(error);
      struct stat st;
      if (Calls().fstat(fd.get(), &st) != 0 || (st.st_mode & S_IWUSR) == 0) return kDosAccessDenied;
      if (Calls().ftruncate(fd.get(), 0) != 0) return NameError(errno);
      break;
    }
    fd.Reset(Calls().openFile(at.dir.Fd(), at.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.valid()) {
      tree_.Changed(at.dir, std::string(), at.name, EntryKind::kFile);
      break;
    }
    if (errno != EEXIST || attempt > 0) return NameError(errno);
    at.dir.checked.reset();
    tree_.Changed(at.dir, std::string(), std::string(), EntryKind::kOther);  // drops the kept listing
  }
  if (attrib & kAttrReadOnly) {
    struct stat st;
    if (Calls().fstat(fd.get(), &st) == 0) Calls().fchmod(fd.get(), st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) & 07777);
  }
  if (attrib & (kAttrHidden | kAttrSystem)) StoreAttributes(fd.get(), attrib & kStoredAttributes);
  *out = std::make_unique<HostFile>(std::move(fd));
  return kDosOk;
}

int HostDirectoryDrive::Delete(const DrivePath& path) {
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc;
  if (at.IsRoot()) return kDosAccessDenied;
  if (!at.exists) return kDosFileNotFound;
  if (at.entry.kind == EntryKind::kDirectory) return kDosAccessDenied;
  if (at.entry.kind == EntryKind::kFile) {
    struct stat st;
    if (Calls().fstatat(at.dir.Fd(), at.entry.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return kDosFileNotFound;
    // Read-only files stay; but a file with another name (perhaps outside
    // the drive) loses only this name, and keeps its data and mode there.
    if ((st.st_mode & S_IWUSR) == 0 && st.st_nlink <= 1) return kDosAccessDenied;
  }
  // Links and other entries go themselves, never what they point to.
  if (Calls().unlinkat(at.dir.Fd(), at.entry.hostName.c_str(), 0) != 0) {
    return errno == ENOENT ? kDosFileNotFound : NameError(errno);
  }
  tree_.Changed(at.dir, at.entry.hostName, std::string(), EntryKind::kOther);
  DropMark(at);
  return kDosOk;
}

int HostDirectoryDrive::Rename(const DrivePath& from, const DrivePath& to) {
  Located source;
  int rc = Locate(from, &source);
  if (rc != kDosOk) return rc;
  if (source.IsRoot()) return kDosAccessDenied;
  if (!source.exists) return kDosFileNotFound;

  // A rename inside one directory (the usual case) looks the target up in
  // the directory already open.
  const bool sameDirectory = to.directory == source.dir.dosPath && !to.name.empty();
  Located elsewhere;
  if (!sameDirectory) {
    rc = Locate(to, &elsewhere);
    if (rc != kDosOk) return rc == kDosFileNotFound ? kDosPathNotFound : rc;
    if (elsewhere.IsRoot() || elsewhere.exists) return kDosAccessDenied;
  } else {
    HostEntry existing;
    if (tree_.Lookup(source.dir, to.name, &existing)) return kDosAccessDenied;
  }
  const HostDir& destDir = sameDirectory ? source.dir : elsewhere.dir;
  const std::string& destName = sameDirectory ? to.name : elsewhere.name;

  if (Calls().renameat2(source.dir.Fd(), source.entry.hostName.c_str(), destDir.Fd(), destName.c_str(),
                  RENAME_NOREPLACE) != 0) {
    int error = errno;
    bool done = false;
    if (error == EINVAL) {
      // File systems without no-replace renames: the target was checked above.
      done = Calls().renameat(source.dir.Fd(), source.entry.hostName.c_str(), destDir.Fd(), destName.c_str()) == 0;
      error = errno;
    }
    if (!done) {
      if (error == EXDEV) return kDosNotSameDevice;
      return error == ENOENT ? kDosFileNotFound : NameError(error);
    }
  }
  if (sameDirectory) {
    tree_.Changed(source.dir, source.entry.hostName, destName, source.entry.kind);
  } else {
    tree_.Changed(source.dir, source.entry.hostName, std::string(), EntryKind::kOther);
    tree_.Changed(destDir, std::string(), destName, source.entry.kind);
  }
  DropMark(source);
  return kDosOk;
}

int HostDirectoryDrive::Replace(const DrivePath& from, const DrivePath& to) {
  Located source;
  int rc = Locate(from, &source);
  if (rc != kDosOk) return rc;
  if (source.IsRoot()) return kDosAccessDenied;
  if (!source.exists) return kDosFileNotFound;
  if (source.entry.kind != EntryKind::kFile) return kDosAccessDenied;
  Located target;
  rc = Locate(to, &target);
  if (rc != kDosOk) return rc == kDosFileNotFound ? kDosPathNotFound : rc;
  if (target.IsRoot()) return kDosAccessDenied;
  if (!target.exists) return Rename(from, to);
  // Only a plain writable file is replaced: a link would be cut from what
  // it points to, and a read-only file is refused as a create refuses it.
  if (target.entry.kind != EntryKind::kFile) return kDosAccessDenied;
  struct stat old;
  if (Calls().fstatat(target.dir.Fd(), target.entry.hostName.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(old.st_mode)) {
    return kDosAccessDenied;
  }
  if ((old.st_mode & S_IWUSR) == 0) return kDosAccessDenied;

  // The new file takes the old one's mode and stored attributes before it
  // takes its name, so no one ever sees the file in place with others.
  UniqueFd fd(Calls().openat(source.dir.Fd(), source.entry.hostName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0));
  struct stat st;
  if (!fd.valid() || Calls().fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return kDosAccessDenied;
  if (Calls().fchmod(fd.get(), old.st_mode & 07777) != 0) return NameError(errno);
  StoreAttributes(fd.get(), StoredAttributes(tree_.HostPath(target.dir, target.entry.hostName)));
  // The old name is kept as it stands on the host (its case included).
  if (Calls().renameat(source.dir.Fd(), source.entry.hostName.c_str(), target.dir.Fd(), target.entry.hostName.c_str()) != 0) {
    int error = errno;
    if (error == EXDEV) return kDosNotSameDevice;
    return error == ENOENT ? kDosFileNotFound : NameError(error);
  }
  tree_.Changed(source.dir, source.entry.hostName, std::string(), EntryKind::kOther);
  DropMark(source);
  DropMark(target);
  return kDosOk;
}

int HostDirectoryDrive::MarkOnStop(const DrivePath& path, bool remove) {
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc;
  if (at.IsRoot()) return kDosAccessDenied;
  if (!remove) {
    DropMark(at);
    return kDosOk;
  }
  // A name not made yet may be marked, so that no signal finds the file
  // made but unmarked; it is the name a create gives it.
  if (at.exists && at.entry.kind != EntryKind::kFile) return kDosAccessDenied;
  std::string key = MarkKey(at);
  if (stopMarks_.count(key) != 0) return kDosOk;
  int mark = stop::Mark(at.dir.Fd(), at.exists ? at.entry.hostName.c_str() : at.name.c_str());
  if (mark >= 0) stopMarks_.emplace(std::move(key), mark);
  return kDosOk;
}

int HostDirectoryDrive::MakeDirectory(const DrivePath& path) {
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc == kDosFileNotFound ? kDosPathNotFound : rc;
  if (at.IsRoot() || at.exists) return kDosAccessDenied;
  if (Calls().mkdirat(at.dir.Fd(), at.name.c_str(), 0777) != 0) {
    int error = NameError(errno);
    return error == kDosDiskFull ? kDosAccessDenied : error;
  }
  tree_.Changed(at.dir, std::string(), at.name, EntryKind::kDirectory);
  return kDosOk;
}

int HostDirectoryDrive::RemoveDirectory(const DrivePath& path) {
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc == kDosFileNotFound ? kDosPathNotFound : rc;
  if (at.IsRoot()) return kDosCurrentDirectory;
  if (!at.exists || at.entry.kind != EntryKind::kDirectory) return kDosPathNotFound;
  if (Calls().unlinkat(at.dir.Fd(), at.entry.hostName.c_str(), AT_REMOVEDIR) != 0) {
    return errno == EBUSY ? kDosCurrentDirectory : NameError(errno);
  }
  tree_.Changed(at.dir, at.entry.hostName, std::string(), EntryKind::kOther);
  return kDosOk;
}

int HostDirectoryDrive::GetAttributes(const DrivePath& path, std::uint8_t* out) {
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc;
  std::uint8_t value = kAttrDirectory;
  if (!at.IsRoot()) {
    if (!at.exists) return kDosFileNotFound;
    struct stat st;
    if (!tree_.Stat(at.dir, at.entry, &st)) return kDosFileNotFound;
    value = AttributesOf(at.dir, at.entry, st);
  }
  *out = value;
  return kDosOk;
}

int HostDirectoryDrive::SetAttributes(const DrivePath& path, std::uint8_t attrib) {
  Located at;
  int rc = Locate(path, &at);
  if (rc != kDosOk) return rc;
  if (at.IsRoot()) return kDosAccessDenied;
  if (!at.exists) return kDosFileNotFound;
  bool isDirectory = at.entry.kind == EntryKind::kDirectory;
  // Links and other entries carry no attributes of their own, and what a
  // link points to is never changed through it.
  if (at.entry.kind != EntryKind::kFile && !isDirectory) return kDosAccessDenied;
  if ((attrib & kAttrVolume) || ((attrib & kAttrDirectory) && !isDirectory)) return kDosAccessDenied;

  UniqueFd fd(Calls().openat(at.dir.Fd(), at.entry.hostName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0));
  struct stat st;
  if (!fd.valid() || Calls().fstat(fd.get(), &st) != 0 || (isDirectory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode))) {
    return kDosAccessDenied;
  }
  // The mode and stored attributes belong to the file, not to this name: a
  // file with other names (which may lie outside the drive) keeps them.
  if (!isDirectory && st.st_nlink > 1) return kDosAccessDenied;
  std::string self = "/proc/self/fd/" + std::to_string(fd.get());
  mode_t mode = st.st_mode & 07777;
  mode = (attrib & kAttrReadOnly) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  if (mode != (st.st_mode & 07777) && Calls().chmod(self.c_str(), mode) != 0) return NameError(errno);

  std::uint8_t stored = attrib & kStoredAttributes;
  if (stored == 0) {
    Calls().removexattr(self.c_str(), kAttributeXattr);
  } else {
    char value[8];
    std::snprintf(value, sizeof value, "0x%X", stored);
    // Hidden and system need the extended attribute; the archive bit alone
    // means nothing here and is not worth a failure.
    if (Calls().setxattr(self.c_str(), kAttributeXattr, value, std::strlen(value), 0) != 0 &&
        (stored & (kAttrHidden | kAttrSystem))) {
      return kDosAccessDenied;
    }
  }
  return kDosOk;
}

// The same order on every run: "." and ".." first below the root, then the
// entries by DOS name.
int HostDirectoryDrive::List(const std::vector<std::string>& directory,
                             const std::function<bool(const std::string&)>& wanted, std::vector<FoundEntry>* out) {
  HostDir dir;
  int rc = tree_.OpenDirectory(directory, &dir);
  if (rc != kDosOk) return rc == kDosNotReady ? rc : kDosPathNotFound;
  std::vector<FoundEntry> found;
  for (const HostEntry& entry : tree_.List(dir)) {
    if (!wanted(entry.dosName)) continue;
    struct stat st;
    if (!tree_.Stat(dir, entry, &st)) {
      if (entry.kind != EntryKind::kOther || Calls().fstatat(dir.Fd(), entry.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW)) {
        continue;
      }
    }
    FoundEntry item;
    item.attrib = AttributesOf(dir, entry, st);
    item.name = entry.dosName;
    PackTime(st.st_mtime, &item.time, &item.date);
    bool sized = entry.kind == EntryKind::kFile || entry.kind == EntryKind::kFileLink;
    item.size = sized ? static_cast<std::uint32_t>(std::min<std::uint64_t>(st.st_size, UINT32_MAX)) : 0;
    found.push_back(std::move(item));
  }
  std::sort(found.begin(), found.end(), [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
  if (!dir.IsRoot()) {
    std::vector<FoundEntry> dots;
    for (const char* name : {".", ".."}) {
      struct stat st;
      if (!wanted(name) || Calls().fstatat(dir.Fd(), name[1] ? ".." : "", &st, AT_EMPTY_PATH) != 0) continue;
      FoundEntry item;
      item.name = name;
      item.attrib = kAttrDirectory;
      PackTime(st.st_mtime, &item.time, &item.date);
      dots.push_back(std::move(item));
    }
    found.insert(found.begin(), dots.begin(), dots.end());
  }
  *out = std::move(found);
  return kDosOk;
}

}  // namespace

std::unique_ptr<DriveKind> CreateHostDirectoryDrive(const std::string& root, std::shared_ptr<ListingCache> listings) {
  return std::make_unique<HostDirectoryDrive>(root, listings);
}

}  // namespace host::dos
