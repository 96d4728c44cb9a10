// Walking a drive's host tree without ever leaving it.
#include "host/dos/kinds/host_dir/drive_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>

#include <cerrno>

#include "host/dos/dos.h"
#include "host/dos/drive/dos_names.h"
#include "host/dos/calls/host_calls.h"

namespace host::dos {
namespace {

// Turns DOS names into entries of a drive's host directory, and opens, lists and stats those
// entries mostly by descriptor. A HostDir filled by OpenRoot or OpenDirectory is passed to the
// lookups, whose HostEntry then goes to the open and status calls. Listings live in a cache found
// by a stamp taken from fstat, and HostDir::checked holds the stamp last found valid, so a run of
// lookups can skip that fstat. Code that alters a directory reports it through Changed, which
// keeps listing and stamp in step.
UniqueFd OpenDirFd(int at, const char* name) {
  return UniqueFd(Calls().openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0));
}

// Gives the same codes as readdir, so both sources feed one switch in Classify. DT_UNKNOWN is
// never returned, as that would send Classify back to the host.
unsigned char TypeOfMode(mode_t mode) {
  if (S_ISREG(mode)) return DT_REG;
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISLNK(mode)) return DT_LNK;
  return DT_FIFO;  // stands for every other kind
}

}  // namespace

int DriveTree::OpenRoot(HostDir* out) const {
  // The path is looked at on every call, so a drive whose directory was
  // taken away or replaced (a disk changed) is seen at once.
  struct stat st;
  if (Calls().fstatat(AT_FDCWD, root_.c_str(), &st, 0) != 0 || !S_ISDIR(st.st_mode)) {
    // Only the tree's own share goes; a HostDir filled earlier keeps its root descriptor open.
    rootFd_.reset();
    return kDosNotReady;
  }
  // While the old root is held open its inode number cannot be reused, so equal device and inode
  // mean the same directory.
  if (!rootFd_ || st.st_dev != rootDev_ || st.st_ino != rootIno_) {
    UniqueFd root(Calls().openat(AT_FDCWD, root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0));
    if (!root.valid()) return errno == EMFILE || errno == ENFILE ? kDosTooManyOpenFiles : kDosNotReady;
    struct stat opened;
    // Identity comes from the opened descriptor, not from the stat above, because the path may
    // have been replaced between the two calls.
    if (Calls().fstat(root.get(), &opened) != 0) return kDosNotReady;
    rootFd_ = std::make_shared<const UniqueFd>(std::move(root));
    rootDev_ = opened.st_dev;
    rootIno_ = opened.st_ino;
  }
  out->root = rootFd_;
  out->fd.Reset();
  out->hostPath.clear();
  out->dosPath.clear();
  out->checked.reset();
  return kDosOk;
}

int DriveTree::OpenDirectory(const std::vector<std::string>& dosPath, HostDir* out) const {
  int rc = OpenRoot(out);
  if (rc != kDosOk || dosPath.empty()) return rc;

  // A directory spelled exactly as its upper-case DOS name owns that name,
  // so a path of such names, none of them a link, is opened at once.
  std::string relative;
  // {"GAMES", "DOOM"} becomes "GAMES/DOOM". If the host spells the first one "games", this open
  // fails on a case-sensitive file system and the walk below finds it by its listing.
  for (const std::string& name : dosPath) relative += (relative.empty() ? "" : "/") + name;
  struct open_how how = {};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
  int fd = Calls().openat2(out->Root(), relative.c_str(), &how, sizeof how);
  if (fd >= 0) {
    out->fd.Reset(fd);
    out->hostPath = dosPath;
    out->dosPath = dosPath;
    return kDosOk;
  }
  // Other failures prove nothing about the path (another spelling, a kernel without openat2), so
  // they fall through to the walk.
  if (errno == EMFILE || errno == ENFILE) return kDosTooManyOpenFiles;

  for (const std::string& name : dosPath) {
    HostEntry entry;
    // A link to a directory is classified kOther, so it ends the walk here too. On failure `out`
    // stays at the last directory reached.
    if (!Lookup(*out, name, &entry) || entry.kind != EntryKind::kDirectory) return kDosPathNotFound;
    UniqueFd next = OpenDirFd(out->Fd(), entry.hostName.c_str());
    if (!next.valid()) return errno == EMFILE || errno == ENFILE ? kDosTooManyOpenFiles : kDosPathNotFound;
    out->fd = std::move(next);
    // The stamp belongs to the parent. Left in place, it would make the next Lookup search the
    // parent's listing, since a set stamp is used without another fstat.
    out->checked.reset();
    out->hostPath.push_back(entry.hostName);
    out->dosPath.push_back(entry.dosName);
  }
  return kDosOk;
}

const DirectoryListing* DriveTree::Read(const HostDir& dir, const DirStamp& stamp) const {
  std::vector<std::string> names;
  std::vector<unsigned char> types;
  // The HostDir's descriptor may be O_PATH, which cannot be read from, so "." is opened anew for
  // reading.
  int fd = Calls().openat(dir.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  DIR* stream = Calls().fdopendir(fd);
  if (stream == nullptr) {
    // fdopendir takes over the descriptor only on success, after which closedir closes it.
    Calls().close(fd);
    return nullptr;
  }
  while (struct dirent* d = Calls().readdir(stream)) {
    std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = d->d_type;
    // Some file systems give no type. It is settled here so the kept listing has it; if the stat
    // fails, the type stays unknown and Classify asks again.
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (Calls().fstatat(dir.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) type = TypeOfMode(st.st_mode);
    }
    names.push_back(std::move(name));
    types.push_back(type);
  }
  Calls().closedir(stream);
  return listings_->Store(stamp, std::move(names), std::move(types));
}

const DirectoryListing* DriveTree::Listing(const HostDir& dir, bool fresh) const {
  struct stat st;
  if (Calls().fstat(dir.Fd(), &st) != 0) return nullptr;
  // Taken before the read: a stamp taken afterwards could vouch for names the read had missed.
  const DirStamp stamp = StampOf(st);
  const DirectoryListing* listing = fresh ? nullptr : listings_->Find(stamp);
  if (listing == nullptr) listing = Read(dir, stamp);
  if (listing != nullptr) dir.checked = stamp;
  return listing;
}

void DriveTree::Fill(const HostDir& dir, const ListedEntry& listed, HostEntry* out) const {
  out->hostName = listed.hostName;
  out->dosName = listed.dosName;
  // Worked out on every call rather than kept, because a link's target can change without its
  // directory changing.
  out->kind = Classify(dir, listed.hostName, listed.type);
}

// Tries the cheapest source first: a kept listing, then a direct stat of the exact name, then a
// full read. With only "readme.txt" on a case-sensitive host, README.TXT misses the stat and is
// found by the read.
bool DriveTree::Lookup(const HostDir& dir, const std::string& dosName, HostEntry* out) const {
  struct stat st;
  std::optional<DirStamp> stamp = dir.checked;  // found valid a moment ago, in this same call
  if (stamp || Calls().fstat(dir.Fd(), &st) == 0) {
    if (!stamp) stamp = StampOf(st);
    if (const DirectoryListing* kept = listings_->Find(*stamp)) {
      dir.checked = stamp;
      const ListedEntry* listed = kept->Find(dosName);
      // A valid listing is complete, so a miss in it is final and the host is not asked.
      if (listed == nullptr) return false;
      Fill(dir, *listed, out);
      return true;
    }
  }
  // A host entry spelled exactly as the upper-case DOS name keeps that name
  // (it sorts before every other spelling that folds to it), so it needs no
  // listing; unless the name is an alias this run gave another entry, which
  // keeps it until it goes.
  if ((!stamp || !listings_->GivenToAnother(*stamp, dosName)) &&
      Calls().fstatat(dir.Fd(), dosName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    out->hostName = dosName;
    out->dosName = dosName;
    out->kind = Classify(dir, dosName, TypeOfMode(st.st_mode));
    return true;
  }
  // Without a stamp a listing could not be stored, so the direct stat was the last resort.
  if (!stamp) return false;
  const DirectoryListing* listing = Read(dir, *stamp);
  if (listing != nullptr) dir.checked = stamp;
  const ListedEntry* listed = listing ? listing->Find(dosName) : nullptr;
  if (listed == nullptr) return false;
  Fill(dir, *listed, out);
  return true;
}

// While `checked` is set and its listing kept, no fstat is made, so another program's change can
// go unseen until the stamp is reset or renewed.
bool DriveTree::LookupListed(const HostDir& dir, const std::string& dosName, HostEntry* out) const {
  const DirectoryListing* listing = dir.checked ? listings_->Find(*dir.checked) : nullptr;
  if (listing == nullptr) listing = Listing(dir, false);
  // A directory that may be searched but not read still yields its exactly spelled names through
  // Lookup.
  if (listing == nullptr) return Lookup(dir, dosName, out);
  const ListedEntry* listed = listing->Find(dosName);
  if (listed == nullptr) return false;
  Fill(dir, *listed, out);
  return true;
}

std::vector<HostEntry> DriveTree::List(const HostDir& dir) const {
  const DirectoryListing* listing = Listing(dir, true);
  // An unreadable directory and an empty one look the same to the caller.
  if (listing == nullptr) return {};
  std::vector<HostEntry> entries;
  for (const ListedEntry& listed : listing->Entries()) {
    HostEntry entry;
    Fill(dir, listed, &entry);
    entries.push_back(std::move(entry));
  }
  return entries;
}

void DriveTree::Changed(const HostDir& dir, const std::string& removed, const std::string& added,
                        EntryKind addedKind) const {
  struct stat st;
  if (Calls().fstat(dir.Fd(), &st) != 0) return;  // the next use finds the stamp changed
  // kOther covers several types, so it is stored as unknown and Classify asks the host when the
  // entry is used.
  unsigned char type = addedKind == EntryKind::kFile        ? DT_REG
                       : addedKind == EntryKind::kDirectory ? DT_DIR
                       : addedKind == EntryKind::kFileLink  ? DT_LNK
                                                            : DT_UNKNOWN;
  const DirStamp after = StampOf(st);
  if (listings_->Changed(dir.checked, after, removed, added, type)) {
    dir.checked = after;
  } else {
    // Keeping the old stamp would let LookupListed answer from a listing made before the change.
    dir.checked.reset();
  }
}

EntryKind DriveTree::Classify(const HostDir& dir, const std::string& name, unsigned char type) const {
  if (type == DT_UNKNOWN) {
    struct stat st;
    if (Calls().fstatat(dir.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::kOther;
    type = TypeOfMode(st.st_mode);
  }
  switch (type) {
    case DT_REG:
      return EntryKind::kFile;
    case DT_DIR:
      return EntryKind::kDirectory;
    case DT_LNK: {
      // O_PATH only locates the target, so a FIFO or device behind the link is not really opened.
      // Dangling links and links out of the drive fail here and become kOther.
      UniqueFd target(OpenBeneath(dir, name, O_PATH));
      struct stat st;
      if (target.valid() && Calls().fstat(target.get(), &st) == 0 && S_ISREG(st.st_mode)) return EntryKind::kFileLink;
      return EntryKind::kOther;
    }
    default:
      return EntryKind::kOther;
  }
}

// Resolves from the drive's root, not from `dir`, because RESOLVE_BENEATH refuses to climb above
// its starting point: a link in GAMES to "../DATA/A.TXT" works only this way. The caller owns the
// raw descriptor; on failure it is -1 with errno set.
int DriveTree::OpenBeneath(const HostDir& dir, const std::string& name, int flags, bool dosFile) const {
  std::string relative;
  for (const std::string& part : dir.hostPath) relative += part + "/";
  relative += name;
  struct open_how how = {};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  // Without openat2 (old kernels) links are simply never followed. A rename
  // anywhere on the file system while the kernel resolves the path makes it
  // give up with EAGAIN, which says nothing of this path: ask again.
  int fd = -1;
  // The limit keeps constant renaming elsewhere from holding the call forever; after the last try
  // the caller sees EAGAIN.
  for (int tries = 0; tries < 16; ++tries) {
    fd = dosFile ? Calls().openFileBeneath(dir.Root(), relative.c_str(), &how, sizeof how)
                 : Calls().openat2(dir.Root(), relative.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != EAGAIN) break;
  }
  return fd;
}

int DriveTree::OpenFile(const HostDir& dir, const HostEntry& entry, int flags, UniqueFd* out) const {
  struct stat st;
  const int error = OpenChecked(dir, entry, flags, out, &st);
  // Takes off the O_NONBLOCK that OpenChecked added for the open alone.
  if (error == 0) Calls().fcntl(out->get(), F_SETFL, flags & ~O_NONBLOCK);  // only the status flags count here
  return error;
}

int DriveTree::OpenFileToRead(const HostDir& dir, const HostEntry& entry, UniqueFd* out, struct stat* status) const {
  return OpenChecked(dir, entry, O_RDONLY, out, status);
}

int DriveTree::OpenChecked(const HostDir& dir, const HostEntry& entry, int flags, UniqueFd* out,
                           struct stat* status) const {
  int fd = -1;
  // The entry may have become a FIFO or terminal since it was classified; these flags keep the
  // open from hanging or gaining a controlling terminal.
  flags |= O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (entry.kind == EntryKind::kFile) {
    fd = Calls().openFile(dir.Fd(), entry.hostName.c_str(), flags | O_NOFOLLOW, 0);
  } else if (entry.kind == EntryKind::kFileLink) {
    fd = OpenBeneath(dir, entry.hostName, flags, true);
  } else {
    return EACCES;
  }
  // ELOOP is a link met under O_NOFOLLOW, EXDEV a link leading off the drive, ENOSYS a kernel
  // without openat2; each counts as not being a usable regular file.
  if (fd < 0) return errno == ELOOP || errno == EXDEV || errno == ENOSYS ? EACCES : errno;
  UniqueFd file(fd);
  // Checks the descriptor itself, since `entry.kind` may be out of date. `out` is set only after
  // this passes.
  if (Calls().fstat(fd, status) != 0 || !S_ISREG(status->st_mode)) return EACCES;
  *out = std::move(file);
  return 0;
}

bool DriveTree::Stat(const HostDir& dir, const HostEntry& entry, struct stat* out) const {
  if (entry.kind == EntryKind::kFileLink) {
    UniqueFd target(OpenBeneath(dir, entry.hostName, O_PATH));
    return target.valid() && Calls().fstat(target.get(), out) == 0;
  }
  // Links that are not file links report their own status, not their target's.
  return Calls().fstatat(dir.Fd(), entry.hostName.c_str(), out, AT_SYMLINK_NOFOLLOW) == 0;
}

// Only joins strings: root "/c", directory {"games"} and "a.txt" give "/c/games/a.txt". Nothing is
// checked, and the path is resolved afresh by whoever uses it.
std::string DriveTree::HostPath(const HostDir& dir, const std::string& hostName) const {
  std::string path = root_;
  for (const std::string& part : dir.hostPath) path += "/" + part;
  return path + "/" + hostName;
}

bool DriveTree::DosPathOf(const std::vector<std::string>& hostPath, std::vector<std::string>* dosPath) const {
  HostDir dir;
  if (OpenRoot(&dir) != kDosOk) return false;
  for (const std::string& part : hostPath) {
    bool found = false;
    // The entries are copies, so `dir` can move down a level inside the loop. Host names must
    // match exactly, case included.
    for (HostEntry& entry : List(dir)) {
      if (entry.hostName != part || entry.kind != EntryKind::kDirectory) continue;
      UniqueFd next = OpenDirFd(dir.Fd(), part.c_str());
      if (!next.valid()) return false;
      dir.fd = std::move(next);
      dir.checked.reset();
      dir.hostPath.push_back(part);
      dir.dosPath.push_back(entry.dosName);
      found = true;
      break;
    }
    if (!found) return false;
  }
  *dosPath = dir.dosPath;
  // `dosPath` is written only on success; an empty `hostPath` gives an empty one, the root.
  return true;
}

}  // namespace host::dos
